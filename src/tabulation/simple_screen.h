#pragma once
// The simple tabulation job (main-menu item S): method, ID range, output, items, start, tally.
#include <string_view>
#include <vector>

namespace talyx {

void run_simple_tabulation();

// The class step as typed: "step/base", or a step alone (base 0). False when the step is no number,
// 0 or negative; a base that is missing or no number is 0.
[[nodiscard]] bool read_class_step(std::string_view typed, double& step, double& base);

// The item selection list (help page 45, key guide kind 11): marks per item (index 1 .. N). False on
// ESC. Shown in a window over rows 8 .. screen_lines - 3, one item per row.
[[nodiscard]] bool select_items(std::vector<char>& marks);
// The numbers of the marked items from column 16 of row 13, wrapping beyond column 68 and ending with
// " & more" on the last rows.
void show_selection_summary(const std::vector<char>& marks);

}  // namespace talyx
