/*
 * Opens, counts and reads the data set: the pointer file turns a record ID into an offset, and the
 * data file holds the record there. The open files, the record count and the place of the last CR
 * LF passed are shared through store(). The data set must be open before read_record, which asks
 * read_pointer_entry for the offset, checks that a record can start there and splits the bytes
 * into the item table. When opening fails halfway, the file already opened is closed again, so the
 * two are open together or not at all.
 */
#include "datastore/data_file.h"

#include <algorithm>

#include "datastore/definition.h"
#include "datastore/store_state.h"
#include "program/environment.h"
#include "program/program_state.h"

namespace talyx {

namespace {

constexpr std::uint8_t cr = 0x0D;
constexpr std::uint8_t lf = 0x0A;

// Opens an existing file for reading and writing; a missing one is created empty and opened again.
bool open_or_create(DosFile& f, const std::string& path) {
    int rc = file_open(f, path, OpenMode::read_write);
    if (rc == io::file_not_found) {
        if (file_create(f, path) != io::ok) return false;
        close_quietly(f);
        rc = file_open(f, path, OpenMode::read_write);
    }
    return rc == io::ok;
}

}  // namespace

std::string cushion_text(std::int64_t length) {
    // Clamped before the cast, since a negative length would turn into an enormous size.
    return std::string(static_cast<std::size_t>(std::clamp<std::int64_t>(length, 0, max_text_length)), '*');
}

int read_pointer_entry(std::int32_t id, std::int32_t& offset) {
    if (id < 1) return io::read_past_end;
    DosFile& f = store().data_set.pointers;
    // ID 3 has its entry at byte 8. The cast comes before the multiplication, so a large ID does
    // not overflow 32 bits.
    const std::int64_t at = static_cast<std::int64_t>(id - 1) * 4;
    // Reading IDs in rising order finds the position already right and needs no seek.
    if (file_pos(f) != at) {
        const int rc = file_seek(f, at);
        if (rc != io::ok) return rc;
    }
    std::uint8_t b[4];
    std::size_t got = 0;
    const int rc = file_read(f, b, sizeof b, got);
    if (rc != io::ok) return rc;
    // A torn entry of one to three bytes counts as missing, in line with count_records, which
    // drops it in its division.
    if (got < sizeof b) return io::read_past_end;
    // Put together unsigned, so that shifting the top byte is well defined. An entry with its top
    // bit set comes out negative, and read_record refuses it.
    offset = static_cast<std::int32_t>(static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
                                       static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24);
    return io::ok;
}

bool open_data_set() {
    bool ok = false;
    if (store().data_set.open) close_data_set();
    store().data_set.known_lf = -1;
    ok = open_or_create(store().data_set.pointers, store().definition.pointer_file_path);
    if (!ok) return ok;
    ok = open_or_create(store().data_set.data, store().definition.data_file_path);
    if (!ok) {
        close_quietly(store().data_set.pointers);
        return ok;
    }
    store().data_set.open = true;
    return ok;
}

void close_data_set() {
    if (!store().data_set.open) return;
    close_quietly(store().data_set.pointers);
    close_quietly(store().data_set.data);
    store().data_set.open = false;
    store().data_set.known_lf = -1;
}

std::int32_t count_records() {
    std::int64_t size = 0;
    if (store().data_set.open) {
        // Flushed before measuring, so that entries still waiting to be written are counted; a
        // failed flush does not stop the count.
        ignore_status(file_flush(store().data_set.pointers));
        if (file_length(store().data_set.pointers, size) != io::ok) size = 0;
    } else {
        DosFile f;
        if (file_open(f, store().definition.pointer_file_path, OpenMode::read) == io::ok) {
            if (file_length(f, size) != io::ok) size = 0;
            close_quietly(f);
        }
    }
    // The division leaves out a torn tail: 10 bytes make 2 records. A length that could not be had
    // was set to 0 and gives none.
    store().record_count = static_cast<std::int32_t>(size / 4);
    return store().record_count;
}

CountedOpen count_and_open_data_set(std::int32_t id) {
    DataSet& set = store().data_set;
    if (set.open) {
        if (id <= count_records()) return {true, true};
        close_data_set();
        return {};
    }
    set.known_lf = -1;
    if (file_open(set.pointers, store().definition.pointer_file_path, OpenMode::read_write) != io::ok) {
        // Missing (count_records counts none, open_data_set is not asked) or refused: the two as they go.
        if (id > count_records()) return {};
        return {true, open_data_set()};
    }
    std::int64_t size = 0;
    if (file_length(set.pointers, size) != io::ok) size = 0;
    store().record_count = static_cast<std::int32_t>(size / 4);
    // The count is checked before the data file is touched, so an ID out of range does not create
    // a missing data file.
    if (id > store().record_count) {
        close_quietly(set.pointers);
        return {};
    }
    if (!open_or_create(set.data, store().definition.data_file_path)) {
        close_quietly(set.pointers);
        return {true, false};
    }
    set.open = true;
    return {true, true};
}

void read_record(ItemTable& values, std::int32_t id, std::int32_t& length, int& status) {
    status = record_status::read;
    length = 0;
    const int n = store().definition.item_count;
    // The slots are emptied before anything can fail, so a short or unreadable record does not
    // show values of the one read before it.
    bool short_of_memory = !empty_slots(values, 1, n + 1);

    std::int32_t p = 0;
    int rc = read_pointer_entry(id, p);
    if (rc != io::ok) {
        status = rc;
        return;
    }
    DosFile& f = store().data_set.data;
    if (p < 0) {
        status = record_status::not_at_record_start;
        return;
    }
    // A record starts at the beginning of the file or right after CR LF (the byte after a bare LF, a
    // value's own, or after a bare CR, a field end under the separator CR, starts none).
    if (p > 0 && store().data_set.known_lf != p - 1) {
        // Offset 1 leaves no room for a CR LF in front of it.
        if (p < 2) {
            status = record_status::not_at_record_start;
            return;
        }
        // Checking the two bytes also brings the file to the record: for p = 120 it reads bytes
        // 118 and 119 and stands at 120, with no second seek.
        if (file_pos(f) != p - 2 && (rc = file_seek(f, p - 2)) != io::ok) {
            status = rc;
            return;
        }
        std::uint8_t before[2] = {0, 0};
        for (std::uint8_t& b : before)
            if (rc == io::ok) rc = file_read_byte(f, b);
        // Meeting the end of the file here means that the entry points beyond the data, which is a
        // bad entry and not an I/O error.
        if (rc == io::read_past_end || (rc == io::ok && (before[0] != cr || before[1] != lf))) {
            status = record_status::not_at_record_start;
            return;
        }
        if (rc != io::ok) {
            status = rc;
            return;
        }
    } else if (file_pos(f) != p && (rc = file_seek(f, p)) != io::ok) {
        status = rc;
        return;
    }
    store().data_set.known_lf = -1;

    // The value being collected: at most 255 bytes are kept, the rest of a longer one is counted only.
    char value[max_text_length];
    std::size_t value_length = 0;
    const std::uint8_t separator = program().env.separator;
    int i = 1;
    std::int32_t counted = 0;
    bool after_cr = false;
    HeapTally tally = open_tally();
    // Stores the collected bytes in slot i and moves on. With N = 2 the third call fills the
    // cushion's slot 3, i becomes 4 and the answer is false, so no slot past N + 1 is written.
    auto store_value = [&]() {
        bool ok = store_text(values, i, std::string_view(value, value_length), tally);
        if (!ok) short_of_memory = true;
        value_length = 0;
        ++i;
        return ok && i <= n + 1;  // false: the record ends here
    };
    for (;;) {
        std::uint8_t b = 0;
        rc = file_read_byte(f, b);
        if (rc == io::read_past_end) {  // the end of the file ends the record (right at the end: an empty one)
            if (value_length > 0) store_value();  // a last record without its CR LF keeps its last value
            break;
        }
        if (rc != io::ok) {
            status = rc;
            break;
        }
        // With a separator other than CR, the first CR ends the record. For N = 2 and separator
        // ",", the bytes A,BC,** CR LF fill the slots with "A", "BC" and "**". The length is 8:
        // the CR is counted, the LF is neither read nor counted.
        if (separator != cr) {
            ++counted;
            if (b == separator) {
                if (!store_value()) break;
            } else if (b == cr) {
                store_value();
                break;
            } else if (value_length < max_text_length) {
                value[value_length++] = static_cast<char>(b);
            }
        } else {
            // Under the separator CR each CR ends a field, so only an LF right after one can end
            // the record early. A record with all N + 1 fields has already stopped at its last CR,
            // so this is reached by one with fewer.
            if (b == lf && after_cr) {
                // The next record starts right after this LF, so reading it next can skip the
                // check of the two bytes before it.
                store().data_set.known_lf = file_pos(f) - 1;
                break;
            }
            ++counted;
            after_cr = b == cr;
            if (b == cr) {
                if (!store_value()) break;
            } else if (value_length < max_text_length) {
                value[value_length++] = static_cast<char>(b);
            }
        }
    }
    // The loop is left by break and not by return, so the tally is settled after a read error too.
    settle_tally(tally);
    length = counted;
    // Set last, so a shortage of memory replaces an I/O code from the loop; the early returns
    // above keep their own status.
    if (short_of_memory) status = record_status::short_of_memory;
}

}  // namespace talyx
