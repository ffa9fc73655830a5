/*
 * Runs the caller's stage, then replaces the data and pointer files in one replace_file_set; the
 * way it ends decides whether the work files are deleted or kept.
 */
#include "jobkit/data_set_rewrite.h"

#include "dos/dos_files.h"

namespace talyx {

namespace {

void delete_new_files(const LiveRecordFiles& files) {
    // A file may be absent here, not yet created by a failed stage or already moved by take, so
    // the status is ignored.
    ignore_status(dos_delete(files.new_data));
    ignore_status(dos_delete(files.new_pointers));
}

}  // namespace

int rewrite_data_set(const LiveRecordFiles& files, std::string_view target, const std::function<int()>& stage) {
    RewriteCommit commit;
    return rewrite_data_set(files, target, stage, commit);
}

int rewrite_data_set(const LiveRecordFiles& files, std::string_view target, const std::function<int()>& stage,
                     RewriteCommit& commit) {
    if (const int rc = stage(); rc != live_copy::done) {
        delete_new_files(files);
        return rc;
    }
    if (commit.before && !commit.before(commit)) return rewrite::held;
    // Built only after before has run, since that call may still change commit.
    std::vector<FileSetCopy> set = commit.more;
    set.push_back({files.new_data, files.data, commit.keep_data_as, commit.take});
    set.push_back({files.new_pointers, files.pointers, commit.keep_pointers_as, commit.take});
    commit.result = replace_file_set(set, file_set_note_path(target));
    // Tested ahead of the deletions, which would otherwise destroy the new records that were not
    // put in place.
    if (!commit.result.ok && !commit.result.rolls_forward) return rewrite::commit_failed;
    delete_new_files(files);
    for (const FileSetCopy& c : commit.more) ignore_status(dos_delete(c.source));
    return commit.result.ok ? rewrite::done : rewrite::rolls_forward;
}

}  // namespace talyx
