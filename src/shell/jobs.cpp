#include "shell/jobs.h"

#include "design/new_design.h"
#include "entry/data_entry.h"
#include "maintenance/maintenance_menu.h"
#include "program/dos_command.h"
#include "program/environment.h"
#include "program/messages.h"
#include "program/program_state.h"
#include "shell/main_menu.h"
#include "tabulation/cross_job.h"
#include "tabulation/simple_screen.h"
#include "text/sjis.h"
#include "ui/message_box.h"
#include "ui/screen.h"
#include "ui/ui_state.h"

namespace talyx {

void job_not_available() {
    char mode = 'W';
    message_box(sj("この機能はまだありません"), mode);
}

void job_data_entry() { data_entry(); }
void job_printing() { job_not_available(); }
void job_maintenance() { maintenance_menu(); }
void job_new_design() {
    if (ui().screen_lines != 25) {
        set_line_mode(25);
        draw_banner(1);
    }
    run_new_design();
}
void job_design_change() { job_not_available(); }
void job_select_target() { select_target(); }
void job_split_entry() { job_not_available(); }
void job_environment() { environment_screen(); }
void job_simple_tabulation() { run_simple_tabulation(); }
void job_cross_tabulation() { run_cross_tabulation(); }
void job_options() { job_not_available(); }
// After a command the main screen is drawn again as at start-up; a command that could not be found or
// run is told then, for a second.
void job_dos_command() {
    const DosCommandOutcome outcome = run_dos_command();
    if (outcome == DosCommandOutcome::not_run) return;
    draw_banner(0);
    show_main_menu(program().menu_choice, false);
    if (outcome == DosCommandOutcome::cannot_run)
        show_error(msg::job_failed, box_notice, sj("コマンドがみつからないか、実行できません。"));
}
void job_usage() { show_usage(); }
void job_logo() {}

bool job_needs_target(int choice) {
    switch (choice) {
        case 1:
        case 2:
        case 3:
        case 5:
        case 7:
        case 9:
        case 10: return true;
        default: return false;
    }
}

void run_job(int choice) {
    using Job = void (*)();
    static constexpr Job table[] = {nullptr,
                                    job_data_entry,
                                    job_printing,
                                    job_maintenance,
                                    job_new_design,
                                    job_design_change,
                                    job_select_target,
                                    job_split_entry,
                                    job_environment,
                                    job_simple_tabulation,
                                    job_cross_tabulation,
                                    job_options,
                                    job_dos_command,
                                    job_usage};
    if (choice >= 1 && choice <= 13) table[choice]();
}

}  // namespace talyx
