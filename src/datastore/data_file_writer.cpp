// The record writer. A record that fits its old place is rewritten there in one write, its cushion
// taking up the difference. One that does not is appended first, then its pointer entry is moved to the
// new copy, and only then is the old copy marked as garbage: a failure at any step leaves the pointer
// entry on a complete record, the old or the new one.
#include <limits>

#include "datastore/data_file.h"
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

int write_at(DosFile& f, std::int64_t offset, std::string_view bytes) {
    int rc = file_seek(f, offset);
    if (rc == io::ok) rc = file_write(f, bytes);
    if (rc == io::ok) rc = file_flush(f);
    return rc;
}

// The bytes at offset, or false when they cannot be read.
bool bytes_are(DosFile& f, std::int64_t offset, std::string_view expected) {
    if (offset < 0 || file_seek(f, offset) != io::ok) return false;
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

// True when the values of items 1 .. n can be written as a record that reads back the same: none holds
// CR or the separator, and under the separator CR none holds an LF (it would make CR LF with the CR
// before it and end the record there).
bool values_writable(const ItemTable& values, int n, char separator) {
    for (int i = 1; i <= n; ++i) {
        const std::string value = fetch_text(values, i);
        if (value.find(cr) != std::string::npos || value.find(separator) != std::string::npos) return false;
        if (separator == cr && value.find(lf) != std::string::npos) return false;
    }
    return true;
}

// Cuts the data file back to size, dropping what an unfinished append left behind.
void cut_back(DosFile& f, std::int64_t size) {
    if (file_seek(f, size) == io::ok) ignore_status(file_truncate(f));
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

void record_bytes(const ItemTable& values, int n, std::int64_t cushion, std::string& out) {
    const char separator = static_cast<char>(program().env.separator);
    for (int i = 1; i <= n; ++i) {
        out += fetch_text(values, i);
        out += separator;
    }
    out.append(static_cast<std::size_t>(cushion), '*');
    out += cr;
    out += lf;
}

}  // namespace

int write_pointer_entry(std::int32_t id, std::int32_t offset) {
    if (id < 1) return io::read_past_end;
    const auto u = static_cast<std::uint32_t>(offset);
    const char entry[4] = {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8 & 0xFF),
                           static_cast<char>(u >> 16 & 0xFF), static_cast<char>(u >> 24 & 0xFF)};
    return write_at(store().data_set.pointers, static_cast<std::int64_t>(id - 1) * 4, std::string_view(entry, 4));
}

bool write_record(ItemTable& values, std::int32_t id, std::int32_t old_length) {
    bool ok = true;
    const int n = store().definition.item_count;
    const std::string& path = store().definition.data_file_path;
    const std::string drive(1, path.empty() ? '@' : path[0]);
    if (program().data_drive_free == 0) {
        std::uint32_t bytes = 0;
        if (dos_free_space(drive[0], bytes) == io::ok) program().data_drive_free = bytes;
    }
    DosFile& data = store().data_set.data;
    store().data_set.known_lf = -1;
    std::int64_t pointer_size = 0, data_size = 0;
    if (!store().data_set.open || file_length(store().data_set.pointers, pointer_size) != io::ok ||
        file_length(data, data_size) != io::ok) {
        ok = false;
        return ok;
    }
    const std::int64_t entries = pointer_size / 4;
    if (id < 1 || id > entries + 1) {  // IDs have no gaps: only an existing ID or the next one
        ok = false;
        return ok;
    }
    const bool existing = id <= entries;
    std::int32_t old_offset = -1;
    if (existing && read_pointer_entry(id, old_offset) != io::ok) {
        ok = false;
        return ok;
    }

    if (!values_writable(values, n, static_cast<char>(program().env.separator))) {
        ok = false;
        return ok;
    }

    std::int64_t total = 0;
    for (int i = 1; i <= n; ++i) total += static_cast<std::int64_t>(fetch_text(values, i).size()) + 1;

    // In place only over a record that really ends where old_length says: its CR LF at that spot.
    const bool in_place = existing && total < old_length && at_record_start(data, old_offset, data_size) &&
                          bytes_are(data, static_cast<std::int64_t>(old_offset) + old_length - 1, "\r\n");
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(total) + 300);
    if (in_place) {
        const std::int64_t cushion = old_length - total - 1;
        bool stored = store_text(values, n + 1, cushion_text(cushion));
        if (!stored) {
            show_error(msg::out_of_memory, box_notice, "");
            ok = false;
            return ok;
        }
        record_bytes(values, n, cushion, bytes);
        if (write_at(data, old_offset, bytes) != io::ok) ok = false;
        return ok;
    }

    // A record appended after a last record that lacks its CR LF gets the CR LF first, so that it
    // starts after CR LF.
    const std::int64_t cushion = std::max<std::int64_t>(program().env.cushion_length, 0);
    if (data_size > 0 && !bytes_are(data, data_size - 2, "\r\n")) bytes = "\r\n";
    const std::int64_t new_offset = data_size + static_cast<std::int64_t>(bytes.size());
    total += cushion + 2 + static_cast<std::int64_t>(bytes.size());
    if (total > program().data_drive_free || data_size + total > std::numeric_limits<std::int32_t>::max()) {
        show_error(msg::no_room_for_data, box_wait_key, drive);
        ok = false;
        return ok;
    }
    if (!store_text(values, n + 1, cushion_text(cushion))) {
        show_error(msg::out_of_memory, box_notice, "");
        ok = false;
        return ok;
    }
    program().data_drive_free -= static_cast<std::uint32_t>(total);
    record_bytes(values, n, cushion, bytes);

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

}  // namespace talyx
