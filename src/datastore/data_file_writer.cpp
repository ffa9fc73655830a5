// The record writer. A record that fits its old place is rewritten there in one write, its cushion
// taking up the difference. One that does not is appended first, then its pointer entry is moved to the
// new copy, and only then is the old copy marked as garbage: a failure at any step leaves the pointer
// entry on a complete record, the old or the new one.
#include <algorithm>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "datastore/data_file.h"
#include "datastore/data_file_internal.h"
#include "datastore/definition.h"
#include "datastore/store_state.h"
#include "program/environment.h"
#include "program/messages.h"
#include "program/program_state.h"
#include "text/sjis.h"

namespace talyx {

namespace {

constexpr char cr = 0x0D;
constexpr char lf = 0x0A;

}  // namespace

int write_at(DosFile& f, std::int64_t offset, std::string_view bytes) {
    int rc = file_seek(f, offset);
    if (rc == io::ok) rc = file_write(f, bytes);
    if (rc == io::ok) rc = file_flush(f);
    return rc;
}

namespace {

// True when the read buffer holds the bytes from offset to end (it shows what the file holds, bytes
// still waiting to be written included).
bool buffered(const DosFile& f, std::int64_t offset, std::int64_t end) {
    return offset >= f.buffer_start && end <= f.buffer_start + static_cast<std::int64_t>(f.buffer_len);
}

}  // namespace

// The bytes at offset, or false when they cannot be read. Bytes in the read buffer are compared there:
// a seek would pass a gathered run on.
bool bytes_are(DosFile& f, std::int64_t offset, std::string_view expected) {
    if (offset < 0) return false;
    if (buffered(f, offset, offset + static_cast<std::int64_t>(expected.size())))
        return std::memcmp(f.buffer.data() + (offset - f.buffer_start), expected.data(), expected.size()) == 0;
    if (file_seek(f, offset) != io::ok) return false;
    for (char c : expected) {
        std::uint8_t b = 0;
        if (file_read_byte(f, b) != io::ok || static_cast<char>(b) != c) return false;
    }
    return true;
}

// True when offset is the first byte of a record: the start of the file or the byte after CR LF, inside
// the file.
bool at_record_start(DosFile& f, std::int64_t offset, std::int64_t size) {
    if (offset < 0 || offset >= size) return false;
    return offset == 0 || bytes_are(f, offset - 2, "\r\n");
}

void cut_back(DosFile& f, std::int64_t size) {
    if (file_seek(f, size) == io::ok) ignore_status(file_truncate(f));
}

void measure_data_drive() {
    const std::string& path = store().definition.data_file_path;
    if (program().data_drive_free != 0) return;
    std::uint32_t bytes = 0;
    if (dos_free_space(path.empty() ? '@' : path[0], bytes) == io::ok) program().data_drive_free = bytes;
}

bool room_on_data_drive(std::int64_t bytes, std::int64_t end) {
    if (bytes <= program().data_drive_free && end <= std::numeric_limits<std::int32_t>::max()) return true;
    const std::string& path = store().definition.data_file_path;
    show_error(msg::no_room_for_data, box_wait_key, std::string(1, path.empty() ? '@' : path[0]));
    return false;
}

namespace {

// True when the values of items 1 .. n can be written as a record that reads back the same: none holds
// CR or the separator, and under the separator CR none holds an LF (it would make CR LF with the CR
// before it and end the record there).
bool values_writable(const ItemTable& values, int n, char separator) {
    for (int i = 1; i <= n; ++i) {
        const std::string& value = fetch_text(values, i);
        if (value.find(cr) != std::string::npos || value.find(separator) != std::string::npos) return false;
        if (separator == cr && value.find(lf) != std::string::npos) return false;
    }
    return true;
}

// True when the pointer entry of id is as it was before a failed write: the old offset of an existing
// ID, or no complete entry for a new one.
bool entry_unchanged(std::int32_t id, bool existing, std::int32_t old_offset) {
    if (!existing) {
        std::int64_t size = 0;
        return file_length(store().data_set.pointers, size) == io::ok && size < static_cast<std::int64_t>(id) * 4;
    }
    std::int32_t offset = -1;
    return read_pointer_entry(id, offset) == io::ok && offset == old_offset;
}

// The longest run of in-place rewrites gathered before it goes to the host (below the open file's own
// write run, which would otherwise pass it on uncounted), and the least room kept before the end of the
// read buffer (twice the record just written, if more), so that reading the next record, which refills
// the buffer there, does not pass the run on either.
constexpr std::size_t pass_run_limit = 48 * 1024;
constexpr std::int64_t pass_read_room = 2 * 1024;

// Passes the gathered run of a pass to the host. On failure the sizes are measured again.
bool flush_pass_run(DosFile& data) {
    if (data.pending.empty()) return true;
    if (file_flush(data) == io::ok) return true;
    store().data_set.pass_data_size = -1;
    return false;
}

// The sizes of the data and pointer files: kept during a pass, asked of the host otherwise.
bool set_sizes(std::int64_t& pointer_size, std::int64_t& data_size) {
    DataSet& set = store().data_set;
    if (set.in_pass && set.pass_data_size >= 0 && set.pass_pointer_size >= 0) {
        pointer_size = set.pass_pointer_size;
        data_size = set.pass_data_size;
        return true;
    }
    if (file_length(set.pointers, pointer_size) != io::ok || file_length(set.data, data_size) != io::ok) return false;
    if (set.in_pass) {
        set.pass_pointer_size = pointer_size;
        set.pass_data_size = data_size;
    }
    return true;
}

// Writes an in-place rewrite: flushed at once outside a pass, gathered in the run during one.
bool write_in_place(DosFile& data, std::int64_t offset, std::string_view bytes) {
    if (!store().data_set.in_pass) return write_at(data, offset, bytes) == io::ok;
    const bool joins = !data.pending.empty() &&
                       offset == data.pending_start + static_cast<std::int64_t>(data.pending.size()) &&
                       data.pending.size() + bytes.size() <= pass_run_limit;
    if (!joins && !flush_pass_run(data)) return false;
    if (file_seek(data, offset) != io::ok || file_write(data, bytes) != io::ok) return false;
    const std::int64_t end = offset + static_cast<std::int64_t>(bytes.size());
    // The record ends in CR LF (as the old one did at the same place): the reader of the next record
    // need not seek back to check it, and a seek away would pass the run on uncounted.
    store().data_set.known_lf = end - 1;
    const std::int64_t buffer_end = data.buffer_start + static_cast<std::int64_t>(data.buffer_len);
    const std::int64_t room = std::max(pass_read_room, 2 * static_cast<std::int64_t>(bytes.size()));
    if (data.pending.size() >= pass_run_limit || buffer_end - end < room) return flush_pass_run(data);
    return true;
}

// The values of items 1 .. n, each followed by the separator.
void item_bytes(const ItemTable& values, int n, std::string& out) {
    const char separator = static_cast<char>(program().env.separator);
    for (int i = 1; i <= n; ++i) {
        out += fetch_text(values, i);
        out += separator;
    }
}

// The cushion of that many "*" and the record's CR LF.
void record_end(std::int64_t cushion, std::string& out) {
    out.append(static_cast<std::size_t>(cushion), '*');
    out += cr;
    out += lf;
}

}  // namespace

void begin_record_pass() {
    DataSet& set = store().data_set;
    set.in_pass = true;
    set.pass_data_size = -1;
    set.pass_pointer_size = -1;
}

bool end_record_pass() {
    DataSet& set = store().data_set;
    const bool flushed = !set.open || flush_pass_run(set.data);
    set.in_pass = false;
    set.pass_data_size = -1;
    set.pass_pointer_size = -1;
    return flushed;
}

int write_pointer_entry(std::int32_t id, std::int32_t offset) {
    if (id < 1) return io::read_past_end;
    const auto u = static_cast<std::uint32_t>(offset);
    const char entry[4] = {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8 & 0xFF),
                           static_cast<char>(u >> 16 & 0xFF), static_cast<char>(u >> 24 & 0xFF)};
    return write_at(store().data_set.pointers, static_cast<std::int64_t>(id - 1) * 4, std::string_view(entry, 4));
}

