// The program's spine: start-up, the main loop (menu, job, reset) and the end.
#include "shell/program_main.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <string>

#include "datastore/item_tables.h"
#include "datastore/store_state.h"
#include "dos/dos_files.h"
#include "host/host_headless.h"
#include "machine/host_interface.h"
#include "machine/memory_budget.h"
#include "machine/program_services.h"
#include "program/console_start.h"
#include "program/environment.h"
#include "program/job_locks.h"
#include "program/messages.h"
#include "program/program_state.h"
#include "shell/command_line.h"
#include "shell/host_select.h"
#include "shell/jobs.h"
#include "shell/main_menu.h"
#include "text/command_items.h"
#include "ui/keys.h"
#include "ui/line_editor.h"
#include "ui/screen.h"
#include "ui/ui_state.h"
#include "verify/verify_menu.h"

namespace talyx {
namespace {

// The system's error number for a heap request that cannot be met.
constexpr int heap_overflow_error = 203;
// An error that no routine handles (an exception that escaped a job).
constexpr int unhandled_error = 255;

// A test run may arm the fault injector through TALYX_FAULT (docs/TESTING.md); a setting that cannot be
// read ends the run with the status of a key script that cannot be read.
constexpr int exit_bad_fault_setting = 125;

// TALYX_FAULT_COUNTS names a host file that receives, when the program ends by itself, how many file
// operations it made and how many calls of each kind the fault injector counted (docs/TESTING.md), so
// that a test can kill or fail each of them in turn.
void write_fault_counts() {
    const char* path = std::getenv("TALYX_FAULT_COUNTS");
    if (path == nullptr || *path == 0) return;
    std::FILE* out = std::fopen(path, "w");
    if (out == nullptr) return;
    std::fprintf(out, "ops %d write %d flush %d close %d rename %d sync %d read %d\n", file_op_count(),
                 fault_op_count(FaultOp::write), fault_op_count(FaultOp::flush), fault_op_count(FaultOp::close),
                 fault_op_count(FaultOp::rename), fault_op_count(FaultOp::sync), fault_op_count(FaultOp::read));
    std::fclose(out);
}

void arm_test_faults() {
    if (std::getenv("TALYX_FAULT_COUNTS") != nullptr) std::atexit(write_fault_counts);
    const char* setting = std::getenv("TALYX_FAULT");
    if (setting == nullptr || *setting == 0) return;
    std::string error;
    if (arm_faults(setting, error)) return;
    std::fprintf(stderr, "TALYX: TALYX_FAULT %s\n", error.c_str());
    program_exit(exit_bad_fault_setting);
}

[[noreturn]] void heap_overflow() { fatal_error(heap_overflow_error); }
[[noreturn]] void unhandled_failure() { fatal_error(unhandled_error); }

// Blanks the screen body between two jobs; a message box left open stays readable.
void blank_body() {
    const int last = ui().box_closed ? ui().screen_lines - 1 : ui().screen_lines - 5;
    blank_rows(2, last - 1);
}

}  // namespace

void install_fatal_handlers() {
    std::set_new_handler(heap_overflow);
    std::set_terminate(unhandled_failure);
}

void reset_between_jobs() {
    // The heap stands at the mark here, so the tables' nodes are gone: mark every slot empty.
    // The record values go too, so that no job meets a value charged to a heap that was returned.
    clear_table(store().item_names);
    clear_table(store().attribute_strings);
    clear_table(store().record_values);
    if (ui().screen_lines != program().site.line[0]) {
        set_line_mode(program().site.line[0]);
        draw_banner(1);
    }
    blank_body();
    set_input_mode(5);
    program().data_drive_free = 0;
}

void start_program(int argc, char** argv, bool name_from_file) {
    arm_test_faults();
    std::string refusal;
    const Host* chosen = select_host(refusal);
    if (chosen == nullptr) {  // before anything is drawn, the terminal untouched
        std::fprintf(stderr, "TALYX: %s\n", refusal.c_str());
        program_exit(exit_host_refused);
    }
    set_host(chosen);
    set_command_line(argc, argv);
    capture_console_state("TALYX");
    if (!name_from_file) locate_named_program("TALYX");
    read_command_line();
    host().take();
    start_console();
    // The break check is off: on this host CTRL+C reaches the program as the character 03h.
    draw_banner(0);
    install_fatal_handlers();
    read_environment();
}

int program_main(int argc, char** argv) {
    start_program(argc, argv, true);
    program().menu_choice = 1;
    show_main_menu(program().menu_choice, false);
    check_target();

    const std::int64_t job_arena = heap_mark();
    do {
        reset_between_jobs();
        show_main_menu(program().menu_choice, true);
        menu_job(program().menu_choice).run();
        release_work_file_lock();  // held from the job's work-file check to its return here
        heap_release(job_arena);
    } while (program().menu_choice != 0);
    end_console(program().exit_mode);
}

int verify_program_main(int argc, char** argv) {
    start_program(argc, argv, false);
    const std::int64_t job_arena = heap_mark();
    if (check_target()) {
        run_verification(reset_between_jobs);
    } else if (!ui().box_closed) {
        (void)wait_key();  // a message left open (no target) is read before the program ends
    }
    release_work_file_lock();
    heap_release(job_arena);
    end_console(program().exit_mode);
}

}  // namespace talyx
