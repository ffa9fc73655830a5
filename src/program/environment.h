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
// The program's own settings to environment_path().
void write_environment();
// The six lines of settings with target as the current target, to path (TALYX.DEF beside the program, or
// one made for another place: a split-entry disk). The separator CR is written as CR CR LF. false after
// message 15 (less than 256 bytes free on path's drive; nothing written) or message 7 naming path (a write
// failed; an old file there is left as it was).
[[nodiscard]] bool write_environment_file(const std::string& path, const Environment& settings,
                                          const std::string& target);
void read_target_title();
void run_select_target();
void run_environment_settings();

}  // namespace talyx
