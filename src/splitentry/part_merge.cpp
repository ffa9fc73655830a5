/*
 * Appends one part's records to the target's data and pointer files so that a failed append can be
 * taken back. check_part_files first settles a note left by an earlier merge, then tests the files
 * and the room; merge_part writes its own note at the same path, so the check has to come before
 * it, under the same locks. The note holds the sizes from before the append. Until it is committed
 * a failure cuts the target back to them; afterwards the target stays as merged and just the
 * part's renaming can still fail.
 */
#include "splitentry/part_merge.h"

#include <limits>

#include "dos/dos_files.h"
#include "dos/path_utils.h"
#include "jobkit/job_window.h"
#include "program/file_utils.h"
#include "program/merge_note.h"

namespace talyx {

namespace {

constexpr std::int64_t largest_offset = std::numeric_limits<std::int32_t>::max();

// Pointer entries take 4 bytes each, so a file of 10 bytes (remainder 2) is torn; a missing or
// empty one is not.
bool torn_entries(const std::string& pointers) { return file_exists(pointers) && file_size(pointers) % 4 != 0; }

// A target file that is missing is made empty, as opening the data set would make it.
bool make_if_missing(const std::string& path) {
    if (file_exists(path)) return true;
    DosFile f;
    if (file_create(f, path) != io::ok) return false;
    return file_close(f) == io::ok;
}

// For copies that did not finish: a code without a case here is passed on as the I/O code of a
// read error, so live_copy::done must not be given.
MergeOutcome outcome_of(int copied) {
    switch (copied) {
        case live_copy::stopped: return {merge_result::stopped, 0, {}};
        case live_copy::write_failed: return {merge_result::write_failed, 0, {}};
        case live_copy::bad_pointer: return {merge_result::bad_pointer, 0, {}};
        case live_copy::too_large: return {merge_result::too_large, 0, {}};
        default: return {merge_result::read_failed, copied, {}};
    }
}

}  // namespace

SplitPart split_part_of(std::string_view definition) {
    return {std::string(definition), change_extension(definition, ".RSD"), change_extension(definition, ".EPS")};
}

PartCheck check_part_files(const SplitPart& part, const std::string& target_definition) {
    const std::string note_path = merge_note_path(target_definition);
    if (file_exists(note_path)) {
        const MergeSettle settled = settle_merge_note(note_path);
        if (settled == MergeSettle::unsettled) return {part_check::target_unusable, target_definition};
        MergeNote note;
        if (settled == MergeSettle::part_pending && read_merge_note(note_path, note) == MergeNoteState::committed)
            return {part_check::merge_pending, note.part_pointers};
    }
    if (!file_exists(part.data)) return {part_check::data_missing, part.data};
    if (!file_exists(part.pointers)) return {part_check::pointers_missing, part.pointers};
    const std::string target_data = change_extension(target_definition, ".RSD");
    if (torn_entries(change_extension(target_definition, ".EPS"))) return {part_check::target_torn, target_definition};
    if (torn_entries(part.pointers)) return {part_check::pointers_torn, part.definition};
    const std::int64_t part_bytes = static_cast<std::int64_t>(file_size(part.data)) + file_size(part.pointers);
    // The two extra clusters allow for both target files growing into a new one: parts of 1000 and
    // 40 bytes with 512-byte clusters need 1040 + 2 + 1024 = 2066.
    const std::int64_t need = part_bytes + 2 + 2 * static_cast<std::int64_t>(cluster_size(target_data));
    const std::string drive = drive_letter_of(expand_path(target_data));
    if (drive_free_bytes(target_data) < need) return {part_check::no_room, drive};
    const std::int64_t target_bytes = file_exists(target_data) ? file_size(target_data) : 0;
    // A target of 2147483000 bytes still takes a part of 645, which lands exactly on the limit;
    // 646 is refused.
    if (target_bytes + 2 + file_size(part.data) > largest_offset) return {part_check::too_large, drive};
    return {};
}

MergeOutcome merge_part(const SplitPart& part, const std::string& target_definition, const RecordShape& shape,
                        const std::function<bool(std::int32_t)>& poll) {
    const std::string note_path = merge_note_path(target_definition);
    MergeNote note;
    note.target_data = change_extension(target_definition, ".RSD");
    note.target_pointers = change_extension(target_definition, ".EPS");
    note.part_data = part.data;
    note.part_pointers = part.pointers;
    // Made before the sizes are taken, so a new file is noted with size 0 and a cut back leaves it
    // empty.
    if (!make_if_missing(note.target_data) || !make_if_missing(note.target_pointers))
        return {merge_result::write_failed, 0, {}};
    note.target_data_size = file_size(note.target_data);
    note.target_pointers_size = file_size(note.target_pointers);
    note.part_data_size = file_size(part.data);
    note.part_pointers_size = file_size(part.pointers);
    // The uncommitted note must exist before the first byte is appended, or an interrupted copy
    // would leave no sizes to return to.
    if (!write_merge_note(note_path, note, false)) return {merge_result::write_failed, 0, {}};

    const LiveRecordFiles files{part.data, part.pointers, note.target_data, note.target_pointers, true};
    int copied = copy_live_records(files, shape, poll);
    // Both files are synced before the commit, so that a committed note never vouches for data not
    // yet on the disk.
    if (copied == live_copy::done &&
        (dos_sync_file(note.target_data) != io::ok || dos_sync_file(note.target_pointers) != io::ok))
        copied = live_copy::write_failed;
    if (copied == live_copy::done && !write_merge_note(note_path, note, true)) copied = live_copy::write_failed;
    if (copied != live_copy::done) {
        // Not committed: the target goes back to its sizes; a cut that fails leaves the note, and the next
        // settling cuts it back.
        if (cut_back_merge(note)) ignore_status(dos_delete(note_path));
        return outcome_of(copied);
    }
    // Committed: the merge stands.
    std::string failed;
    // The note stays when the renaming fails, and the next merge finds this part still pending
    // instead of appending it twice.
    if (!rename_merged_part(note, failed))
        return {merge_result::rename_failed, 0, failed.empty() ? part.pointers : failed};
    ignore_status(dos_delete(note_path));
    return {};
}

}  // namespace talyx