namespace {

// Where a write of record id goes: the two files' sizes, whether the ID exists, and its old offset.
struct WriteSite {
    std::int64_t pointer_size = 0, data_size = 0;
    bool existing = false;
    std::int32_t old_offset = -1;
};

// The steps every write of a record begins with: the free space of the data drive measured once, the
// sizes, the ID's place among the pointer entries, and a gathered run passed on first when the checks
// around the old record would read outside the read buffer. False when the write cannot go on.
// known_offset: the pointer entry of id as the caller has just read it (-1: read it here).
bool prepare_write(std::int32_t id, std::int32_t old_length, WriteSite& w, std::int32_t known_offset = -1) {
    measure_data_drive();
    DosFile& data = store().data_set.data;
    store().data_set.known_lf = -1;
    if (!store().data_set.open || !set_sizes(w.pointer_size, w.data_size)) return false;
    const std::int64_t entries = w.pointer_size / 4;
    if (id < 1 || id > entries + 1) return false;  // IDs have no gaps: only an existing ID or the next one
    w.existing = id <= entries;
    if (w.existing && known_offset >= 0) w.old_offset = known_offset;
    else if (w.existing && read_pointer_entry(id, w.old_offset) != io::ok) return false;

    // The checks below read around the old record: outside the read buffer they would pass a gathered
    // run on unseen, so it is flushed first, and its failure is this record's.
    return !(w.existing && !data.pending.empty() &&
             !buffered(data, static_cast<std::int64_t>(w.old_offset) - 2,
                       static_cast<std::int64_t>(w.old_offset) + old_length + 1) &&
             !flush_pass_run(data));
}

// True when the record can be rewritten at its old place: total bytes of values and separators fit
// before the CR of a record that really ends where old_length says (its CR LF at that spot).
bool fits_in_place(const WriteSite& w, std::int64_t total, std::int32_t old_length) {
    DosFile& data = store().data_set.data;
    return w.existing && total < old_length && at_record_start(data, w.old_offset, w.data_size) &&
           bytes_are(data, static_cast<std::int64_t>(w.old_offset) + old_length - 1, "\r\n");
}

// The in-place rewrite of items (values and separators): the cushion takes up the difference.
bool write_over_old(ItemTable& values, const WriteSite& w, std::int32_t old_length, std::string& items) {
    const int n = store().definition.item_count;
    const std::int64_t cushion = old_length - static_cast<std::int64_t>(items.size()) - 1;
    if (!store_text(values, n + 1, cushion_text(cushion))) {
        show_error(msg::out_of_memory, box_notice, "");
        return false;
    }
    record_end(cushion, items);
    return write_in_place(store().data_set.data, w.old_offset, items);
}

}  // namespace

