#pragma once
// Shift-JIS-safe operations on byte strings (positions 1-based), number conversions with the program's
// error conventions, path and drive checks, and the command-line item splitter.
#include <cstdint>
#include <string>
#include <string_view>

namespace talyx {

inline constexpr std::int32_t number_sentinel = -2147483647 - 1;

int char_kind(std::string_view text, int i);     // -1 outside, 0 single, 1 lead, 2 second byte
std::string trim_text(std::string_view text, bool right_only);
std::uint8_t last_char(std::string_view text);
int find_text(std::string_view pattern, std::string_view text, int start);
int find_last(std::string_view pattern, std::string_view text);
std::string repeat_char(int count, char byte);
// At most max bytes of text, one less when the cut would split a double-width character.
std::string cut_text(std::string_view text, std::size_t max);
std::string change_case(std::string_view text, bool to_lower);
std::string overlay_text(std::string_view text, int position, std::string_view part);
std::int32_t hex_value(std::string_view text);
std::int32_t int_value(std::string_view text, int mode);
double real_value(std::string_view text, int mode);
// The reading behind real_value with its success flag: leading blanks skipped, then the whole rest
// must be a decimal number ([sign] digits [. digits] [E [sign] digits]); value 0 when it is not.
bool parse_real(std::string_view text, double& value);
std::string int_text(std::int32_t value, int width);
std::string real_text(double value);
double power(double x, double y);
std::string expand_path(std::string_view path);
bool file_exists(std::string_view path);
bool dir_exists(std::string_view path);
int drive_count();
int drive_state(std::string_view path);
int param_count();
std::string param_item(int n);
void set_command_line(int argc, char** argv);   // the host's arguments, converted to Shift-JIS
void console_write(std::string_view text);
void console_locate(int col, int row);

}  // namespace talyx
