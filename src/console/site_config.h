#pragma once
// The site configuration file, console start-up and end, the input front end check, where the program
// finds its own files, and printer output of Shift-JIS text.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace talyx {

inline std::string program_name = "TALYX";
inline std::string program_dir;       // ends in "\"
inline std::string home_dir;          // ends in "\"
inline std::string program_extension = ".EXE";

struct SiteConfig {
    std::array<int, 4> line{25, 25, 25, 25};         // LINE0-LINE3
    std::string fep_name;
    std::string printer = "PCPR80B";
    int printer_width = 96;
    std::array<std::string, 10> pcode;               // PCODE0-PCODE9
    std::string child_marker = "CHILDMENU%";
    std::vector<std::pair<std::string, std::string>> children;  // label, command line (at most 15)
};
inline SiteConfig site;
void reset_site_config();             // defaults

// Console state captured at start-up.
inline std::uint8_t startup_attr = 0xE1;
inline int startup_line_mode = 25;

void capture_console_state(std::string_view built_in_name);
void start_console();
[[noreturn]] void end_console(int how);
// Everything end_console does before the program ends (the exit mode's clearing, attributes, keys).
void hand_back_console(int how);
bool read_site_config();
// The reading of a configuration's contents and of one of its lines (read_site_config uses them).
void read_site_config_text(std::string_view contents);
void apply_site_config_line(std::string_view raw);
// A PCODE value: "#hh" bytes and "text" groups (blanks between groups allowed), at most 16 bytes;
// false for anything else.
bool parse_printer_code(std::string_view value, std::string& code);
void check_input_front_end();
void locate_program(std::string& home, std::string& dir, std::string& name, std::string& extension);
void send_to_printer(std::string_view bytes);
void print_text(std::string_view text);

}  // namespace talyx
