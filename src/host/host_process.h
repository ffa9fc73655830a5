#pragma once
// Child processes of the host: programs run with an argument vector (no shell in between unless the
// command interpreter itself is the program), and a command fed through a pipe.
#include <cstdint>
#include <string>
#include <vector>

namespace talyx {

// How a child's standard input and output are connected.
enum class ChildIo {
    inherit,  // the program's own (the terminal host hands the terminal over first)
    quiet,    // /dev/null for input, output and errors
    no_input  // /dev/null for input; output and errors inherited
};

// Runs argv[0] (searched on PATH) with the arguments in the directory dir (empty: ours) and waits for it.
// Returns its exit status, 128 + the signal number when a signal ended it, 127 when it could not be
// started (the directory included).
int run_argv(const std::vector<std::string>& argv, ChildIo io, const std::string& dir = "");

// run_argv for a child that shares our terminal: while it runs, SIGINT and SIGQUIT (CTRL+C and
// CTRL+backslash typed in that terminal) reach it with their usual effect, while this process only notes them (a
// handler, not SIG_IGN, so the child starts with the default action).
int run_argv_at_terminal(const std::vector<std::string>& argv, ChildIo io, const std::string& dir = "");

// The argument vector that runs a command line through the command interpreter (command_interpreter,
// machine/program_services.h); "-c" and the command line follow unless the line is empty (then the
// interpreter runs interactively).
std::vector<std::string> interpreter_argv(const std::string& command_line);

// A command that reads what we write to its standard input (its output and errors go to /dev/null).
struct ChildPipe {
    int pid = -1;
    int fd = -1;
};
bool start_pipe(const std::vector<std::string>& argv, ChildPipe& child);
bool write_pipe(ChildPipe& child, const std::string& bytes);  // false when the command went away
int finish_pipe(ChildPipe& child);                            // closes its input and waits

// Passes a new input mode of the front end to TALYX_FEP_COMMAND when it is set: the command is split into
// words at blanks (no shell sees it) and gets the mode word as four hexadecimal digits.
void run_front_end_command(std::uint16_t ax);

}  // namespace talyx
