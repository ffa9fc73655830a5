#pragma once
// The rewrite of a data set from a stream of records (the clean-up, the design change): the new data file
// and pointer file are written whole under their work names first, then put in place of the data set's two
// files together with replace_file_set, so that the set holds its old records or its new ones, never a
// mix, whatever fails or kills the program on the way.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "datastore/file_set.h"
#include "jobkit/live_records.h"

namespace talyx {

namespace rewrite {
inline constexpr int done = 0;
// The new files were whole but could not replace the old ones: the data set is unchanged and the new
// files stay under their work names with their whole contents.
inline constexpr int commit_failed = -4;
// The caller's last word before the commit said no: nothing was committed, the new files stay whole.
inline constexpr int held = -5;
// The new files are (or, at the next settle of the set's note, will be) in place, but the commit could not
// finish: an old file could not take its keep name, or a move and its undo failed. The note is left for
// settle_file_set_note; the work files are deleted (RewriteCommit::result tells which copy).
inline constexpr int rolls_forward = -6;
}  // namespace rewrite

// More of a rewrite's commit, for a job that replaces more of the set or keeps the old files.
struct RewriteCommit {
    std::vector<FileSetCopy> more;  // replaced together with the data and pointer files, before them
    // Where the old data and pointer files stay once the new ones are in place (empty: deleted).
    std::string keep_data_as, keep_pointers_as;
    // Asked after a stage that succeeded, before the commit (it may still set the keep names): false holds
    // the rewrite (rewrite::held).
    std::function<bool(RewriteCommit&)> before;
    // The new data and pointer files are the caller's staged files, moved into place instead of copied where
    // they lie on their destinations' drive (FileSetCopy::take; an entry of more says so itself).
    bool take = false;
    FileSetResult result;  // the commit's result, once it ran; `failed` indexes more, then data, pointers
};

// stage writes files.new_data and files.new_pointers (for example copy_live_records) and gives 0 or its
// failure code (the codes of live_copy). A failed stage deletes both new files and gives its code; the
// data set is not touched. A stage that succeeds is followed by one replace_file_set of commit.more,
// files.data and files.pointers, with the intent note of the data set whose definition is target: the
// new files (and the sources of commit.more) are deleted after it when it succeeds, kept when it fails
// (rewrite::commit_failed).
[[nodiscard]] int rewrite_data_set(const LiveRecordFiles& files, std::string_view target,
                                   const std::function<int()>& stage);
[[nodiscard]] int rewrite_data_set(const LiveRecordFiles& files, std::string_view target,
                                   const std::function<int()>& stage, RewriteCommit& commit);

}  // namespace talyx