bool write_record(ItemTable& values, std::int32_t id, std::int32_t old_length) {
    bool ok = true;
    const int n = store().definition.item_count;
    DosFile& data = store().data_set.data;
    WriteSite w;
    if (!prepare_write(id, old_length, w)) {
        ok = false;
        return ok;
    }
    const std::int64_t data_size = w.data_size;
    const bool existing = w.existing;
    const std::int32_t old_offset = w.old_offset;

    if (!values_writable(values, n, static_cast<char>(program().env.separator))) {
        ok = false;
        return ok;
    }

    std::int64_t total = 0;
    for (int i = 1; i <= n; ++i) total += static_cast<std::int64_t>(fetch_text(values, i).size()) + 1;

    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(total) + 300);
    if (fits_in_place(w, total, old_length)) {
        item_bytes(values, n, bytes);
        if (!write_over_old(values, w, old_length, bytes)) ok = false;
        return ok;
    }

    // Everything below writes at once: a gathered run goes first, and the sizes are measured again after.
    if (!flush_pass_run(data)) {
        ok = false;
        return ok;
    }
    store().data_set.pass_data_size = -1;

    // A record appended after a last record that lacks its CR LF gets the CR LF first, so that it
    // starts after CR LF.
    const std::int64_t cushion = std::max<std::int64_t>(program().env.cushion_length, 0);
    if (data_size > 0 && !bytes_are(data, data_size - 2, "\r\n")) bytes = "\r\n";
    const std::int64_t new_offset = data_size + static_cast<std::int64_t>(bytes.size());
    total += cushion + 2 + static_cast<std::int64_t>(bytes.size());
    if (!room_on_data_drive(total, data_size + total)) {
        ok = false;
        return ok;
    }
    if (!store_text(values, n + 1, cushion_text(cushion))) {
        show_error(msg::out_of_memory, box_notice, "");
        ok = false;
        return ok;
    }
    program().data_drive_free -= static_cast<std::uint32_t>(total);
    item_bytes(values, n, bytes);
    record_end(cushion, bytes);

    if (write_at(data, data_size, bytes) != io::ok) {  // nothing points at the partial copy: drop it
        cut_back(data, data_size);
        ok = false;
        return ok;
    }
    if (write_pointer_entry(id, static_cast<std::int32_t>(new_offset)) != io::ok) {
        // While the entry still leads to the old record (or was not added), the new copy is dropped
        // too: an unmarked copy that nothing points at would pass for a record in a pointer rebuild.
        if (entry_unchanged(id, existing, old_offset)) cut_back(data, data_size);
        ok = false;
        return ok;
    }
    if (!existing) store().record_count = std::max(store().record_count, id);
    if (existing && old_length > 4 && at_record_start(data, old_offset, data_size) &&
        write_at(data, old_offset, std::string_view(garbage_marker, 4)) != io::ok)
        ok = false;
    return ok;
}

