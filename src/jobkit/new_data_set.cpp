/*
 * Keeps a failed job from losing older files. Call note_new_data_files before
 * create_new_data_files: remove_made trusts the flags noted then, and flags taken after creation
 * would both be true, so nothing would be deleted.
 */
#include "jobkit/new_data_set.h"

#include "dos/dos_files.h"
#include "dos/path_utils.h"
#include "program/file_utils.h"

namespace talyx {

bool holds_data(const std::string& path) { return file_exists(path) && file_size(path) > 0; }

bool create_empty(const std::string& path) {
    DosFile f;
    if (file_create(f, path) != io::ok) return false;
    return file_close(f) == io::ok;
}

NewDataFiles note_new_data_files(const std::string& pointer, const std::string& data) {
    return {pointer, data, file_exists(pointer), file_exists(data)};
}

std::string create_new_data_files(const NewDataFiles& files) {
    if (!create_empty(files.pointer)) return files.pointer;
    if (!create_empty(files.data)) return files.data;
    return {};
}

void remove_made(const NewDataFiles& files) {
    // The status is ignored because creation may have stopped before this file existed.
    if (!files.pointer_existed) ignore_status(dos_delete(files.pointer));
    if (!files.data_existed) ignore_status(dos_delete(files.data));
}

}  // namespace talyx
