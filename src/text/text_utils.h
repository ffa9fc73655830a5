#pragma once
// Shift-JIS-safe operations on byte strings (positions 1-based).
#include <cstdint>
#include <string>
#include <string_view>

namespace talyx {

int char_kind(std::string_view text, int i);  // -1 outside, 0 single, 1 lead, 2 second byte
std::string trim_text(std::string_view text, bool right_only);
std::uint8_t last_char(std::string_view text);
int find_text(std::string_view pattern, std::string_view text, int start);
int find_last(std::string_view pattern, std::string_view text);
std::string repeat_char(int count, char byte);
// At most max bytes of text, one less when the cut would split a double-width character.
std::string cut_text(std::string_view text, std::size_t max);
// The text without a lead byte of a double-width character that ends it alone (its second byte missing).
std::string whole_chars(std::string_view text);
std::string change_case(std::string_view text, bool to_lower);
std::string overlay_text(std::string_view text, int position, std::string_view part);

}  // namespace talyx
