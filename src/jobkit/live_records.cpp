// The copy of the live records: the pointer file read in order, each record found by its entry and copied
// up to its CR LF through a window of the data file, the new files written in large blocks.
#include "jobkit/live_records.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "dos/dos_files.h"
#include "jobkit/block_writer.h"

namespace talyx {

namespace {

constexpr std::uint8_t cr = 0x0D, lf = 0x0A;
constexpr std::size_t window_size = 1 << 20;
// The entries go out in smaller blocks than the records: a part of 100,000 records fills one too, so that
// the memory a copy takes is the same for any number of records.
constexpr std::size_t pointer_block = 1 << 18;

// A window of the data file: the bytes from start, refilled where they are needed.
struct DataWindow {
    DosFile* file = nullptr;
    std::int64_t size = 0;
    std::vector<char> bytes = std::vector<char>(window_size);
    std::int64_t start = 0;
    std::size_t length = 0;
};

// Makes the window hold the byte at offset (below size). 0 or the read's I/O code.
int cover(DataWindow& w, std::int64_t offset) {
    if (offset >= w.start && offset < w.start + static_cast<std::int64_t>(w.length)) return io::ok;
    if (const int rc = file_seek(*w.file, offset); rc != io::ok) return rc;
    std::size_t got = 0;
    if (const int rc = file_read(*w.file, w.bytes.data(), w.bytes.size(), got); rc != io::ok) return rc;
    if (got == 0) return io::read_past_end;
    w.start = offset;
    w.length = got;
    return io::ok;
}

int byte_at(DataWindow& w, std::int64_t offset, std::uint8_t& b) {
    if (const int rc = cover(w, offset); rc != io::ok) return rc;
    b = static_cast<std::uint8_t>(w.bytes[static_cast<std::size_t>(offset - w.start)]);
    return io::ok;
}

// A record starts at the file's start or right after CR LF.
int at_record_start(DataWindow& w, std::int64_t p, bool& yes) {
    yes = p == 0;
    if (p < 2) return io::ok;
    std::uint8_t before = 0, last = 0;
    if (const int rc = byte_at(w, p - 2, before); rc != io::ok) return rc;
    if (const int rc = byte_at(w, p - 1, last); rc != io::ok) return rc;
    yes = before == cr && last == lf;
    return io::ok;
}

// Copies the record at p up to and including its CR LF (added when the file ends first).
int copy_record(DataWindow& w, std::int64_t p, BlockWriter& out) {
    bool after_cr = false;
    while (p < w.size) {
        if (const int rc = cover(w, p); rc != io::ok) return rc;
        const char* from = w.bytes.data() + (p - w.start);
        const std::size_t available = static_cast<std::size_t>(w.start + static_cast<std::int64_t>(w.length) - p);
        // The record ends at the first LF right after a CR.
        std::size_t n = 0;
        bool ended = false;
        while (n < available) {
            const void* hit = std::memchr(from + n, lf, available - n);
            if (hit == nullptr) {
                n = available;
                break;
            }
            const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(hit) - from);
            const bool cr_before = at > 0 ? static_cast<std::uint8_t>(from[at - 1]) == cr : after_cr;
            n = at + 1;
            if (cr_before) {
                ended = true;
                break;
            }
        }
        put_bytes(out, from, n);
        if (ended) return io::ok;
        after_cr = static_cast<std::uint8_t>(from[n - 1]) == cr;
        p += static_cast<std::int64_t>(n);
    }
    if (after_cr) put_bytes(out, "\n", 1);
    else put_bytes(out, "\r\n", 2);
    return io::ok;
}

void put_empty_record(BlockWriter& out, const RecordShape& shape) {
    std::string record(static_cast<std::size_t>(std::max(shape.items, 0)), static_cast<char>(shape.separator));
    record.append(static_cast<std::size_t>(std::max(shape.cushion_length, 0)), '*');
    record += "\r\n";
    put_bytes(out, record.data(), record.size());
}

int copy_all(DosFile& data, DosFile& pointers, BlockWriter& out_data, BlockWriter& out_pointers,
             const RecordShape& shape, std::string_view first_bytes, const std::function<bool(std::int32_t)>& poll) {
    DataWindow w;
    w.file = &data;
    if (const int rc = file_length(data, w.size); rc != io::ok) return rc;
    std::int64_t pointer_size = 0;
    if (const int rc = file_length(pointers, pointer_size); rc != io::ok) return rc;
    const std::int64_t count = pointer_size / 4;
    std::vector<unsigned char> entries(64 * 1024);
    std::int32_t id = 0;
    for (std::int64_t first = 0; first < count; first += static_cast<std::int64_t>(entries.size() / 4)) {
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::int64_t>(count - first, entries.size() / 4)) * 4;
        std::size_t got = 0;
        if (const int rc = file_read(pointers, entries.data(), want, got); rc != io::ok) return rc;
        if (got != want) return io::read_past_end;
        for (std::size_t k = 0; k < want; k += 4) {
            ++id;
            if (poll && poll(id)) return live_copy::stopped;
            const auto p = static_cast<std::int32_t>(entries[k] | entries[k + 1] << 8 | entries[k + 2] << 16 |
                                                     static_cast<std::uint32_t>(entries[k + 3]) << 24);
            if (p < 0 || p > w.size) return live_copy::bad_pointer;
            bool start = false;
            if (const int rc = at_record_start(w, p, start); rc != io::ok) return rc;
            if (!start) return live_copy::bad_pointer;
            if (!first_bytes.empty()) {
                put_bytes(out_data, first_bytes);
                first_bytes = {};
            }
            put_offset(out_pointers, out_data.written);
            if (p == w.size) {
                put_empty_record(out_data, shape);
            } else if (const int rc = copy_record(w, p, out_data); rc != io::ok) {
                return rc;
            }
            if (out_data.failed || out_pointers.failed) return live_copy::write_failed;
            if (out_data.written > std::numeric_limits<std::int32_t>::max()) return live_copy::too_large;
        }
    }
    return live_copy::done;
}

