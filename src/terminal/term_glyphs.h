#pragma once
// What the terminal is sent for a cell's character: the UTF-8 glyph of its Shift-JIS code, how many
// columns the terminal gives it, and the narrow-safe ASCII stand-ins used when the terminal draws
// East Asian ambiguous-width characters (box pieces, blocks, shades, ○, ×) two columns wide.
#include <cstdint>
#include <string>
#include <string_view>

namespace talyx {

// The Shift-JIS code (byte, or lead * 256 + trail) of a cell's character code word; 0 for a right-hand
// half (it belongs to the cell on its left).
std::uint16_t cell_sjis_code(std::uint16_t cell_code);

// First code point of a UTF-8 string (0 when empty or broken).
char32_t first_code_point(std::string_view utf8);

// Columns a terminal gives one code point: 2 for East Asian wide and full-width characters, 1 for
// narrow ones, and for the ambiguous ones 2 when ambiguous_wide is set, else 1.
int glyph_columns(char32_t cp, bool ambiguous_wide);
bool is_ambiguous_width(char32_t cp);

// An ASCII stand-in of one column for a glyph that must fill one cell (a block, shade or line piece);
// the glyph itself when it is not ambiguous.
std::string_view narrow_safe_glyph(std::string_view glyph);

// Glyphs the renderer draws of its own.
inline constexpr std::string_view glyph_light_shade = "\xE2\x96\x91";   // U+2591 ░
inline constexpr std::string_view glyph_medium_shade = "\xE2\x96\x92";  // U+2592 ▒
inline constexpr std::string_view glyph_left_line = "\xE2\x96\x8F";     // U+258F ▏ left one-eighth block
// The quadrant block of a mask of quarters (bit 0 upper left, 1 upper right, 2 lower left, 3 lower right).
std::string_view quadrant_glyph(int mask);

}  // namespace talyx
