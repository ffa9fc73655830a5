// Inserting empty records before an ID and deleting an ID. Only the pointer file changes its entries: it
// is written complete under a spare name beside the old one, its entries streamed in blocks, and moved
// over it in one step (replace_file). The data file only grows by the new records (appended, flushed and
// synced before the new pointer file takes its place, cut off again when a later step fails) or has the
// deleted copy marked (after the new pointer file is in place). A failure or a kill at any step leaves
// every ID on its old record or every ID on its new one.
#include <algorithm>
#include <vector>

#include "datastore/data_file.h"
#include "datastore/data_file_internal.h"
#include "datastore/definition.h"
#include "datastore/store_state.h"
#include "program/file_utils.h"
#include "program/messages.h"
#include "program/program_state.h"

namespace talyx {

namespace {

constexpr char cr = 0x0D;
constexpr char lf = 0x0A;
constexpr std::size_t block_entries = 16 * 1024;  // 64 KiB of pointer entries a read and a write

// The two files of the data set, opened apart from the record writer's.
struct IdFiles {
    DosFile pointers;  // read only
    DosFile data;      // read and write
    std::int64_t pointer_size = 0, data_size = 0;
    ~IdFiles() {
        close_quietly(pointers);
        close_quietly(data);
    }
};

void report_write_failure(const std::string& path) {
    show_error(msg::write_failed, box_wait_key, path);
    program().data_drive_free = 0;
}

bool open_id_files(IdFiles& f) {
    const Definition& d = store().definition;
    if (file_open(f.pointers, d.pointer_file_path, OpenMode::read) != io::ok ||
        file_length(f.pointers, f.pointer_size) != io::ok) {
        report_write_failure(d.pointer_file_path);
        return false;
    }
    if (file_open(f.data, d.data_file_path, OpenMode::read_write) != io::ok ||
        file_length(f.data, f.data_size) != io::ok) {
        report_write_failure(d.data_file_path);
        return false;
    }
    return true;
}

void put_entry(std::string& out, std::int32_t offset) {
    const auto u = static_cast<std::uint32_t>(offset);
    for (int b = 0; b < 4; ++b) out += static_cast<char>(u >> (8 * b) & 0xFF);
}

std::int32_t entry_at(const char* p) {
    const auto* u = reinterpret_cast<const std::uint8_t*>(p);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(u[0]) | static_cast<std::uint32_t>(u[1]) << 8 |
                                     static_cast<std::uint32_t>(u[2]) << 16 | static_cast<std::uint32_t>(u[3]) << 24);
}

// How the new pointer file differs from the old: the entries of inserted before the old entry at
// (0-based, an existing entry), or that entry left out. watched counts the kept entries that hold offset watch.
struct PointerEdit {
    std::int64_t at = 0;
    std::string inserted;  // entries, 4 bytes each
    bool drop = false;
    std::int32_t watch = -1;
    std::int64_t watched = 0;
};

// Writes the old entries (a torn tail left out) with the edit into spare and closes it: 0 or the
// system's code of the failed step.
int write_pointer_copy(DosFile& in, std::int64_t entries, const std::string& spare, PointerEdit& edit) {
    DosFile out;
    int rc = file_create(out, spare);
    if (rc != io::ok) return rc;
    std::vector<char> block(block_entries * 4);
    std::string piece;
    piece.reserve(block.size() + edit.inserted.size());
    if ((rc = file_seek(in, 0)) != io::ok) {
        close_quietly(out);
        return rc;
    }
    for (std::int64_t first = 0; first < entries;) {
        const auto count = static_cast<std::size_t>(std::min<std::int64_t>(entries - first, block_entries));
        std::size_t got = 0;
        if ((rc = file_read(in, block.data(), count * 4, got)) == io::ok && got < count * 4) rc = io::read_past_end;
        if (rc != io::ok) break;
        piece.clear();
        for (std::size_t k = 0; k < count; ++k) {
            const std::int64_t index = first + static_cast<std::int64_t>(k);
            const char* entry = block.data() + 4 * k;
            if (index == edit.at) {
                if (edit.drop) continue;
                piece += edit.inserted;
            }
            if (entry_at(entry) == edit.watch) ++edit.watched;
            piece.append(entry, 4);
        }
        first += static_cast<std::int64_t>(count);
        if ((rc = file_write(out, piece)) != io::ok) break;
    }
    if (rc != io::ok) {
        close_quietly(out);
        return rc;
    }
    return file_close(out);
}

// The new pointer file written and put in place of the old: false (message 7 with the pointer file's
// path, the spare deleted) when a step failed.
bool replace_pointer_file(IdFiles& f, std::int64_t entries, PointerEdit& edit) {
    const std::string& path = store().definition.pointer_file_path;
    const std::string spare = spare_name(directory_part(path));
    int rc = write_pointer_copy(f.pointers, entries, spare, edit);
    close_quietly(f.pointers);
    if (rc == io::ok) rc = replace_file(spare, path);
    if (rc == io::ok) return true;
    ignore_status(delete_file(spare));
    report_write_failure(path);
    return false;
}

// The garbage marker's bytes an abandoned copy at offset gets: all four on a record whose length (as
// read_record counts it) is above 4 bytes, the marker's bytes before the first CR on a shorter one.
std::string marker_for(DosFile& data, std::int64_t offset, std::int64_t size) {
    char b[6];
    std::size_t got = 0;
    const auto want = static_cast<std::size_t>(std::min<std::int64_t>(sizeof b, size - offset));
    if (file_seek(data, offset) != io::ok || file_read(data, b, want, got) != io::ok) return {};
    const char separator = static_cast<char>(program().env.separator);
    int counted = 0;
    bool after_cr = false;
    for (std::size_t i = 0; i < got && counted <= 4; ++i) {
        if (separator == cr && b[i] == lf && after_cr) break;
        ++counted;
        after_cr = b[i] == cr;
        if (separator != cr && b[i] == cr) break;
    }
    if (counted > 4) return std::string(garbage_marker, 4);
    std::size_t k = 0;
    while (k < std::min<std::size_t>(got, 4) && b[k] != cr) ++k;
    return std::string(garbage_marker, k);
}

}  // namespace

