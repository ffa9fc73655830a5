#pragma once
// Graphics plane operations (640 x 400, colour indices), drawn into pc98().gfx.
// Coordinates are relative to the viewport; drawing is clipped to it.
#include <array>
#include <cstdint>
#include <string_view>

namespace talyx {

// 0 when the plane started; an error code otherwise. TALYX_GFX_MODE=0 chooses the 8-colour mode,
// TALYX_GFX_FAIL (any value) makes the start fail with gfx_error_not_detected.
int gfx_start();
inline constexpr int gfx_error_not_detected = -2;
int gfx_mode();  // 0: colours 0-7, 1: colours 0-15
void gfx_viewport(int x1, int y1, int x2, int y2);
void gfx_set_background(int colour);
void gfx_clear();  // the viewport in the background colour
// 8 x 8 pattern, bit 7 leftmost, anchored to the plane's pixel (0, 0): patterned areas drawn at
// different times fit together. 1 bits take the colour, 0 bits the background colour.
void gfx_set_fill(const std::array<std::uint8_t, 8>& pattern, int colour);
void gfx_bar(int x1, int y1, int x2, int y2);  // filled with the fill pattern and colour
void gfx_set_colour(int colour);               // drawing colour of lines, points, circles and text
void gfx_line(int x1, int y1, int x2, int y2);
void gfx_point(int x, int y, int colour);
void gfx_circle(int x, int y, int radius);
void gfx_flood_fill(int x, int y, int border_colour);  // with the fill pattern and colour
// Stroked text in the program's own stroke font (capitals, digits and common signs; lower case is
// drawn as capitals) in the drawing colour, (x, y) the top left corner. Each character cell is
// 4 x size pixels wide and 8 x size pixels high, the height scaled by num / den.
void gfx_text(int x, int y, std::string_view text, int size, int num = 1, int den = 1);

// Solid 8 x 8 pattern and the 50% checker (55h, AAh repeated).
inline constexpr std::array<std::uint8_t, 8> solid_pattern{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
inline constexpr std::array<std::uint8_t, 8> checker_pattern{0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};

}  // namespace talyx
