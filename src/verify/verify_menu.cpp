#include "verify/verify_menu.h"

#include "datastore/item_tables.h"
#include "datastore/store_state.h"
#include "dos/path_utils.h"
#include "machine/memory_budget.h"
#include "program/file_set_note.h"
#include "program/job_locks.h"
#include "program/messages.h"
#include "program/program_state.h"
#include "text/sjis.h"
#include "ui/keys.h"
#include "ui/list_block.h"
#include "ui/menu.h"
#include "ui/screen.h"
#include "ui/ui_state.h"
#include "verify/verified_set.h"
#include "verify/verify_form.h"
#include "verify/verify_job.h"
#include "verify/verify_report.h"
#include "verify/verify_setup.h"
#include "verify/verify_tally.h"

namespace talyx {

namespace {

constexpr int menu_left = 12, menu_top = 7, menu_width = 36, status_row = 12;

ListBlock verify_items() {
    return {"", sj("1) 2回目入力と照合"), sj("2) 照合結果の出力"), sj("3) 照合済みデータの作成"), ""};
}

std::string count_text(std::int64_t n) { return std::to_string(n) + sj(" 件"); }

std::string status_text(const VerifyTally& t) {
    return sj("照合済 ") + count_text(t.done()) + sj("  未照合 ") + count_text(t.unverified) + sj("  未解決 ") +
           count_text(t.to_settle());
}

// The status row's counts, under shared locks of A and B (given up again at once).
bool count_status(const VerifyJob& job, VerifyTally& tally) {
    VerifyPair pair;
    if (!open_pair(job.settings, LockKind::shared, pair)) return false;
    PassIndex index;
    PassFailure failure;
    PassEnd end = build_indexes(pair, job.settings, index, failure);
    if (end == PassEnd::done) end = tally_pass(job, pair, index, tally, {}, nullptr, failure);
    release_indexes(index);
    if (end == PassEnd::done) return true;
    report_pass_failure(pair, failure);
    // The record that could not be read stays named where the counts would stand.
    if (failure.id > 0)
        put_text(menu_left, status_row,
                 (failure.set == 2 ? pair.second_path : pair.first_path) + " ID " + std::to_string(failure.id));
    return false;
}

// A verified data set whose replacement a kill cut short is finished where it is next looked for: the ones
// the journal names and the default name's.
void settle_verified_sets(const VerifyJob& job) {
    std::vector<std::string> sets = job.verified_sets;
    sets.push_back(name_beside(job.first_set, 'V', ".EDF"));
    for (const std::string& v : sets) (void)settle_data_set(v);  // one that stays unsettled is told where it is used
}

void draw_sets(const VerifyJob& job) {
    put_text(4, 3, sj("1回目 : ") + job.first_set + "  " + program().target_title);
    put_text(4, 4, sj("2回目 : ") + job.settings.second_set);
}

}  // namespace

void run_verification(void (*between_jobs)()) {
    VerifyJob job;
    job.first_set = program().current_target;
    job.journal_path = journal_path_of(job.first_set);
    if (!file_exists(job.journal_path) && !run_verify_setup(job)) return;
    const std::int64_t arena = heap_mark();
    bool settled = false;
    int first = 1, current = 1;
    for (;;) {
        between_jobs();
        ui().help_page = verify_help::menu;
        if (!load_journal(job)) return;
        if (!settled) settle_verified_sets(job);
        settled = true;
        draw_sets(job);
        VerifyTally tally;
        if (count_status(job, tally)) put_text(menu_left, status_row, status_text(tally));
        ui().help_page = verify_help::menu;
        std::string result;
        menu(menu_left, menu_top, menu_width, 3, verify_items(), 1, sj(" 照合 "), "", first, current,
             exit_keys({}, mark_no_save), result);
        if (result_key_is(result, kt_escape)) break;
        if (current == 1) run_verify_form(job);
        if (current == 2) run_verify_report(job);
        if (current == 3) run_verified_set(job);
        release_journal(job);
        release_work_file_lock();  // held from a job's work-file check to its return here
        heap_release(arena);
    }
    release_journal(job);
    heap_release(arena);
}

}  // namespace talyx
