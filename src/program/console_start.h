#pragma once
// Console start-up and end: the console state captured at the start, the console taken over and handed
// back, and where the program finds its own files.
#include <cstdint>
#include <string>
#include <string_view>

namespace talyx {

void capture_console_state(std::string_view built_in_name);
void start_console();
[[noreturn]] void end_console(int how);
// Everything end_console does before the program ends (the exit mode's clearing, attributes, keys).
void hand_back_console(int how);
void locate_program(std::string& home, std::string& dir, std::string& name, std::string& extension);
// A program of the set beside talyx (talyx-export) that finds its files as talyx does: program_dir,
// home_dir and installed as locate_program gives them, the program's name name whatever its file name.
void locate_named_program(std::string_view name);

}  // namespace talyx
