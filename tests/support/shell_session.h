#pragma once
// An in-process session for the shell's screens: a fresh machine on the headless host with the
// program's function-key strings, a blank 25-line screen in the default colours and the program's
// own files in A:\PROG\.
#include "program/program_state.h"
#include "support/session.h"

namespace talyx::test {

inline void start_shell_session() {
    start_screen_session();
    program().program_dir = "A:\\PROG\\";
    program().program_name = "TALYX";
}

}  // namespace talyx::test
