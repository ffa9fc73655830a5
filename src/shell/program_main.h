#pragma once

namespace talyx {

// The whole program: start-up, main loop, end. Returns only through program_exit.
int program_main(int argc, char** argv);
// The start-up every program of the set shares (talyx, talyx-verify): the test faults armed, the host
// chosen, the command line read (the help text or its refusal end the program there), the console
// captured and taken over, the banner drawn, failed allocations made fatal and TALYX.DEF read. The
// program's name is the executable's file name, or TALYX whatever the file is called when name_from_file
// is false, so that a program beside talyx uses talyx's TALYX.DEF, TALYX.INI and TALYX.HLP.
void start_program(int argc, char** argv, bool name_from_file);
// talyx-verify: the same start-up, the target checked, then the verification menu instead of the main
// menu; the program ends as talyx ends when that menu is left. Returns only through program_exit.
int verify_program_main(int argc, char** argv);
// A failed heap allocation and an exception no routine handles end the program through fatal_error.
void install_fatal_handlers();
// What the main loop resets before it shows the menu again: the item tables, the line mode (LINE0,
// with the banner redrawn without its large title), the screen body, the input mode and the measured
// free space of the data drive.
void reset_between_jobs();

}  // namespace talyx
