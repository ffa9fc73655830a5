#pragma once
// The merge of one split-entry part (a data set keyed in on a split-entry disk) into the target data set,
// without a screen: the checks of its files, then its records appended after the target's in the part's
// ID order, the part's data and pointer files renamed to ".BKQ" and ".BKS" so that it is not merged twice.
// A merge note beside the target (program/merge_note.h) makes the append all or nothing across a kill.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "jobkit/live_records.h"

namespace talyx {

struct SplitPart {
    std::string definition;  // the part's .EDF
    std::string data;        // .RSD beside it
    std::string pointers;    // .EPS beside it
};
SplitPart split_part_of(std::string_view definition);

// The checks of a part's files and of the target before a merge, made under both sets' locks, in this
// order; file names what the message names.
namespace part_check {
inline constexpr int ready = 0;
inline constexpr int target_unusable = 1;   // the target's merge note cannot be settled (message 8)
inline constexpr int merge_pending = 2;     // an earlier merge waits for its part's disk (message 3, its .EPS)
inline constexpr int data_missing = 3;      // message 3 with the part's .RSD
inline constexpr int pointers_missing = 4;  // message 3 with the part's .EPS
inline constexpr int target_torn = 5;       // the target's pointer file is no whole entries (message 14)
inline constexpr int pointers_torn = 6;     // the part's pointer file is no whole entries (message 14)
inline constexpr int no_room = 7;           // the target's drive cannot take the part (message 4)
inline constexpr int too_large = 8;         // the target's data file would pass 2^31 - 1 bytes (message 16)
}  // namespace part_check

struct PartCheck {
    int verdict = part_check::ready;
    std::string file;  // a path, or for no_room and too_large the target's drive letter
};
[[nodiscard]] PartCheck check_part_files(const SplitPart& part, const std::string& target_definition);

namespace merge_result {
inline constexpr int done = 0;
inline constexpr int stopped = 1;        // the poll asked to stop (ESC): the target as it was
inline constexpr int read_failed = 2;    // a read of the part failed (io_code): the target as it was
inline constexpr int write_failed = 3;   // a write, flush, close or sync failed: the target as it was
inline constexpr int bad_pointer = 4;    // an entry of the part at no record start: the target as it was
inline constexpr int too_large = 5;      // the target's data file would pass 2^31 - 1 bytes: as it was
inline constexpr int rename_failed = 6;  // merged, but the part's file could not be renamed (file)
}  // namespace merge_result

struct MergeOutcome {
    int result = merge_result::done;
    int io_code = 0;   // read_failed: the system's code
    std::string file;  // rename_failed: the part's file
};

// Merges a checked part: the note written (open), the records appended as the clean-up copies them
// (copy_live_records, every entry moved by the target's data size; shape is the target's), both target
// files flushed and synced, the note committed, the part renamed, the note deleted. Before the commit a
// failure or a stop cuts the target's files back to their sizes and deletes the note; after it the merge
// stands and a failed rename leaves the note for the next settling. poll as copy_live_records takes it.
[[nodiscard]] MergeOutcome merge_part(const SplitPart& part, const std::string& target_definition,
                                      const RecordShape& shape, const std::function<bool(std::int32_t)>& poll);

}  // namespace talyx
