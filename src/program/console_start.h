#pragma once
// Console start-up and end: the console state captured at the start, the console taken over and handed
// back, and where the program finds its own files.
#include <cstdint>
#include <string>
#include <string_view>

namespace talyx {

// Remembers the console and finds the program's own files. The program's name is the executable's file
// name (a renamed copy has its own TALYX.DEF, .INI and .HLP), or built_in_name whatever the file is
// called when name_from_file is false (the programs installed beside talyx share talyx's files).
void capture_console_state(std::string_view built_in_name, bool name_from_file = true);
void start_console();
[[noreturn]] void end_console(int how);
// Everything end_console does before the program ends (the exit mode's clearing, attributes, keys).
void hand_back_console(int how);
// program_dir, the name (from the executable's file name unless name_from_file is false), the extension
// and home_dir.
void locate_program(std::string& home, std::string& dir, std::string& name, std::string& extension,
                    bool name_from_file = true);

}  // namespace talyx
