#pragma once
// The program's own stroke font: each glyph is a few polylines on a 5 x 7 grid (x 0-4, y 0-6 from the
// top; y 7 for descenders).
#include <string_view>

namespace talyx {

// The strokes of a character: points as digit pairs "xy" separated by blanks, strokes separated by
// "|". Lower case letters give their capitals; characters without a glyph give nullptr (drawn as a
// blank).
const char* stroke_glyph(unsigned char ch);

}  // namespace talyx
