// The merge screen: the drive, then per disk the part chosen, compared, checked under the locks and
// merged (splitentry/part_merge.h).
#include "splitentry/merge_screen.h"

#include <string>

#include "datastore/definition.h"
#include "datastore/store_state.h"
#include "dos/path_utils.h"
#include "jobkit/data_set_job.h"
#include "jobkit/tab_output.h"
#include "jobkit/tally_progress.h"
#include "program/file_selector.h"
#include "program/file_set_note.h"
#include "program/file_utils.h"
#include "program/job_locks.h"
#include "program/merge_note.h"
#include "program/messages.h"
#include "program/program_state.h"
#include "splitentry/part_merge.h"
#include "splitentry/split_window.h"
#include "text/sjis.h"
#include "ui/keys.h"
#include "ui/message_box.h"
#include "ui/ui_state.h"

namespace talyx {

namespace {

// The target as the merge found it at its start.
struct MergeTarget {
    std::string definition;
    DefinitionSummary design;  // title, item count, separator
    int cushion_length = 0;
};

void refuse_unreadable(const std::string& path) {
    show_error(msg::job_failed, box_wait_key, path + sj(" は扱えません。"));
}

// The lower rows of the window, cleared before the next disk and before the job ends.
void clear_disk_rows() { blank_window_cells(3, 12, 76, ui().screen_lines - 3); }

// The prompt for disk k until a disk is in a ready drive that takes changes (it must: the part is renamed
// after its merge); false on ESC.
bool part_disk_set(char letter, int k) {
    const std::string root = std::string(1, letter) + ":\\";
    for (;;) {
        put_in_window(split_text_col, 11,
                      sj(" ドライブ ") + letter + sj(" に ") + std::to_string(k) +
                          sj(" 番目のディスクをセットしてください。Hit Any key "));
        if (prompt_key(72, 11) == key::esc) return false;
        const int state = drive_state(root);
        if (state == 224) {
            show_error(msg::write_protected, box_notice, std::string(1, letter));
            continue;
        }
        if (state == 0) return true;
    }
}

// The part's title, item count and separator; false after message 3 (no such file) or 8.
bool read_part_design(const SplitPart& part, DefinitionSummary& design) {
    if (!file_exists(part.definition)) {
        show_error(msg::file_not_found, box_notice, part.definition);
        return false;
    }
    if (!read_definition_summary(part.definition, design)) {
        refuse_unreadable(part.definition);
        return false;
    }
    return true;
}

// The structure question for a part of another title or item count: true for Y or y.
bool merge_anyway(const SplitPart& part, const MergeTarget& target) {
    put_in_window(split_text_col, 13,
                  sj(" ファイル ") + part.definition + sj(" と ") + target.definition + sj(" の構造が異なります。"));
    put_in_window(split_text_col, 15, sj(" 強制統合 ? (y/n) "));
    const std::uint8_t c = prompt_key(24, 15);
    return c == 'Y' || c == 'y';
}

void report_check(const PartCheck& c, const SplitPart& part) {
    switch (c.verdict) {
        case part_check::target_unusable: refuse_unreadable(c.file); break;
        case part_check::merge_pending:
        case part_check::data_missing:
        case part_check::pointers_missing: show_error(msg::file_not_found, box_notice, c.file); break;
        case part_check::target_torn:
        case part_check::pointers_torn: show_error(msg::pointer_mismatch, box_wait_key, c.file); break;
        case part_check::no_room: show_error(msg::low_disk_space, box_notice, c.file); break;
        case part_check::too_large: show_error(msg::no_room_for_data, box_wait_key, c.file); break;
        default: (void)part; break;
    }
}

void report_merge(const MergeOutcome& o, const SplitPart& part, const MergeTarget& target) {
    switch (o.result) {
        case merge_result::read_failed: show_error(msg::read_error, box_wait_key, std::to_string(o.io_code)); break;
        case merge_result::write_failed: show_error(msg::disk_full, box_wait_key, ""); break;
        case merge_result::bad_pointer: show_error(msg::pointer_mismatch, box_wait_key, part.definition); break;
        case merge_result::too_large:
            show_error(msg::no_room_for_data, box_wait_key, drive_letter_of(expand_path(target.definition)));
            break;
        case merge_result::rename_failed: show_error(msg::write_failed, box_left_open, o.file); break;
        default: break;
    }
}

// The part under both sets' locks: the target's design as at the start, the part as compared, its files
// checked, then merged. false when the job ends here (its message shown).
bool merge_locked(const SplitPart& part, const MergeTarget& target, const DefinitionSummary& seen, bool& seen_again) {
    seen_again = true;
    JobLock target_lock, part_lock;
    if (!lock_data_set(target.definition, LockKind::exclusive, target_lock)) return false;
    if (!lock_data_set(part.definition, LockKind::exclusive, part_lock)) return false;
    DefinitionSummary now;
    if (!read_definition_summary(target.definition, now) || now.item_count != target.design.item_count ||
        now.separator != target.design.separator) {
        refuse_unreadable(target.definition);  // changed since the merge began
        return false;
    }
    if (report_unsettled(settle_data_set(part.definition), part.definition)) return false;
    if (!read_part_design(part, now)) return false;
    if (!(now == seen)) {  // another disk was put in meanwhile: it is checked anew
        seen_again = false;
        return true;
    }
    const PartCheck check = check_part_files(part, target.definition);
    if (check.verdict != part_check::ready) {
        report_check(check, part);
        return false;
    }
    put_in_window(split_text_col, 13, sj(" 作業中") + std::string(63, ' '));
    TallyProgress progress;
    start_pass(progress);
    const RecordShape shape{target.design.item_count, target.design.separator, target.cushion_length};
    const MergeOutcome o = merge_part(part, target.definition, shape, [&](std::int32_t) {
        return poll_due(progress) && poll_for_escape(progress, split_text_col, 13, "");
    });
    report_merge(o, part, target);
    return o.result == merge_result::done;
}

// One chosen part, from its comparison to its merge. false when the job ends.
bool merge_chosen(const std::string& chosen, const MergeTarget& target) {
    const SplitPart part = split_part_of(chosen);
    DefinitionSummary agreed;
    bool asked = false;
    for (;;) {
        DefinitionSummary seen;
        if (!read_part_design(part, seen)) return false;
        // Fields under another separator would fall under the wrong items.
        if (seen.separator != target.design.separator) {
            refuse_unreadable(part.definition);
            return false;
        }
        const bool same = seen.title == target.design.title && seen.item_count == target.design.item_count;
        if (!same && !(asked && seen == agreed)) {
            if (!merge_anyway(part, target)) return false;
            agreed = seen;
            asked = true;
        }
        bool seen_again = true;
        const bool merged = merge_locked(part, target, seen, seen_again);
        if (seen_again) return merged;
    }
}

void merge_disks(char letter, const MergeTarget& target) {
    const std::string root = std::string(1, letter) + ":\\";
    for (int k = 1;; ++k) {
        if (!part_disk_set(letter, k)) break;
        put_in_window(split_text_col, 11, sj(" 分担ファイルを選択してください") + std::string(42, ' '));
        std::string chosen;
        select_file(12, 2, root + "*.EDF", chosen);
        // Its own definition, through any letter, would merge the target into itself.
        if (chosen.empty() || same_host_file(chosen, target.definition)) break;
        if (!merge_chosen(chosen, target)) break;
        put_in_window(split_text_col, 13, sj(" 作業終了しました。"));
        put_in_window(split_text_col, 15, sj(" 続けますか。  [ESC]:終了 "));
        if (prompt_key(32, 15) == key::esc) break;
        clear_disk_rows();
    }
    clear_disk_rows();
}

}  // namespace

void run_merge() {
    ui().help_page = 32;
    {
        const DataSetHold hold = hold_data_set(SetAccess::read);
        if (!hold) return;
    }
    MergeTarget target;
    target.definition = program().current_target;
    target.design.title = program().target_title;
    target.design.item_count = store().definition.item_count;
    target.design.separator = program().env.separator;
    target.cushion_length = program().env.cushion_length;
    // A merge whose part's files still wait for their disk comes first.
    MergeNote pending;
    if (read_merge_note(merge_note_path(target.definition), pending) == MergeNoteState::committed) {
        show_error(msg::file_not_found, box_notice, pending.part_pointers);
        return;
    }
    open_split_window();
    put_in_window(split_text_col, 9, sj("手分けデータを ") + store().definition.data_file_path + sj(" に統合します。"));
    put_in_window(split_text_col, 11, sj(" 手分けデータのフロッピードライブは ? (A～") + last_drive_letter() + ") ");
    const char target_drive = target.definition[0];
    char letter = 0;
    const auto refuse_target_drive = [&](char c) {
        if (c != target_drive) return false;
        char mode = box_notice;
        message_box(sj("現対象ファイル(統合先)のドライブは不適当です。"), mode);
        return true;
    };
    if (ask_drive_letter(51, 11, refuse_target_drive, letter)) merge_disks(letter, target);
    close_split_window();
}

}  // namespace talyx
