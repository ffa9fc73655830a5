// The intent note of a file-set replacement: written before the first move, settled at the next check.

#include "program/file_set_note.h"

#include "dos/dos_files.h"
#include "dos/path_utils.h"
#include "program/file_utils.h"
#include "program/job_locks.h"
#include "program/merge_note.h"
#include "program/messages.h"
#include "text/sjis.h"
#include "ui/message_box.h"

namespace talyx {

namespace {

// The head of a note of three lines per file, and of one of four (with the keep_as names) when an old
// file of the set is to be kept.
constexpr std::string_view note_head = "TALYX FILE SET";
constexpr std::string_view note_head_keeping = "TALYX FILE SET KEEP";
constexpr std::string_view note_end = "END";

bool keeps_any(const std::vector<FileSetMove>& moves) {
    for (const FileSetMove& m : moves)
        if (!m.keep_as.empty()) return true;
    return false;
}

}  // namespace

std::string file_set_note_path(std::string_view base_path) { return change_extension(base_path, ".$$N"); }

bool write_file_set_note(std::string_view note_path, const std::vector<FileSetMove>& moves) {
    DosFile f;
    const bool keeping = keeps_any(moves);
    bool ok = file_create(f, note_path) == io::ok;
    if (ok) ok = file_write_line(f, keeping ? note_head_keeping : note_head) == io::ok;
    for (const FileSetMove& m : moves) {
        if (ok) ok = file_write_line(f, m.finished) == io::ok;
        if (ok) ok = file_write_line(f, m.destination) == io::ok;
        if (ok) ok = file_write_line(f, m.kept) == io::ok;
        if (ok && keeping) ok = file_write_line(f, m.keep_as) == io::ok;
    }
    if (ok) ok = file_write_line(f, note_end) == io::ok;
    if (ok) ok = file_flush(f) == io::ok;
    if (ok) {
        ok = file_close(f) == io::ok;
    } else {
        close_quietly(f);
    }
    if (!ok) ignore_status(dos_delete(note_path));
    return ok;
}

bool settle_file_set_note(std::string_view note_path) {
    if (!file_exists(note_path)) return true;
    DosFile f;
    if (file_open(f, note_path, OpenMode::read) != io::ok) return false;
    std::vector<std::string> lines;
    std::string line;
    while (file_read_line(f, line, 255) == io::ok) lines.push_back(line);
    close_quietly(f);
    const bool keeping = !lines.empty() && lines.front() == note_head_keeping;
    const std::size_t per_file = keeping ? 4 : 3;
    const bool whole = lines.size() >= 2 && (keeping || lines.front() == note_head) && lines.back() == note_end &&
                       (lines.size() - 2) % per_file == 0;
    std::vector<FileSetMove> moves;
    for (std::size_t i = 1; whole && i + per_file < lines.size(); i += per_file)
        moves.push_back({lines[i], lines[i + 1], lines[i + 2], keeping ? lines[i + 3] : ""});
    // A note cut short while it was written: nothing was moved yet and the old set is whole. The
    // finished files it may name are left alone (a torn line could name another file).
    if (!whole) return dos_delete(note_path) == io::ok;
    for (const FileSetMove& m : moves) {
        if (!file_exists(m.finished)) continue;  // already in place
        if (!m.kept.empty() && file_exists(m.destination) && !file_exists(m.kept) &&
            dos_rename(m.destination, m.kept) != io::ok)
            return false;
        if (replace_file(m.finished, m.destination) != io::ok) return false;
    }
    // Every new file is in place: each old one is kept under its keep_as name (an older file of that
    // name replaced) or deleted.
    for (const FileSetMove& m : moves) {
        if (m.kept.empty() || !file_exists(m.kept)) continue;
        if (m.keep_as.empty()) ignore_status(dos_delete(m.kept));
        else if (replace_file(m.kept, m.keep_as) != io::ok) return false;
    }
    return dos_delete(note_path) == io::ok;
}

SetSettle settle_data_set(const std::string& definition_path) {
    const std::string note = file_set_note_path(definition_path);
    const std::string merge = merge_note_path(definition_path);
    if (!file_exists(note) && !file_exists(merge)) return SetSettle::ready;
    JobLock lock;
    if (take_lock(data_set_lock_path(definition_path), LockKind::exclusive, lock) == LockOutcome::refused)
        return SetSettle::in_use;
    if (!settle_file_set_note(note)) return SetSettle::unsettled;
    // A merge whose part waits for its disk leaves the target whole: the set is used as it is.
    return settle_merge_note(merge) == MergeSettle::unsettled ? SetSettle::unsettled : SetSettle::ready;
}

bool report_unsettled(SetSettle state, const std::string& definition_path) {
    if (state == SetSettle::ready) return false;
    show_error(msg::job_failed, box_wait_key,
               definition_path + sj(state == SetSettle::in_use ? " は使用中です。" : " は扱えません。"));
    return true;
}

}  // namespace talyx
