// The option jobs' file work: the scan of a data file's lines for its pointer file and the two filters,
// each streaming its input in large blocks (the conversion of a CSV file: csv_conversion.cpp).
#include "maintenance/option_files.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "datastore/data_file.h"
#include "dos/dos_files.h"
#include "dos/path_utils.h"
#include "jobkit/block_writer.h"
#include "maintenance/option_files_internal.h"
#include "program/file_utils.h"
#include "text/sjis.h"

namespace talyx {

namespace {

constexpr std::uint8_t cr = 0x0D, lf = 0x0A, eof_mark = 0x1A;
constexpr std::int64_t max_data_size = 0x7FFFFFFF;
constexpr std::size_t marker_length = 4;

// The scan of a data file's lines, given its bytes block by block.
struct LineScan {
    std::int64_t base = 0;  // the file offset of the first byte given next
    bool line_start = true;
    PointerRebuild found;
};

// Scans bytes[0, n): an entry for each line start that is no garbage marker, each line up to its CR LF.
// With final no byte follows (bytes beyond the end never match the marker or the LF after a CR);
// otherwise a line start that may begin the marker, or a CR at the end, waits for the next bytes. Gives
// how many bytes were scanned; the rest (at most three) is given again with the next block.
std::size_t scan_lines(LineScan& s, const char* bytes, std::size_t n, bool final, BlockWriter& out) {
    std::size_t i = 0;
    for (;;) {
        if (s.line_start) {
            if (i >= n) break;
            const bool may_be_marker = bytes[i] == garbage_marker[0];
            if (may_be_marker && !final && n - i < marker_length) break;
            if (may_be_marker && n - i >= marker_length && std::memcmp(bytes + i, garbage_marker, marker_length) == 0) {
                s.found.garbage = true;
            } else {
                put_offset(out, s.base + static_cast<std::int64_t>(i));
                ++s.found.entries;
            }
            s.line_start = false;
        }
        const void* hit = std::memchr(bytes + i, cr, n - i);
        if (hit == nullptr) {
            i = n;
            break;
        }
        const auto at = static_cast<std::size_t>(static_cast<const char*>(hit) - bytes);
        if (at + 1 >= n) {
            i = final ? n : at;
            break;
        }
        if (static_cast<std::uint8_t>(bytes[at + 1]) == lf) {
            s.line_start = true;
            i = at + 2;
        } else {
            i = at + 1;
        }
    }
    s.base += static_cast<std::int64_t>(i);
    return i;
}

std::size_t drop_end_marks(const char* in, std::size_t n, char* out) {
    std::size_t j = 0;
    const char* end = in + n;
    while (in < end) {
        const void* hit = std::memchr(in, eof_mark, static_cast<std::size_t>(end - in));
        const char* stop = hit == nullptr ? end : static_cast<const char*>(hit);
        std::memcpy(out + j, in, static_cast<std::size_t>(stop - in));
        j += static_cast<std::size_t>(stop - in);
        in = stop + (hit != nullptr);
    }
    return j;
}

// The offset of the next byte c in in[from, n), or n.
std::size_t next_of(const char* in, std::size_t from, std::size_t n, char c) {
    const void* hit = from < n ? std::memchr(in + from, c, n - from) : nullptr;
    return hit == nullptr ? n : static_cast<std::size_t>(static_cast<const char*>(hit) - in);
}

// Blanks and tabs left out unless the input byte before is a lead byte or they are the separator; before
// is the byte before in[0] and becomes the last byte of in. The runs between blanks and tabs are found
// with memchr and copied at once.
std::size_t drop_blanks(const char* in, std::size_t n, char* out, std::uint8_t& before, std::uint8_t separator) {
    std::size_t i = 0, j = 0;
    std::size_t blank = next_of(in, 0, n, ' '), tab = next_of(in, 0, n, '\t');
    while (i < n) {
        const std::size_t next = std::min(blank, tab);
        if (next > i) {
            std::memcpy(out + j, in + i, next - i);
            j += next - i;
            before = static_cast<std::uint8_t>(in[next - 1]);
            i = next;
            if (i == n) break;
        }
        const auto b = static_cast<std::uint8_t>(in[i]);
        out[j] = static_cast<char>(b);
        j += b == separator || is_sjis_lead(before);
        before = b;
        ++i;
        if (b == ' ') blank = next_of(in, i, n, ' ');
        else tab = next_of(in, i, n, '\t');
    }
    return j;
}

}  // namespace

// Finishes a new file written beside destination: complete, then moved into place; the spare is removed
// after any failure.
int put_in_place(int rc, BlockWriter& out, const std::string& spare, const std::string& destination) {
    if (rc == option_file::done && (out.failed || !finish_blocks(out))) rc = option_file::write_failed;
    close_quietly(out.file);
    if (rc == option_file::done && replace_file(spare, destination) != io::ok) rc = option_file::write_failed;
    if (rc != option_file::done) ignore_status(dos_delete(spare));
    return rc;
}

// The spare beside a file, created: false when it cannot be.
bool create_beside(const std::string& destination, BlockWriter& out, std::string& spare) {
    spare = spare_name(directory_part(expand_path(destination)));
    if (file_create(out.file, spare) == io::ok) return true;
    close_quietly(out.file);
    ignore_status(dos_delete(spare));
    return false;
}

int rebuild_pointer_file(const std::string& data, const std::string& pointers, PointerRebuild& found,
                         std::size_t block) {
    found = {};
    DosFile in;
    if (const int rc = file_open(in, data, OpenMode::read); rc != io::ok) return rc;
    std::int64_t size = 0;
    if (const int rc = file_length(in, size); rc != io::ok || size > max_data_size) {
        close_quietly(in);
        return rc != io::ok ? rc : option_file::too_large;
    }
    BlockWriter out;
    std::string spare;
    if (!create_beside(pointers, out, spare)) {
        close_quietly(in);
        return option_file::write_failed;
    }
    std::vector<char> bytes(block + marker_length - 1);
    std::size_t kept = 0;  // bytes carried over from the last block
    LineScan scan;
    int rc = option_file::done;
    for (;;) {
        std::size_t got = 0;
        if (const int read = file_read(in, bytes.data() + kept, block, got); read != io::ok) {
            rc = read;
            break;
        }
        std::size_t n = kept + got;
        bool final = got == 0;
        // The first 1Ah ends the data: nothing after it is looked at.
        if (const void* mark = std::memchr(bytes.data() + kept, eof_mark, got); mark != nullptr) {
            n = static_cast<std::size_t>(static_cast<const char*>(mark) - bytes.data());
            final = true;
            found.end_mark = true;
            found.after_mark = scan.base + static_cast<std::int64_t>(n) + 1 < size;
        }
        const std::size_t used = scan_lines(scan, bytes.data(), n, final, out);
        if (out.failed) rc = option_file::write_failed;
        if (final || rc != option_file::done) break;
        kept = n - used;
        std::memmove(bytes.data(), bytes.data() + used, kept);
    }
    close_quietly(in);
    found.garbage = scan.found.garbage;
    found.entries = scan.found.entries;
    return put_in_place(rc, out, spare, pointers);
}

int filter_data_file(const std::string& data, const std::string& work, DataFilter filter, std::uint8_t separator,
                     std::size_t block) {
    DosFile in;
    if (const int rc = file_open(in, data, OpenMode::read); rc != io::ok) return rc;
    BlockWriter out;
    if (file_create(out.file, work) != io::ok) {
        close_quietly(in);
        close_quietly(out.file);
        return option_file::write_failed;
    }
    std::vector<char> bytes(block), kept(block);
    std::uint8_t before = ' ';
    int rc = option_file::done;
    for (;;) {
        std::size_t got = 0;
        if (const int read = file_read(in, bytes.data(), block, got); read != io::ok) {
            rc = read;
            break;
        }
        if (got == 0) break;
        const std::size_t n = filter == DataFilter::end_marks
                                  ? drop_end_marks(bytes.data(), got, kept.data())
                                  : drop_blanks(bytes.data(), got, kept.data(), before, separator);
        put_bytes(out, kept.data(), n);
        if (out.failed) {
            rc = option_file::write_failed;
            break;
        }
    }
    close_quietly(in);
    if (rc == option_file::done && !finish_blocks(out)) rc = option_file::write_failed;
    close_quietly(out.file);
    return rc;
}

}  // namespace talyx
