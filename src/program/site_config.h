#pragma once
// The site configuration file (colours, line modes, input front end, printer codes, child programs) and
// the input front end check.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace talyx {

struct SiteConfig {
    std::array<int, 4> line{25, 25, 25, 25};  // LINE0-LINE3
    std::string fep_name;
    std::string printer = "PCPR80B";
    int printer_width = 96;
    std::array<std::string, 10> pcode;  // PCODE0-PCODE9
    std::string child_marker = "CHILDMENU%";
    using Children = std::vector<std::pair<std::string, std::string>>;
    Children children;      // label, command line (at most 15)
    bool csv_utf8 = false;  // CSVCODE=UTF8: the CSV export writes UTF-8 with its byte-order mark
};
void reset_site_config();  // defaults

bool read_site_config();
// The child-program list read afresh from the site configuration file (empty without one); nothing else
// of the settings changes.
void read_child_programs();
// The child-program list of a configuration's contents, as read_site_config_text reads it.
void read_child_list_text(std::string_view contents, SiteConfig::Children& children);
// The reading of a configuration's contents and of one of its lines (read_site_config uses them).
void read_site_config_text(std::string_view contents);
void apply_site_config_line(std::string_view raw);
// A PCODE value: "#hh" bytes and "text" groups (blanks between groups allowed), at most 16 bytes;
// false for anything else.
bool parse_printer_code(std::string_view value, std::string& code);
void check_input_front_end();
}  // namespace talyx
