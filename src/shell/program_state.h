#pragma once
// Program-wide state of the shell that other subsystems read.
#include <cstdint>
#include <string>

namespace talyx {

inline std::string current_target;   // full path of the current data set's definition file, or empty
inline std::string target_title;     // its first line
inline int menu_choice = 1;          // main-menu item last chosen (1-14); 0 ends the program
inline std::uint8_t exit_mode = 0;   // how the console is left at the end
inline std::uint32_t data_drive_free = 0;  // free space of the data drive as measured by the record writer

}  // namespace talyx
