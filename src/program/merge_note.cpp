// The merge note: eleven lines (a head, the four files with their sizes, the state, an end line).
#include "program/merge_note.h"

#include <vector>

#include "dos/dos_files.h"
#include "dos/path_utils.h"
#include "program/file_utils.h"

namespace talyx {

namespace {

constexpr std::string_view note_head = "TALYX MERGE";
constexpr std::string_view note_end = "END";
constexpr std::string_view state_open = "OPEN";
constexpr std::string_view state_committed = "COMMITTED";

// A size line: decimal digits only.
bool size_line(const std::string& line, std::int64_t& size) {
    // Eighteen digits at most keep v below 10^18, well inside std::int64_t, so the loop cannot
    // overflow; "1024" builds up as 1, 10, 102, 1024. size is set only once the whole line has
    // passed.
    if (line.empty() || line.size() > 18) return false;
    std::int64_t v = 0;
    for (const char c : line) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    size = v;
    return true;
}

// Cuts the file at path back to size bytes (nothing when it is no longer than that, or is missing).
bool cut_to(const std::string& path, std::int64_t size) {
    if (!file_exists(path)) return true;
    DosFile f;
    if (file_open(f, path, OpenMode::read_write) != io::ok) return false;
    std::int64_t now = 0;
    bool ok = file_length(f, now) == io::ok;
    // The cut falls at the file position, so the seek comes first: with 4096 noted and 5120 found,
    // it seeks to 4096 and drops the last 1024 bytes. A shorter file is never extended.
    if (ok && now > size) ok = file_seek(f, size) == io::ok && file_truncate(f) == io::ok;
    // A failed close counts as a failed cut; close_quietly then covers the paths that skipped this
    // close.
    if (ok) ok = file_close(f) == io::ok;
    close_quietly(f);
    return ok;
}

// The existence test comes first, so that a missing file does not pass for one with a noted size
// of 0.
bool stands_with_size(const std::string& path, std::int64_t size) {
    return file_exists(path) && static_cast<std::int64_t>(file_size(path)) == size;
}

}  // namespace

std::string merge_note_path(std::string_view definition_path) { return change_extension(definition_path, ".$$M"); }

bool write_merge_note(const std::string& note_path, const MergeNote& note, bool committed) {
    // The spare lies in the note's own directory, so replace_file only has to swap names there.
    const std::string spare = spare_name(directory_part(note_path));
    DosFile f;
    bool ok = file_create(f, spare) == io::ok;
    // read_merge_note picks these lines by index: sizes at 2, 4, 6 and 8, the part's paths at 5
    // and 7, the state at 9. A change of order must be made in both places.
    const std::vector<std::string> lines = {std::string(note_head),
                                            note.target_data,
                                            std::to_string(note.target_data_size),
                                            note.target_pointers,
                                            std::to_string(note.target_pointers_size),
                                            note.part_data,
                                            std::to_string(note.part_data_size),
                                            note.part_pointers,
                                            std::to_string(note.part_pointers_size),
                                            std::string(committed ? state_committed : state_open),
                                            std::string(note_end)};
    for (const std::string& line : lines)
        if (ok) ok = file_write_line(f, line) == io::ok;
    if (ok) {
        // The close must succeed before the spare may replace the note, or an incomplete file
        // could take its place.
        ok = file_close(f) == io::ok;
    } else {
        close_quietly(f);
    }
    if (ok) ok = replace_file(spare, note_path) == io::ok;
    if (!ok) ignore_status(dos_delete(spare));
    return ok;
}

MergeNoteState read_merge_note(const std::string& note_path, MergeNote& note) {
    if (!file_exists(note_path)) return MergeNoteState::none;
    DosFile f;
    if (file_open(f, note_path, OpenMode::read) != io::ok) return MergeNoteState::unreadable;
    std::vector<std::string> lines;
    std::string line;
    // Up to twelve lines are read, one more than a note has, so that a longer file fails the count
    // of 11 below.
    int rc = io::ok;
    while (lines.size() <= 11 && (rc = file_read_line(f, line)) == io::ok) lines.push_back(line);
    close_quietly(f);
    // A read error is kept apart from a torn note, because settle_merge_note deletes a torn one
    // and the sizes would be lost with it.
    if (rc != io::ok && rc != io::read_past_end) return MergeNoteState::unreadable;
    if (lines.size() != 11 || lines[0] != note_head || lines[10] != note_end) return MergeNoteState::torn;
    // Filled apart from the caller's note, which stays unchanged unless the result is open or
    // committed.
    MergeNote n;
    n.target_data = change_extension(note_path, ".RSD");
    n.target_pointers = change_extension(note_path, ".EPS");
    n.part_data = lines[5];
    n.part_pointers = lines[7];
    if (!size_line(lines[2], n.target_data_size) || !size_line(lines[4], n.target_pointers_size) ||
        !size_line(lines[6], n.part_data_size) || !size_line(lines[8], n.part_pointers_size) || n.part_data.empty() ||
        n.part_pointers.empty())
        return MergeNoteState::torn;
    const bool committed = lines[9] == state_committed;
    if (!committed && lines[9] != state_open) return MergeNoteState::torn;
    note = n;
    return committed ? MergeNoteState::committed : MergeNoteState::open;
}

bool cut_back_merge(const MergeNote& note) {
    // Both cuts are tried even when the first fails. Repeating them is harmless, since a file
    // already cut is left as it is.
    const bool data = cut_to(note.target_data, note.target_data_size);
    const bool pointers = cut_to(note.target_pointers, note.target_pointers_size);
    return data && pointers;
}

bool rename_merged_part(const MergeNote& note, std::string& failed) {
    failed.clear();
    const struct {
        const std::string& file;
        std::int64_t size;
        std::string backup;
    } moves[] = {{note.part_pointers, note.part_pointers_size, change_extension(note.part_pointers, ".BKS")},
                 {note.part_data, note.part_data_size, change_extension(note.part_data, ".BKQ")}};
    for (const auto& m : moves) {
        // failed stays empty here, which tells a drive that is not ready from a rename that went
        // wrong.
        if (drive_state(m.file) != 0) return false;
        if (!stands_with_size(m.file, m.size)) continue;  // renamed already, or another disk is in the drive
        if (replace_file(m.file, m.backup) != io::ok) {
            failed = m.file;
            return false;
        }
    }
    // Checking the backups, not the renames, lets an interrupted run be finished later: a pointer
    // file renamed last time is skipped above and still counts here.
    return stands_with_size(moves[0].backup, moves[0].size) && stands_with_size(moves[1].backup, moves[1].size);
}

// The note is deleted last in each case, so an interruption leaves it for the next call to repeat
// the work.
MergeSettle settle_merge_note(const std::string& note_path) {
    MergeNote note;
    switch (read_merge_note(note_path, note)) {
        case MergeNoteState::none: return MergeSettle::settled;
        case MergeNoteState::unreadable: return MergeSettle::unsettled;
        case MergeNoteState::torn:
            return dos_delete(note_path) == io::ok ? MergeSettle::settled : MergeSettle::unsettled;
        case MergeNoteState::open:
            if (!cut_back_merge(note)) return MergeSettle::unsettled;
            return dos_delete(note_path) == io::ok ? MergeSettle::settled : MergeSettle::unsettled;
        case MergeNoteState::committed: {
            std::string failed;
            if (!rename_merged_part(note, failed)) return MergeSettle::part_pending;
            // The merge is whole; a note that stays is settled again at the next check.
            return dos_delete(note_path) == io::ok ? MergeSettle::settled : MergeSettle::part_pending;
        }
    }
    return MergeSettle::unsettled;
}

}  // namespace talyx
