/*
 * Reads the settings script back into cross sets. parse_cross_script goes through the lines once,
 * gathers entries in one open set and moves it to the result at a marker line; the first line that
 * does not fit ends the reading with false, and sets may then hold the earlier ones.
 */
#include "tabulation/cross_script.h"

#include "jobkit/tab_number.h"
#include "text/number_text.h"

namespace talyx {

int axis_count(const CrossSet& set) { return static_cast<int>(set.entries.size()) - (set.has_summary ? 1 : 0); }

// "60/5" gives step 60 and base 5. A missing or unreadable base counts as 0, but an unreadable or
// zero step fails.
bool read_step_base(std::string_view text, double& step, double& base) {
    std::size_t slash = text.find('/');
    base = 0;
    if (slash != std::string_view::npos && !tab_number(text.substr(slash + 1), base)) base = 0;
    return tab_number(text.substr(0, slash), step) && step != 0;
}

namespace {

// A whole number line: leading blanks allowed, nothing after the digits.
bool read_whole(const std::string& line, int low, int high, int& value) {
    std::int32_t v = int_value(line, 1);
    if (v == number_sentinel || v < low || v > high) return false;
    value = v;
    return true;
}

}  // namespace

bool parse_cross_script(const std::vector<std::string>& lines, int item_count, std::vector<CrossSet>& sets) {
    sets.clear();
    CrossSet set;
    std::size_t at = 0;
    auto next = [&](std::string& line) {
        if (at >= lines.size()) return false;
        line = lines[at++];
        return true;
    };
    std::string line;
    while (true) {
        if (!next(line)) return false;  // the end before "/END"
        if (line == script_next || line == script_end) {
            // A set without an axis, empty or with a summary alone, is left out without an error.
            if (axis_count(set) > 0) sets.push_back(std::move(set));
            set = CrossSet{};
            if (line == script_end) return true;
            continue;
        }
        // After a summary only a marker line may follow, which keeps the summary last and the axes
        // at the front, as axis_count and its users expect.
        if (set.has_summary || static_cast<int>(set.entries.size()) >= cross_max_entries) return false;
        CrossEntry e;
        std::string method;
        if (!read_whole(line, 1, item_count, e.item) || !next(method) || !read_whole(method, 1, 5, e.method))
            return false;
        if (e.method == cross_method::classes) {
            if (!next(e.parameter) || !read_step_base(e.parameter, e.step, e.base)) return false;
        } else if (e.method == cross_method::summary) {
            if (!next(e.parameter) || !read_whole(e.parameter, 1, 2, e.rule)) return false;
            set.has_summary = true;
        }
        set.entries.push_back(std::move(e));
    }
}

}  // namespace talyx
