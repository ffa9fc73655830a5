#pragma once
// The conversion of a data set's records into a new design (the design change), without a screen: every
// ID's old record is read in the old layout and written in the new one into a new data file and a new
// pointer file. New item n takes the value of old item map[n] (empty for 0, or above the old count + 1;
// old count + 1 is the old record's cushion); a byte of a value equal to the new separator becomes a
// blank (the whole character when it is a byte of a double-width one), and so does an LF under the
// new separator CR; the cushion is full and the record ends in CR LF. IDs keep their numbers.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "datastore/file_set.h"
#include "datastore/item_tables.h"
#include "jobkit/live_records.h"

namespace talyx {

// The two layouts and the map between them.
struct ConversionPlan {
    int old_count = 0;
    std::uint8_t old_separator = ',';
    int new_count = 0;
    std::uint8_t new_separator = ',';
    int cushion_length = 5;
    std::array<std::uint16_t, max_items + 1> map{};  // map[n]: the old item new item n takes
};

// Failures of the build besides the reader's statuses (record_status, or the system's I/O code of a read,
// all positive).
namespace conversion {
inline constexpr int done = live_copy::done;
inline constexpr int write_failed = live_copy::write_failed;  // a write, flush or close, or a file over 2^31 - 1
inline constexpr int stopped = live_copy::stopped;            // the poll asked to stop (ESC)
inline constexpr int blank_in_value = -7;          // the new separator is a blank and a value of failed_id holds one
inline constexpr int not_opened = -8;              // the data set or a new file could not be opened
inline constexpr int definition_not_written = -9;  // the new definition could not be written (its message shown)
}  // namespace conversion

// What the build tells its caller while it runs.
struct ConversionWatch {
    std::function<bool(std::int32_t id)> poll;  // told each ID before its record; true stops the build
    std::function<void()> blanked;              // once, at the first value that had a byte blanked
};

// Reads files.data and files.pointers in the old layout (the definition's count, separator and paths are
// set for the reader's open only) and writes files.new_data and files.new_pointers.
// failed_id: the ID the build stopped at. 0 or a code above; the new files are left as they are.
[[nodiscard]] int build_converted_records(const ConversionPlan& plan, const LiveRecordFiles& files,
                                          const ConversionWatch& watch, std::int32_t& failed_id);

// The conversion's work files, named after the environment's work file W: W the new definition, W with
// ".$$2" the new pointer file, W with ".$$3" the new data file.
struct ConversionWorkFiles {
    std::string definition, pointers, data;
};

// A whole conversion of the target's data set, without a screen.
struct ConversionRun {
    ConversionPlan plan;
    std::string target;  // the definition's path: its .RSD and .EPS are read, all three replaced
    ConversionWorkFiles work;
    ConversionWatch watch;
    // Asked after the build, before the commit: false holds it (the work files stay whole); keep set to
    // true keeps the old files as the target's .BKF, .BKS and .BKQ.
    std::function<bool(bool& keep)> before_commit;
    std::int32_t failed_id = 0;  // where the build stopped
    FileSetResult commit;        // the commit's result, once it ran
};

// Writes the definition in memory to work.definition (write_definition, the target path set to it for the
// call), builds the records into work.pointers and work.data, then puts the three in place of the target's
// files together (rewrite_data_set), under the set's note. Gives rewrite::done, rolls_forward, held or
// commit_failed, conversion::definition_not_written, or the build's failure (then every work file is
// deleted).
[[nodiscard]] int run_conversion(ConversionRun& run);

}  // namespace talyx
