#pragma once
// Number conversions with the program's error conventions: mode 0 gives 0 for a text that is no number,
// mode 1 the sentinel.
#include <cstdint>
#include <string>
#include <string_view>

namespace talyx {

inline constexpr std::int32_t number_sentinel = -2147483647 - 1;

std::int32_t hex_value(std::string_view text);
std::int32_t int_value(std::string_view text, int mode);
double real_value(std::string_view text, int mode);
// The reading behind real_value with its success flag: leading blanks skipped, then the whole rest
// must be a decimal number ([sign] digits [. digits] [E [sign] digits]); value 0 when it is not.
bool parse_real(std::string_view text, double& value);
std::string int_text(std::int32_t value, int width);
std::string real_text(double value);
double power(double x, double y);

}  // namespace talyx
