#pragma once
// The note of a merge of a split-entry part into a data set (the merge target): written beside the target
// before the part's records are appended, committed in one step once they are all on the disk, deleted once
// the part's files have taken their backup names. It lives beside the file-set note so that every place
// that settles a data set (settle_data_set) settles it too: a merge cut short before its commit is undone
// (the target's files cut back to their noted sizes), one cut short after it is finished (the part renamed)
// when the part's disk is there.
#include <cstdint>
#include <string>
#include <string_view>

namespace talyx {

struct MergeNote {
    std::string target_data, target_pointers;  // the target's .RSD and .EPS, as the note's place gives them
    std::int64_t target_data_size = 0, target_pointers_size = 0;
    std::string part_data, part_pointers;  // the part's .RSD and .EPS
    std::int64_t part_data_size = 0, part_pointers_size = 0;
};

// The note of the data set whose definition is definition_path: its base with ".$$M".
std::string merge_note_path(std::string_view definition_path);

// Writes the note complete beside the target under a spare name and puts it in place with replace_file
// (synced, one step): open before the first append, committed after the target's files are synced. false
// when it could not be written (an open note is then not there; a commit leaves the open note).
[[nodiscard]] bool write_merge_note(const std::string& note_path, const MergeNote& note, bool committed);

enum class MergeNoteState { none, torn, open, committed, unreadable };
// Reads the note at note_path. The target's files are taken from the note's own place (its base with
// ".RSD" and ".EPS"), whatever letter they were noted under. torn: it is not a whole note.
MergeNoteState read_merge_note(const std::string& note_path, MergeNote& note);

// Cuts the target's data and pointer files back to their noted sizes (a file already at or below its
// size is left). false when a file could not be cut.
[[nodiscard]] bool cut_back_merge(const MergeNote& note);
// Renames the part's pointer file to ".BKS" and its data file to ".BKQ", each when it is found with its
// noted size on a ready drive (replace_file: an older backup is replaced in one step). true when both
// backups stand with the noted sizes. A rename that failed names its file in failed (else it is empty).
[[nodiscard]] bool rename_merged_part(const MergeNote& note, std::string& failed);

// Settles a note found at note_path: none or torn, deleted (settled); open, the target cut back and the
// note deleted (settled, or unsettled when the cut failed: the set must not be used); committed, the part
// renamed and the note deleted (settled), or the note kept while the part's files are not there
// (part_pending: the target is whole and may be used, another merge waits for it).
enum class MergeSettle { settled, part_pending, unsettled };
MergeSettle settle_merge_note(const std::string& note_path);

}  // namespace talyx
