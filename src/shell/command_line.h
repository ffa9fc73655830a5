#pragma once
// The program's command line: "/?" prints the help text, "/Bn" chooses the exit mode.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace talyx {

struct CommandLineVerdict {
    bool run = true;                  // false: print output and end with exit code 0
    std::vector<std::string> output;  // Shift-JIS lines for standard output
    bool sets_exit_mode = false;
    std::uint8_t exit_mode = 0;
};

// What a command line of item_count items whose first item is first_item asks for.
CommandLineVerdict interpret_command_line(int item_count, std::string_view first_item);
// Reads the command line (param_count, param_item), sets exit_mode, or writes the help text or the
// error line to standard output (as UTF-8) and ends the program with exit code 0.
void read_command_line();

}  // namespace talyx
