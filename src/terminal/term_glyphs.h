#pragma once
// What the terminal makes of a glyph: how many columns it gives it, and the narrow-safe ASCII stand-ins
// used when the terminal draws East Asian ambiguous-width characters (box pieces, blocks, shades, ○, ×)
// two columns wide. The glyphs of the cells themselves are the hosts' (host/cell_glyphs.h).
#include <string_view>

namespace talyx {

// Columns a terminal gives one code point: 2 for East Asian wide and full-width characters, 1 for
// narrow ones, and for the ambiguous ones 2 when ambiguous_wide is set, else 1.
int glyph_columns(char32_t cp, bool ambiguous_wide);
bool is_ambiguous_width(char32_t cp);

// An ASCII stand-in of one column for a glyph that must fill one cell (a block, shade or line piece);
// the glyph itself when it is not ambiguous.
std::string_view narrow_safe_glyph(std::string_view glyph);

}  // namespace talyx
