// The file-set replacement: stage every new file, write the intent note, move, and undo on a failure.
#include "datastore/file_set.h"

#include <set>

#include "dos/dos_files.h"
#include "dos/path_utils.h"
#include "program/file_utils.h"

namespace talyx {

namespace {

// A name in the directory of path that neither exists nor is taken by another file of this set.
std::string unused_name_beside(const std::string& path, std::set<std::string>& taken) {
    const std::string directory = directory_part(path);
    for (int n = 0; n < 10000; ++n) {
        std::string number = std::to_string(n);
        std::string name = directory + "$SET" + std::string(4 - number.size(), '0') + number + ".$$$";
        if (taken.count(name) != 0 || file_exists(name)) continue;
        taken.insert(name);
        return name;
    }
    return directory + "$SET9999.$$$";
}

void delete_quietly(const std::string& path) {
    if (!path.empty()) ignore_status(dos_delete(path));
}

// Puts the old file of a move back: the new file goes back to its finished name, the kept one returns.
bool undo_move(const FileSetMove& m) {
    if (dos_rename(m.destination, m.finished) != io::ok) return false;
    return m.kept.empty() || dos_rename(m.kept, m.destination) == io::ok;
}

}  // namespace

FileSetResult replace_file_set(const std::vector<FileSetCopy>& set, const std::string& note_path) {
    std::set<std::string> taken;
    std::vector<FileSetMove> moves;
    auto drop_finished = [&] {
        for (const FileSetMove& m : moves) delete_quietly(m.finished);
    };
    for (std::size_t i = 0; i < set.size(); ++i) {
        const std::string destination = expand_path(set[i].destination);
        const std::string keep_as = set[i].keep_as.empty() ? "" : expand_path(set[i].keep_as);
        FileSetMove m{unused_name_beside(destination, taken), destination, "", keep_as};
        const std::string source = expand_path(set[i].source);
        const bool take = set[i].take && drive_letter_of(source) == drive_letter_of(destination);
        const bool staged = take ? dos_sync_file(source) == io::ok && dos_rename(source, m.finished) == io::ok
                                 : copy_file(source, m.finished);
        if (!staged) {
            drop_finished();
            return {false, i};
        }
        moves.push_back(m);
    }
    for (FileSetMove& m : moves)
        if (file_exists(m.destination)) m.kept = unused_name_beside(m.destination, taken);
    if (!write_file_set_note(note_path, moves)) {
        drop_finished();
        return {false, 0};
    }
    for (std::size_t i = 0; i < moves.size(); ++i) {
        const FileSetMove& m = moves[i];
        bool moved = m.kept.empty() || dos_rename(m.destination, m.kept) == io::ok;
        const bool kept_aside = moved && !m.kept.empty();
        if (moved) moved = dos_rename(m.finished, m.destination) == io::ok;
        if (moved) continue;
        // Undo: this file first (its old one may be aside), then the moves before it, newest first.
        bool undone = !kept_aside || dos_rename(m.kept, m.destination) == io::ok;
        for (std::size_t j = i; j-- > 0 && undone;) undone = undo_move(moves[j]);
        if (undone) {
            ignore_status(dos_delete(note_path));
            drop_finished();
        }
        return {false, i, !undone, undone ? "" : m.destination};
    }
    // Every new file is in place: the old ones are kept or deleted. A keep that fails leaves the note.
    FileSetResult result;
    for (std::size_t i = 0; i < moves.size(); ++i) {
        const FileSetMove& m = moves[i];
        if (m.keep_as.empty() || m.kept.empty()) {
            delete_quietly(m.kept);
        } else if (replace_file(m.kept, m.keep_as) != io::ok && result.ok) {
            result = {false, i, true, m.keep_as};
        }
    }
    if (result.ok) ignore_status(dos_delete(note_path));
    return result;
}

}  // namespace talyx
