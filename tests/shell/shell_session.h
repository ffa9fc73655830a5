#pragma once
// An in-process session for the shell's screens: a fresh machine on the headless host with the
// program's function-key strings, a blank 25-line screen in the default colours and the program's
// own files in A:\PROG\.
#include "console/keys.h"
#include "console/screen.h"
#include "console/site_config.h"
#include "support/session.h"

namespace talyx::test {

inline void start_shell_session() {
    start_session();
    program_function_keys();
    reset_screen_state();
    set_default_colours(0xE1);
    screen_lines = 25;
    message_row = 23;
    screen_rect(1, 1, 80, 25, 5, 32);
    screen_rect(1, 1, 80, 25, 6, 0xE1);
    program_dir = "A:\\PROG\\";
    program_name = "TALYX";
    help_page = 0;
}

}  // namespace talyx::test
