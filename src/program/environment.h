#pragma once
// The environment file (TALYX.DEF beside the program): the program's own working settings.
#include <cstdint>
#include <string>

namespace talyx {

struct Environment {
    std::string data_dir;  // full path ending in "\"
    std::int16_t cushion_length = 5;
    std::string work_file;
    int entry_background = 1;  // 0 off, 1 on
    std::uint8_t separator = ',';
};

std::string environment_path();  // program_dir + program_name + ".DEF"
void read_environment();
void write_environment();
void read_target_title();
void run_select_target();
void run_environment_settings();

}  // namespace talyx
