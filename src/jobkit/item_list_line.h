#pragma once
// The list line of an item, as every screen that lists items shows it (design, entry, printing,
// tabulation, the CSV jobs).
#include <string>
#include <string_view>

namespace talyx {

inline constexpr char middle_dot = '\xA5';  // "･", the half-width middle dot

// The number right-aligned in 4 columns, "] ", the name padded with "･" to name_width bytes, one blank. A
// name longer than name_width is not cut (callers cut at their window).
std::string item_list_line(int item, std::string_view name, int name_width);

}  // namespace talyx
