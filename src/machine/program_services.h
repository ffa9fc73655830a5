#pragma once
// Services of the system for the program as a whole: running a command, environment variables, ending.
#include <string>
#include <string_view>

namespace talyx {

// Runs a program with its parameters, the console handed back to the host and taken again afterwards,
// in the host directory of the current drive's current directory. Returns the command's exit status.
// An empty program, or the one COMSPEC names, is the command interpreter: "/C line" runs the line, no
// parameters start it interactively. wait_key: the host waits for a key after the command (Host::run_child).
int run_program(const std::string& program, const std::string& parameters, bool wait_key = false);
// Runs a program with one DOS file path as its only parameter, passed as one word: the host path the
// DOS path maps to, quoted for the interpreter as the program's own path is (blanks, quotes and any
// other byte reach the program as they stand). 127 when the file's path maps to no host path.
int run_program_on_file(const std::string& program, const std::string& dos_file, bool wait_key = false);
// The host's command interpreter (UTF-8): COMSPEC when set, else the user's SHELL, else /bin/sh.
std::string command_interpreter();
// True when the command interpreter can be run: a path to an executable file, or a name found on PATH.
bool interpreter_found();
// True when a program is named by a DOS path (a drive letter and a colon, or a ""): it runs from the
// host file the path maps to; any other name is looked up on the host's PATH.
bool is_dos_program_path(std::string_view program);

// Environment variables of the host, as Shift-JIS.
std::string dos_getenv(std::string_view name);

// Ends the program: hands the console back and exits with code.
[[noreturn]] void program_exit(int code);
// An unguarded file error or a failed heap allocation: ends at once with the console restored and a
// message naming the error number, which is also the exit code.
[[noreturn]] void fatal_error(int code);

}  // namespace talyx
