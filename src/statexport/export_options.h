#pragma once
// The command line of talyx-export:
//   talyx-export OUT [--data PATH.EDF] [--ids FIRST-LAST] [--items LIST] [--multi LIST] [--names FILE]
//                [--bom] [--plan]
// OUT's extension picks the format; lists look like "1-5,8". Arguments are UTF-8 as the host gives them.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace talyx {

enum class StatFormat { sav, zsav, dta, xpt, csv };

// A list of numbers as typed: ranges of one or more, each first <= last.
struct NumberRange {
    std::int32_t first = 0;
    std::int32_t last = 0;
};

struct ExportOptions {
    std::string out;  // host path
    StatFormat format = StatFormat::sav;
    std::string data;  // host path of the .EDF; empty: TALYX.DEF's current target
    bool has_ids = false;
    NumberRange ids;
    bool has_items = false;
    std::vector<NumberRange> items;
    std::vector<NumberRange> multi;
    std::string names_file;  // host path; empty: none
    bool bom = false;
    bool plan = false;
    bool help = false;
};

// The format an output path's extension names (any letter case); false for any other extension.
[[nodiscard]] bool format_of_path(std::string_view path, StatFormat& format);
// "1-5,8": ranges separated by ","; false for anything else (an empty list, a range whose end comes
// first, a number that is no 32-bit positive number).
[[nodiscard]] bool parse_number_list(std::string_view text, std::vector<NumberRange>& list);
// The options, or false with the reason (the program shows it with the usage and ends with status 1).
[[nodiscard]] bool parse_export_options(const std::vector<std::string>& args, ExportOptions& options,
                                        std::string& error);
// The usage lines (UTF-8, each ended by "\n").
const char* export_usage();

}  // namespace talyx
