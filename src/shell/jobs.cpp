#include "shell/jobs.h"

#include "design/design_change.h"
#include "design/new_design.h"
#include "entry/data_entry.h"
#include "entry/printing.h"
#include "maintenance/maintenance_menu.h"
#include "maintenance/options_menu.h"
#include "program/dos_command.h"
#include "program/environment.h"
#include "program/messages.h"
#include "program/program_state.h"
#include "shell/main_menu.h"
#include "splitentry/split_menu.h"
#include "tabulation/cross_job.h"
#include "tabulation/simple_screen.h"
#include "text/sjis.h"
#include "ui/message_box.h"

namespace talyx {

void run_not_available() {
    char mode = 'W';
    message_box(sj("この機能はまだありません"), mode);
}

// After a command the main screen is drawn again as at start-up; a command that could not be found or
// run is told then, for a second.
void run_dos_job() {
    const DosCommandOutcome outcome = run_dos_command();
    if (outcome == DosCommandOutcome::not_run) return;
    draw_banner(0);
    show_main_menu(program().menu_choice, false);
    if (outcome == DosCommandOutcome::cannot_run)
        show_error(msg::job_failed, box_notice, sj("コマンドがみつからないか、実行できません。"));
}

namespace {

void run_nothing() {}

// By menu choice; the comments name each job as docs/SHELL.md does (job_<name>: its entry until it is
// built, then run_<name>).
constexpr MenuJob menu_jobs[] = {
    {run_nothing, false},               // 0
    {run_data_entry, true},             // 1  job_data_entry
    {run_printing, true},               // 2  job_printing
    {run_maintenance_menu, true},       // 3  job_maintenance
    {run_new_design, false},            // 4  job_new_design
    {run_design_change, true},          // 5  job_design_change
    {run_select_target, false},         // 6  job_select_target
    {run_split_entry, true},            // 7  job_split_entry
    {run_environment_settings, false},  // 8  job_environment
    {run_simple_tabulation, true},      // 9  (S) job_simple_tabulation
    {run_cross_tabulation, true},       // 10 (C) job_cross_tabulation
    {run_options, false},               // 11 (O) job_options
    {run_dos_job, false},               // 12 (D) job_dos_command
    {show_usage, false},                // 13 (E) job_usage
};

}  // namespace

const MenuJob& menu_job(int choice) {
    if (choice < 1 || choice > 13) return menu_jobs[0];
    return menu_jobs[choice];
}

}  // namespace talyx
