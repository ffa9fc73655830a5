#include "jobkit/data_set_rewrite.h"

#include "datastore/file_set.h"
#include "dos/dos_files.h"

namespace talyx {

namespace {

void delete_new_files(const LiveRecordFiles& files) {
    ignore_status(dos_delete(files.new_data));
    ignore_status(dos_delete(files.new_pointers));
    if (!files.new_definition.empty()) ignore_status(dos_delete(files.new_definition));
}

}  // namespace

int rewrite_data_set(const LiveRecordFiles& files, std::string_view target, const std::function<int()>& stage) {
    if (const int rc = stage(); rc != live_copy::done) {
        delete_new_files(files);
        return rc;
    }
    std::vector<FileSetCopy> set{{files.new_data, files.data}, {files.new_pointers, files.pointers}};
    if (!files.new_definition.empty()) set.push_back({files.new_definition, files.definition});
    const FileSetResult replaced = replace_file_set(set, file_set_note_path(target));
    if (!replaced.ok) return rewrite::commit_failed;
    delete_new_files(files);
    return rewrite::done;
}

}  // namespace talyx