namespace {

// The set bits of a mask of sixteen bits.
int bits_set(std::uint32_t m) {
    m -= m >> 1 & 0x5555u;
    m = (m & 0x3333u) + (m >> 2 & 0x3333u);
    m = (m + (m >> 4)) & 0x0F0Fu;
    return static_cast<int>((m + (m >> 8)) & 0x1Fu);
}

// The separators before the first CR counted sixteen bytes at a time, for a record of at most 255 bytes
// before its CR (none of its fields can then be longer): true when there are n, the first CR at q and
// the last of them at last. False when there are not n, or when the CR is not found within 255 bytes
// (q null) or comes later (q beyond them): nothing is known of such a record then.
bool short_record_shape(const char* first, const char* stop, char separator, int n, const char*& q, const char*& last) {
    int separators = 0;
    last = nullptr;
    q = nullptr;
    for (const char* piece = first; piece < stop && piece - first <= max_text_length; piece += 16) {
        std::uint32_t seps = 0, crs = 0;
        const std::ptrdiff_t k_end = std::min<std::ptrdiff_t>(16, stop - piece);
#if defined(__SSE2__)
        if (k_end == 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(piece));
            seps = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(separator))));
            crs = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(cr))));
        } else
#endif
        {
            for (std::ptrdiff_t k = 0; k < k_end; ++k) {
                seps |= static_cast<std::uint32_t>(piece[k] == separator) << k;
                crs |= static_cast<std::uint32_t>(piece[k] == cr) << k;
            }
        }
        if (crs != 0) seps &= (crs & (~crs + 1)) - 1;
        separators += bits_set(seps);
        if (seps != 0) last = piece + (31 - __builtin_clz(seps));
        if (crs != 0) {
            q = piece + __builtin_ctz(crs);
            return q - first <= max_text_length && separators == n;
        }
    }
    return false;
}

}  // namespace