std::string empty_record_text() {
    const int n = store().definition.item_count;
    std::string record(static_cast<std::size_t>(n), static_cast<char>(program().env.separator));
    record.append(static_cast<std::size_t>(std::max(program().env.cushion_length + n, 0)), '*');
    return record + "\r\n";
}

bool insert_empty_records(std::int32_t id, std::int32_t n) {
    close_data_set();
    IdFiles f;
    if (!open_id_files(f)) return false;
    const std::int64_t entries = f.pointer_size / 4;
    if (n < 1 || id < 1 || id > entries) return true;  // nothing to insert before

    program().data_drive_free = 0;
    measure_data_drive();
    const std::string record = empty_record_text();
    std::string appended;
    if (f.data_size > 0 && !bytes_are(f.data, f.data_size - 2, "\r\n")) appended = "\r\n";  // no record starts there
    const std::int64_t first_offset = f.data_size + static_cast<std::int64_t>(appended.size());
    const std::int64_t added = static_cast<std::int64_t>(appended.size() + record.size() * static_cast<std::size_t>(n));
    if (!room_on_data_drive(added + (entries + n) * 4, f.data_size + added)) {
        program().data_drive_free = 0;
        return false;
    }
    PointerEdit edit;
    edit.at = id - 1;
    edit.inserted.reserve(static_cast<std::size_t>(n) * 4);
    for (std::int32_t i = 0; i < n; ++i) {
        appended += record;
        put_entry(edit.inserted,
                  static_cast<std::int32_t>(first_offset +
                                            static_cast<std::int64_t>(i) * static_cast<std::int64_t>(record.size())));
    }

    const std::string& data_path = store().definition.data_file_path;
    if (write_at(f.data, f.data_size, appended) != io::ok || dos_sync_file(data_path) != io::ok) {
        cut_back(f.data, f.data_size);
        report_write_failure(data_path);
        return false;
    }
    if (!replace_pointer_file(f, entries, edit)) {
        cut_back(f.data, f.data_size);
        return false;
    }
    // The appended bytes reached the host at their flush: the close has nothing left to write.
    close_quietly(f.data);
    store().record_count = static_cast<std::int32_t>(entries + n);
    program().data_drive_free = 0;
    return true;
}

bool delete_record(std::int32_t id) {
    close_data_set();
    IdFiles f;
    if (!open_id_files(f)) return false;
    const std::int64_t entries = f.pointer_size / 4;
    if (id < 1 || id > entries) return true;

    const std::string& pointer_path = store().definition.pointer_file_path;
    char raw[4];
    std::size_t got = 0;
    if (file_seek(f.pointers, static_cast<std::int64_t>(id - 1) * 4) != io::ok ||
        file_read(f.pointers, raw, sizeof raw, got) != io::ok || got < sizeof raw) {
        report_write_failure(pointer_path);
        return false;
    }
    program().data_drive_free = 0;
    measure_data_drive();
    if (!room_on_data_drive((entries - 1) * 4, f.data_size)) {
        program().data_drive_free = 0;
        return false;
    }
    PointerEdit edit;
    edit.at = id - 1;
    edit.drop = true;
    edit.watch = entry_at(raw);
    if (!replace_pointer_file(f, entries, edit)) return false;
    store().record_count = static_cast<std::int32_t>(entries - 1);
    program().data_drive_free = 0;

    // Only a copy at a record start that no other ID leads to is marked.
    const std::int64_t p = edit.watch;
    if (edit.watched > 0 || !at_record_start(f.data, p, f.data_size)) return true;
    const std::string marker = marker_for(f.data, p, f.data_size);
    if (!marker.empty() && write_at(f.data, p, marker) != io::ok) {
        report_write_failure(store().definition.data_file_path);
        return false;
    }
    return true;
}

}  // namespace talyx
