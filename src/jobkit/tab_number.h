#pragma once
// Numbers as the jobs read them (the tallies' values and steps, a record search's numbers): the
// program's decimal reading (leading blanks, then the whole rest a number), except that a magnitude
// beyond the 6-byte real's range (about 1.7 × 10^38) is no number, so sums and squares stay finite.
#include <string_view>

namespace talyx {

inline constexpr double largest_real = 1.7014118346046923e38;

[[nodiscard]] bool tab_number(std::string_view text, double& value);

}  // namespace talyx
