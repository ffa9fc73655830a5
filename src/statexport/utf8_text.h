#pragma once
// Shift-JIS values and names as the statistics files hold them: UTF-8, ASCII bytes as they are (a value's
// tab stays a tab), every other character through the one glyph table; the cuts of labels on character
// boundaries; full-width ASCII made half-width for variable names.
#include <cstddef>
#include <string>
#include <string_view>

namespace talyx {

// The UTF-8 bytes the value takes; unmapped counts its characters that have no UTF-8 character (they
// become "〓"; a "〓" of its own is no such character).
std::size_t utf8_size_of(std::string_view sjis, int& unmapped);
// The value in UTF-8, appended to out.
void append_utf8(std::string& out, std::string_view sjis);
// The same at out (room for three bytes per byte of the value), giving the end. Pure: any thread may call
// it (the glyph table is made once and only read).
char* put_utf8(char* out, std::string_view sjis);
std::string to_utf8(std::string_view sjis);
// UTF-8 text cut to at most max_bytes bytes, or max_chars characters, never inside a character.
std::string cut_utf8_bytes(std::string_view utf8, std::size_t max_bytes);
std::string cut_utf8_chars(std::string_view utf8, std::size_t max_chars);
std::size_t utf8_chars(std::string_view utf8);
// Full-width ASCII (U+FF01-U+FF5E) and the full-width blank made half-width; blanks at both ends removed.
std::string half_width_ascii(std::string_view utf8);

}  // namespace talyx
