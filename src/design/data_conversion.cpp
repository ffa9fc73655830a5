#include "design/data_conversion.h"

#include <algorithm>
#include <vector>

#include "datastore/definition.h"
#include "datastore/store_state.h"
#include "design/record_conversion.h"
#include "dos/dos_files.h"
#include "jobkit/data_set_rewrite.h"
#include "jobkit/job_window.h"
#include "jobkit/read_status.h"
#include "jobkit/tally_progress.h"
#include "program/file_set_note.h"
#include "program/file_utils.h"
#include "program/job_locks.h"
#include "program/messages.h"
#include "program/program_state.h"
#include "text/sjis.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace talyx {

namespace {

constexpr int text_col = 10;
constexpr int question_row = 11, status_row = 13, notice_row = 15, end_row = 17;

bool is_yes(std::uint8_t c) { return c == 'Y' || c == 'y'; }

// A question at column 10 of row, its key read just after it: the key, and where it was read.
std::uint8_t ask(int row, std::string_view question, int& answer_col) {
    put_text(text_col, row, question);
    answer_col = std::min(text_col + static_cast<int>(question.size()), 80);
    return prompt_key(answer_col, row);
}

ConversionEnd leave() {
    close_window();
    return ConversionEnd::leave;
}

// The window closed, then message 8 left open over the menu.
ConversionEnd failure(std::string_view detail = "") {
    close_window();
    show_error(msg::job_failed, box_left_open, detail);
    return ConversionEnd::failure;
}

// Two new items that take the same old item.
bool map_has_duplicates() {
    const Definition& d = store().definition;
    std::vector<bool> taken(32768, false);
    for (int i = 1; i <= d.item_count; ++i) {
        const auto m = static_cast<std::int16_t>(d.new_to_old[static_cast<std::size_t>(i)]);
        if (m <= 0) continue;
        if (taken[static_cast<std::size_t>(m)]) return true;
        taken[static_cast<std::size_t>(m)] = true;
    }
    return false;
}

void delete_work_files(const ConversionWorkFiles& work) {
    for (const std::string* f : {&work.definition, &work.pointers, &work.data}) ignore_status(dos_delete(*f));
}

// Between the build and the commit: room for the new files beside the target's, then the keep question.
// false to hold the commit (too little room, or ESC).
bool ask_before_commit(const ConversionRun& run, bool& no_room, bool& keep) {
    const ConversionWorkFiles& work = run.work;
    const std::int64_t new_bytes =
        static_cast<std::int64_t>(file_size(work.definition)) + file_size(work.pointers) + file_size(work.data);
    if (drive_free_bytes(run.target) < new_bytes + 3 * static_cast<std::int64_t>(cluster_size(run.target))) {
        show_error(msg::low_disk_space, box_notice, drive_letter_of(run.target));
        no_room = true;
        return false;
    }
    int answer_col = 0;
    const std::uint8_t k = ask(status_row, sj("変更終了しました。元のファイルを残しますか ? (y/n) "), answer_col);
    if (k == key::esc) return false;
    keep = is_yes(k);
    put_text(answer_col, status_row, keep ? "Y" : "N");
    put_text(text_col, notice_row, sj("ファイル転送中。") + std::string(49, ' '));
    if (!keep) put_text(26, notice_row, sj("元ファイル残しません"));
    return true;
}

// The build and the commit, and what their outcome shows.
ConversionEnd build_and_commit(const DesignChange& change, const ConversionWorkFiles& work) {
    const Definition& d = store().definition;
    ConversionRun run;
    run.plan.old_count = change.old_count;
    run.plan.old_separator = change.old_separator;
    run.plan.new_count = d.item_count;
    run.plan.new_separator = program().env.separator;
    run.plan.cushion_length = program().env.cushion_length;
    run.plan.map = d.new_to_old;
    run.target = program().current_target;
    run.work = work;
    TallyProgress progress;
    start_pass(progress);
    run.watch.poll = [&progress](std::int32_t) {
        return poll_due(progress) && poll_for_escape(progress, text_col, status_row, "");
    };
    run.watch.blanked = [] {  // once per conversion
        put_text(text_col, notice_row, sj("データ中に分離記号が含まれていたので、スペースに変換しました。"));
        wait_seconds(1);
    };
    bool no_room = false;
    run.before_commit = [&run, &no_room](bool& keep) { return ask_before_commit(run, no_room, keep); };
    const int rc = run_conversion(run);
    switch (rc) {
        case rewrite::done:
            put_text(text_col, end_row, sj("終了しました。"));
            wait_seconds(1);
            return leave();
        case rewrite::rolls_forward:  // the new set is in place: the set's note finishes what is left
            close_window();
            show_error(msg::write_failed, box_left_open, run.commit.waiting);
            return ConversionEnd::leave;
        case rewrite::held:  // ESC at the keep question keeps the work files
            if (no_room) delete_work_files(work);
            return failure();
        case conversion::blank_in_value: return failure("ID " + std::to_string(run.failed_id));
        default: break;
    }
    if (rc > 0) {  // a record that could not be read
        report_read_status(rc, sj("データが読み込めません。"));
        return leave();
    }
    return failure();  // the old set in place (after a failed commit the work files stay whole)
}

}  // namespace

ConversionEnd convert_design(const DesignChange& change) {
    const std::string target = program().current_target;
    const ConversionWorkFiles work = conversion_work_files();
    release_table(store().record_values);
    open_window(8, 10, 74, 22, "", "", 1);
    int answer_col = 0;
    if (!is_yes(ask(question_row, target + sj("(.EPS/.RSD) を更新します。 Ok ? (y/n) "), answer_col))) return leave();
    put_text(answer_col, question_row, "Y");
    put_text(text_col, status_row, sj("設定チェック中"));
    // The set is the job's alone from here to the end of the commit, and must still be the one the design
    // was read from.
    JobLock lock;
    if (!lock_data_set(target, LockKind::exclusive, lock)) return failure();
    if (report_unsettled(settle_data_set(target), target)) return failure();
    DefinitionSummary on_disk;
    if (!read_definition_summary(target, on_disk) || on_disk.item_count != change.old_count ||
        on_disk.separator != change.old_separator)
        return failure(target + sj(" は扱えません。"));
    const std::int64_t old_bytes = static_cast<std::int64_t>(file_size(change_extension(target, ".RSD"))) +
                                   file_size(change_extension(target, ".EPS")) + file_size(target);
    if (drive_free_bytes(work.definition) < old_bytes + 3 * static_cast<std::int64_t>(cluster_size(work.definition))) {
        show_error(msg::low_disk_space, box_notice, drive_letter_of(work.definition));
        return leave();
    }
    if (map_has_duplicates()) {
        int col = 0;
        if (!is_yes(ask(status_row, sj("対応データ項目の指定に重複があります。作業しますか ? (y/n) "), col)))
            return leave();
    }
    put_text(text_col, status_row, sj("作業中") + std::string(59, ' '));
    return build_and_commit(change, work);
}

}  // namespace talyx
