#pragma once
// The entry screen's record read and write: each opens the data set, reads or writes one record and
// closes it again, with the reading window and the messages of a failure.
#include <cstdint>

#include "datastore/item_tables.h"

namespace talyx {

// The entry screen's read: opens (unless the save before it left the data set open), reads and closes,
// with the "データ読み込み中" window and messages. An id beyond the record count becomes record_count + 1
// with empty values and a full cushion.
[[nodiscard]] bool load_record(ItemTable& values, std::int32_t& id, std::int32_t& length);
// What save_record did: whether the record was written, whether a failure has been told to the user
// already (messages 9, 13 and 16; a plain write error is not), and the record's length up to its CR as
// it now stands in the data file (the old_length to give the next save of the same record). Reads as ok.
struct RecordSave {
    bool ok = false;
    bool reported = false;
    std::int32_t length = 0;
    operator bool() const { return ok; }
};
// Opens, writes and closes; message 9 when the data set cannot be opened. read_follows: the load_record
// of the next record comes at once, nothing between (f2 and f1): a save that succeeds leaves the data set
// open for it, and that read counts and reads through the open files and closes them.
[[nodiscard]] RecordSave save_record(ItemTable& values, std::int32_t id, std::int32_t old_length,
                                     bool read_follows = false);

}  // namespace talyx
