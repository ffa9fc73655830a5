#pragma once
// The intent note of a replacement of a set of files (datastore/file_set.h): written before the first of
// the files is moved into place, so that a replacement cut short is finished at the next check of the
// set. It lives below the data store so that every place that looks for a data set's files (the target
// check, the target selection, the file selector) can settle it first.
#include <string>
#include <string_view>
#include <vector>

namespace talyx {

// One file of a set: the finished new file beside its destination, the destination, the name the old
// destination file is kept under until every new file is in place (empty when there was none), and the
// name the old file keeps for good once every new file is in place (empty: the old file is deleted then).
struct FileSetMove {
    std::string finished;
    std::string destination;
    std::string kept;
    std::string keep_as;
};

// The note of a data set or backup set named by its base path (any extension is replaced).
std::string file_set_note_path(std::string_view base_path);
// Writes the note complete (its last line marks it whole). false on any failure, the note then removed.
[[nodiscard]] bool write_file_set_note(std::string_view note_path, const std::vector<FileSetMove>& moves);
// Finishes a replacement whose note is found: every finished file still waiting is moved into place,
// then each kept old file is moved over its keep_as name (replace_file) or deleted, then the note. A note without its last line was cut short while it was
// written, before any move: it is deleted and nothing else is touched. true when no note is left
// (none was there, or it was settled); false when a move failed (the note stays for the next check).
[[nodiscard]] bool settle_file_set_note(std::string_view note_path);

// Settles the notes of a data set (its definition's path) under the set's exclusive lock, so that a
// replacement or merge another program is making is never touched: its file-set note, then its merge note
// (program/merge_note.h). ready (no note, settled, or a merge whose part's disk is not there yet: the set's
// files are whole), in_use (a note is there and another program holds the set's lock) or unsettled (a move
// or a cut failed; the note stays).
enum class SetSettle { ready, in_use, unsettled };
SetSettle settle_data_set(const std::string& definition_path);
// The message for a set that is not ready: message 8 with the path and " は使用中です。" or
// " は扱えません。". false for a set that is ready.
bool report_unsettled(SetSettle state, const std::string& definition_path);

}  // namespace talyx
