#pragma once
// The rewrite of a data set from a stream of records (the clean-up, the design change): the new data file
// and pointer file are written whole under their work names first, then put in place of the data set's two
// files together with replace_file_set, so that the set holds its old records or its new ones, never a
// mix, whatever fails or kills the program on the way.
#include <functional>
#include <string_view>

#include "jobkit/live_records.h"

namespace talyx {

namespace rewrite {
inline constexpr int done = 0;
// The new files were whole but could not replace the old ones: the data set is unchanged and the new
// files stay under their work names with their whole contents.
inline constexpr int commit_failed = -4;
}  // namespace rewrite

// stage writes files.new_data and files.new_pointers (for example copy_live_records) and gives 0 or its
// failure code (the codes of live_copy). A failed stage deletes both new files and gives its code; the
// data set is not touched. A stage that succeeds is followed by one replace_file_set of files.data and
// files.pointers, with the intent note of the data set whose definition is target: the new files are
// deleted after it when it succeeds, kept when it fails (rewrite::commit_failed). With files.new_definition
// (which the stage writes too) the definition files.definition is replaced in the same step, so a new data
// set is written whole: after it the set is absent or old, or new in all three files.
[[nodiscard]] int rewrite_data_set(const LiveRecordFiles& files, std::string_view target,
                                   const std::function<int()>& stage);

}  // namespace talyx
