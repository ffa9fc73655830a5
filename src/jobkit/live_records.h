#pragma once
// The records the pointer file references, in ID order, copied into a new data file and a new pointer
// file, without abandoned copies and without bytes between records (the clean-up's copy; the split-entry
// merge appends with it, and rewrite_data_set puts the new files in place of the old).
#include <cstdint>
#include <functional>
#include <string>

namespace talyx {

struct LiveRecordFiles {
    std::string data;          // read
    std::string pointers;      // read
    std::string new_data;      // created, or appended to
    std::string new_pointers;  // created, or appended to
    // false: the new files are created; true: they exist and the records are appended to them, every entry
    // moved by the new data file's size (a CR LF put first when it does not end in one, as the record
    // writer does, before the first record copied).
    bool append = false;
};

// What an empty record looks like in this data set (for an entry at the very end of the data file).
struct RecordShape {
    int items = 0;
    std::uint8_t separator = ',';
    int cushion_length = 5;
};

namespace live_copy {
inline constexpr int done = 0;
inline constexpr int bad_pointer = -1;   // an entry outside the data file or not at a record start
inline constexpr int write_failed = -2;  // a write, flush or close of a new file failed
inline constexpr int stopped = -3;       // the poll asked to stop (ESC)
inline constexpr int too_large = -5;     // the new data file would pass the 32-bit offset range
// any other value: the system's I/O code of a failed read
}  // namespace live_copy

// Copies record after record: an entry exactly at the end of the data file gets an empty record with a
// full cushion, a last record without CR LF is copied with its CR LF added. poll is told each ID before
// its record is copied and stops the copy with true. Nothing of the data and pointer files is changed.
// The new data file's bytes are handed on before the entries that point at them. After a failure the
// new files hold what was written so far (an append is cut back by its caller).
[[nodiscard]] int copy_live_records(const LiveRecordFiles& files, const RecordShape& shape,
                                    const std::function<bool(std::int32_t)>& poll);

}  // namespace talyx
