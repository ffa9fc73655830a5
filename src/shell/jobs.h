#pragma once
// The main menu's jobs: one table entry per menu choice, each the job's entry point (run_<job>) and
// whether it works on the current target.

namespace talyx {

struct MenuJob {
    void (*run)();
    bool needs_target;  // the target is checked before the job runs (check_target)
};

// The entry of a main-menu choice (1-13); 0, 14 and anything else give an entry that runs nothing.
const MenuJob& menu_job(int choice);

// Main-menu item D): the DOS command (program/dos_command.h), then the main screen drawn again.
void run_dos_job();

// The notice of a job that is not there yet.
void run_not_available();

}  // namespace talyx
