#pragma once
// Replacing a set of files together (a data set's definition, data and pointer files, a backup set):
// after it every destination holds its new content, or every one its old content. Before the first of
// the files is moved into place an intent note beside them lists every move, so that a replacement cut
// short (a kill, a power loss) is finished the next time the set is checked and a set of files is never
// used half old, half new.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "program/file_set_note.h"

namespace talyx {

struct FileSetCopy {
    std::string source;       // the new content
    std::string destination;  // the file it replaces (it need not exist)
    std::string keep_as;      // where the old destination file stays for good (empty: it is deleted)
    // The source is a staged file of the caller's own that it needs no more: on the destination's drive it
    // is synced and moved beside the destination instead of copied (it is gone afterwards, whatever the
    // result); on another drive it is copied as every source is.
    bool take = false;
};

struct FileSetResult {
    bool ok = true;
    std::size_t failed = 0;  // the copy that failed (an index into the set) when not ok
    // Not ok, yet the replacement goes on: the note is left and settle_file_set_note finishes it, rolling
    // forward. Either every new file is in place and the old file of copy `failed` could not be moved to
    // its keep_as name, or a move and its undo both failed (at copy `failed`).
    bool rolls_forward = false;
    std::string waiting;  // with rolls_forward: the file the settle has still to make (a keep name or a destination)
};

// Copies every source complete beside its destination first (copy_file), writes the intent note
// note_path, then moves the set into place keeping each old file under a spare name; a failed move undoes
// the moves made before it. Once every new file is in place, each old file is moved over its keep_as
// name (replace_file, so an older file of that name is replaced only then) or deleted, and the note is
// deleted. The sources are not changed. When a move and its undo both fail, or an old file cannot be
// moved to its keep_as name, the note is left for settle_file_set_note (rolls_forward).
[[nodiscard]] FileSetResult replace_file_set(const std::vector<FileSetCopy>& set, const std::string& note_path);

}  // namespace talyx
