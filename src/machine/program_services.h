#pragma once
// Services of the system for the program as a whole: running a command, environment variables, ending.
#include <string>
#include <string_view>

namespace talyx {

// Runs a command line with the console handed back to the host and taken again afterwards.
// Returns the command's exit status. The command interpreter is COMSPEC, else the user's shell.
int run_program(const std::string& program, const std::string& parameters);

// Environment variables of the host, as Shift-JIS.
std::string dos_getenv(std::string_view name);

// Ends the program: hands the console back and exits with code.
[[noreturn]] void program_exit(int code);
// An unguarded file error or a failed heap allocation: ends at once with the console restored and a
// message naming the error number, which is also the exit code.
[[noreturn]] void fatal_error(int code);

}  // namespace talyx
