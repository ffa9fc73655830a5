#pragma once
// The characters of the text cells as UTF-8 glyphs, for every host that draws them: the Shift-JIS code
// of a cell's code word (its glyph is sjis_glyph of that code), and the glyphs a host draws of its own
// for the graphics plane under blank cells and for the vertical-line attribute.
#include <cstdint>
#include <string_view>

namespace talyx {

// The Shift-JIS code (byte, or lead * 256 + trail) of a cell's character code word; 0 for a right-hand
// half (it belongs to the cell on its left).
std::uint16_t cell_sjis_code(std::uint16_t cell_code);

inline constexpr std::string_view glyph_light_shade = "\xE2\x96\x91";   // U+2591 ░
inline constexpr std::string_view glyph_medium_shade = "\xE2\x96\x92";  // U+2592 ▒
inline constexpr std::string_view glyph_left_line = "\xE2\x96\x8F";     // U+258F ▏ left one-eighth block
// The Braille pattern (U+2800-U+28FF) of eight dots in Braille's bit order.
std::string_view braille_glyph(int dots);
// The quadrant block of a mask of quarters (bit 0 upper left, 1 upper right, 2 lower left, 3 lower right).
std::string_view quadrant_glyph(int mask);

}  // namespace talyx