bool buffered_record(std::int32_t id, BufferedRecord& r, bool every_field) {
    const DataSet& set = store().data_set;
    const int n = store().definition.item_count;
    const char separator = static_cast<char>(program().env.separator);
    if (!set.open || separator == cr) return false;
    std::int32_t p = 0;
    if (read_pointer_entry(id, p) != io::ok || p < 0) return false;
    const DosFile& f = set.data;
    const std::int64_t start = f.buffer_start;
    const std::int64_t end = start + static_cast<std::int64_t>(f.buffer_len);
    // A record starts at the file's first byte or right after CR LF (known from the record before it,
    // or seen in the buffer).
    const std::int64_t from = p > 0 && set.known_lf != p - 1 ? static_cast<std::int64_t>(p) - 2 : p;
    if (from < start || p >= end) return false;
    const char* const first = f.buffer.data() + (p - start);
    if (from < p && (first[-2] != cr || first[-1] != lf)) return false;
    const char* const stop = f.buffer.data() + f.buffer_len;
    if (!every_field) {
        const char* q = nullptr;
        const char* last = nullptr;
        if (short_record_shape(first, stop, separator, n, q, last)) {
            if (q + 1 == stop || q[1] != lf) return false;
            const char* const cushion = n == 0 ? first : last + 1;
            r.field[static_cast<std::size_t>(n + 1)] = std::string_view(cushion, static_cast<std::size_t>(q - cushion));
            r.offset = p;
            r.length = static_cast<std::int32_t>(q - first) + 1;
            return true;
        }
        if (q != nullptr && q - first <= max_text_length) return false;  // a short record of another shape
    }
    // The separators and CRs found sixteen bytes at a time (a mask per piece), the fields between them.
    const char* value = first;
    const char* q = nullptr;  // the CR that ends the cushion
    int i = 1;
    for (const char* piece = first; piece < stop && q == nullptr; piece += 16) {
        std::uint32_t delimiters = 0;
#if defined(__SSE2__)
        if (stop - piece >= 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(piece));
            delimiters = static_cast<std::uint32_t>(_mm_movemask_epi8(
                _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(separator)), _mm_cmpeq_epi8(v, _mm_set1_epi8(cr)))));
        } else
#endif
        {
            for (std::ptrdiff_t k = 0; k < std::min<std::ptrdiff_t>(16, stop - piece); ++k)
                if (piece[k] == separator || piece[k] == cr) delimiters |= std::uint32_t{1} << k;
        }
        for (; delimiters != 0; delimiters &= delimiters - 1) {
            const char* const d = piece + __builtin_ctz(delimiters);
            if (d - value > max_text_length) return false;
            r.field[static_cast<std::size_t>(i)] = std::string_view(value, static_cast<std::size_t>(d - value));
            // The cushion ends at CR; a separator after it, or CR before it, is no plain record.
            if ((*d == cr) != (i == n + 1)) return false;
            if (*d == cr) {
                q = d;
                break;
            }
            value = d + 1;
            ++i;
        }
    }
    if (q == nullptr || q + 1 == stop || q[1] != lf) return false;
    r.offset = p;
    r.length = static_cast<std::int32_t>(q - first) + 1;
    return true;
}

RecordFill fill_for_record(std::int32_t id, int& error) {
    error = 0;
    const DataSet& set = store().data_set;
    DosFile& f = store().data_set.data;
    if (!set.open || !f.pending.empty()) return RecordFill::not_due;
    std::int32_t p = 0;
    if (read_pointer_entry(id, p) != io::ok || p < 0) return RecordFill::not_due;
    const std::int64_t from = std::max<std::int64_t>(static_cast<std::int64_t>(p) - 2, 0);
    const std::int64_t most = std::min<std::int64_t>(
        (static_cast<std::int64_t>(store().definition.item_count) + 1) * (max_text_length + 1) + 2, 16 * 1024);
    const std::int64_t end = f.buffer_start + static_cast<std::int64_t>(f.buffer_len);
    if (from == f.buffer_start || (from > f.buffer_start && p + most <= end)) return RecordFill::not_due;
    if (const int rc = file_fill_from(f, from); rc != io::ok) {
        error = rc;
        return RecordFill::failed;
    }
    return RecordFill::filled;
}

Rewrite rewrite_in_place(ItemTable& values, std::int32_t id, const BufferedRecord& r, std::string& items) {
    WriteSite w;
    // r was read through the pointer entry of id just now (buffered_record), and nothing has moved it.
    if (!prepare_write(id, r.length, w, r.offset)) return Rewrite::failed;
    if (!fits_in_place(w, static_cast<std::int64_t>(items.size()), r.length)) return Rewrite::not_in_place;
    return write_over_old(values, w, r.length, items) ? Rewrite::written : Rewrite::failed;
}

}  // namespace talyx
