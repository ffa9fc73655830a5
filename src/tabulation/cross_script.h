#pragma once
// The cross tabulation's settings script: the cross sets the entry screen writes into the work file,
// one value per line: per entry the item number, the method and, for methods 4 and 5, the step/base
// text or the empty-value rule; "/NEXT" after a summary entry and between sets; "/END" last.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace talyx {

namespace cross_method {
inline constexpr int decompose = 1, rank = 2, as_is = 3, classes = 4, summary = 5;
}
inline constexpr int cross_max_entries = 19;  // per set; the 20th is refused
inline const std::string script_next = "/NEXT";
inline const std::string script_end = "/END";

// The work file's date and time once the entry screen has written the script: a script whose stamp
// differs when the tables are built was changed by someone else.
struct ScriptStamp {
    std::uint16_t date = 0, time = 0;
};

struct CrossEntry {
    int item = 0;
    int method = 0;
    std::string parameter;      // method 4: the step/base text as typed; method 5: "1" or "2"
    double step = 0, base = 0;  // method 4, read from parameter
    int rule = 1;               // method 5: 1 an empty value is invalid, 2 it counts as 0
};

struct CrossSet {
    std::vector<CrossEntry> entries;  // axes first; a last entry of method 5 is the summary item
    bool has_summary = false;
};
int axis_count(const CrossSet& set);

// Reads a step/base text: the step before the first "/" (or the whole text), the base after it (0 when
// missing or no number). False when the step is no number or 0.
bool read_step_base(std::string_view text, double& step, double& base);

// Reads a whole script. False (a script this program did not write) for an item number outside 1 to
// item_count, a method outside 1-5, a summary entry that is not the last of its set, a 20th entry, a
// missing or unreadable parameter line, and the end of the lines before "/END". Sets without axes (none
// or only a summary entry) are left out.
bool parse_cross_script(const std::vector<std::string>& lines, int item_count, std::vector<CrossSet>& sets);

}  // namespace talyx
