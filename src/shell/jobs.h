#pragma once
// The main menu's dispatch table: one job entry per menu choice.

namespace talyx {

// Runs the job of a main-menu choice (1-13); 0 and 14 run nothing.
void run_job(int choice);
// True for the choices whose jobs work on the current target (1, 2, 3, 5, 7, 9, 10).
bool job_needs_target(int choice);

// Job entries. Each runs its job to its end and returns to the main menu.
void job_data_entry();         // 1
void job_printing();           // 2
void job_maintenance();        // 3
void job_new_design();         // 4
void job_design_change();      // 5
void job_select_target();      // 6
void job_split_entry();        // 7
void job_environment();        // 8
void job_simple_tabulation();  // 9  (S)
void job_cross_tabulation();   // 10 (C)
void job_options();            // 11 (O)
void job_dos_command();        // 12 (D)
void job_usage();              // 13 (E)
// The logo animation of the main screen (CTRL+D on the main menu).
void job_logo();

// The notice of a job that is not there yet.
void job_not_available();

}  // namespace talyx