// Opens an existing new file for appending: positioned at its end, written counting from there. data
// tells the data file, whose last two bytes decide whether a CR LF goes first.
int open_for_append(BlockWriter& out, const std::string& path, bool data, std::string& first_bytes) {
    if (file_open(out.file, path, OpenMode::read_write) != io::ok) return live_copy::write_failed;
    std::int64_t size = 0;
    if (const int rc = file_length(out.file, size); rc != io::ok) return rc;
    if (data && size > 0) {
        char last[2] = {0, 0};
        std::size_t got = 0;
        const std::int64_t from = std::max<std::int64_t>(size - 2, 0);
        if (const int rc = file_seek(out.file, from); rc != io::ok) return rc;
        if (const int rc = file_read(out.file, last, 2, got); rc != io::ok) return rc;
        if (got != 2 || last[0] != '\r' || last[1] != '\n') first_bytes = "\r\n";
    }
    if (file_seek(out.file, size) != io::ok) return live_copy::write_failed;
    out.written = size;
    return io::ok;
}

int open_output(BlockWriter& out, const std::string& path, bool append, bool data, std::string& first_bytes) {
    if (append) return open_for_append(out, path, data, first_bytes);
    return file_create(out.file, path) == io::ok ? io::ok : live_copy::write_failed;
}

}  // namespace

int copy_live_records(const LiveRecordFiles& files, const RecordShape& shape,
                      const std::function<bool(std::int32_t)>& poll) {
    DosFile data, pointers;
    BlockWriter out_data, out_pointers;
    out_pointers.before = &out_data;
    out_pointers.block = pointer_block;
    std::string first_bytes;
    int rc = file_open(data, files.data, OpenMode::read);
    if (rc == io::ok) rc = file_open(pointers, files.pointers, OpenMode::read);
    if (rc == io::ok) rc = open_output(out_data, files.new_data, files.append, true, first_bytes);
    if (rc == io::ok) rc = open_output(out_pointers, files.new_pointers, files.append, false, first_bytes);
    if (rc == io::ok) rc = copy_all(data, pointers, out_data, out_pointers, shape, first_bytes, poll);
    if (rc == io::ok) {
        if (!finish_blocks(out_data)) rc = live_copy::write_failed;
        if (!finish_blocks(out_pointers)) rc = live_copy::write_failed;
    }
    close_quietly(out_data.file);
    close_quietly(out_pointers.file);
    close_quietly(data);
    close_quietly(pointers);
    return rc;
}

}  // namespace talyx
