#pragma once
// Main-menu items D) and E): the DOS command (the child programs of the site configuration and the
// command interpreter, run with the console handed to the host) and the usage screen.

namespace talyx {

enum class DosCommandOutcome {
    not_run,     // left with ESC, or the program was not found (told): the screen is the program's
    ran,         // the console was handed over and taken back: the main screen must be drawn again
    cannot_run,  // as ran, but the command could not be found or run (status 126 or 127)
};

// The DOS command menu and the run of the chosen command, up to the rebuilt backdrop and line mode.
DosCommandOutcome run_dos_command();
// The usage screen: a short text in the viewer, closed with ESC.
void show_usage();

}  // namespace talyx
