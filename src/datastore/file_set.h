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
};

struct FileSetResult {
    bool ok = true;
    std::size_t failed = 0;  // the copy that failed (an index into the set) when not ok
};

// Copies every source complete beside its destination first (copy_file), writes the intent note
// note_path, then moves the set into place keeping each old file under a spare name; a failed move undoes
// the moves made before it. The old files and the note are deleted at the end. The sources are not
// changed. When a move and its undo both fail, the note is left for settle_file_set_note.
[[nodiscard]] FileSetResult replace_file_set(const std::vector<FileSetCopy>& set, const std::string& note_path);

}  // namespace talyx
