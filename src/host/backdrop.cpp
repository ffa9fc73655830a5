/*
 * Reduces the pixels under each text cell to two colours and a rough pattern, then turns that
 * pattern into a character. sample_backdrop counts colours in one pass over the cell and, where
 * the second colour covers enough, places it by quarters in another; braille_dots adds finer
 * detail for thin patterns. backdrop_glyph needs only the finished CellBackdrop, not the plane.
 */
#include "host/backdrop.h"

#include <array>

#include "host/cell_glyphs.h"
#include "machine/graphics_plane.h"
#include "machine/text_display.h"

namespace talyx {
namespace {

// The Braille dots of a cell h pixels high at (x0, y0): 2 columns of 4 pixels by 4 rows of h / 4.
std::uint8_t braille_dots(const GraphicsPlane& gfx, int x0, int y0, int h, std::uint8_t colour) {
    static constexpr std::uint8_t bit[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};
    const int dot_h = h / 4;
    std::uint8_t dots = 0;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 2; ++col) {
            int n = 0;
            for (int y = y0 + row * dot_h; y < y0 + (row + 1) * dot_h && y < gfx_height; ++y)
                for (int x = x0 + col * 4; x < x0 + col * 4 + 4; ++x)
                    if ((gfx.pixel[static_cast<std::size_t>(y * gfx_width + x)] & 15) == colour) ++n;
            // A dot needs dot_h pixels, 4 of 16 or 5 of 20, which a vertical one-pixel line
            // through it just reaches.
            if (n * 4 >= 4 * dot_h) dots |= bit[row][col];
        }
    return dots;
}

}  // namespace

void sample_backdrop(const GraphicsPlane& gfx, int rows, std::vector<CellBackdrop>& out) {
    int h = rows == 20 ? 20 : 16;
    out.assign(static_cast<std::size_t>(rows * text_cols), CellBackdrop{});
    // A plane that is too small leaves every cell at its defaults, solid colour 0.
    if (gfx.pixel.size() < static_cast<std::size_t>(gfx_width * gfx_height)) return;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < text_cols; ++c) {
            std::array<int, 16> count{};
            // Stays 0 for a cell wholly below the plane, which must be skipped: its zero counts
            // would pass as an even pattern.
            int total = 0;
            for (int y = r * h; y < (r + 1) * h && y < gfx_height; ++y) {
                const std::uint8_t* p = &gfx.pixel[static_cast<std::size_t>(y * gfx_width + c * 8)];
                for (int x = 0; x < 8; ++x) ++count[p[x] & 15];
                total += 8;
            }
            int main = 0;
            for (int k = 1; k < 16; ++k)
                if (count[k] > count[main]) main = k;
            // Must start on a colour other than main, whose count no other exceeds. Ties go to the
            // lower colour number.
            int second = main == 0 ? 1 : 0;
            for (int k = 0; k < 16; ++k)
                if (k != main && count[k] > count[second]) second = k;
            CellBackdrop& b = out[static_cast<std::size_t>(r * text_cols + c)];
            b.main = static_cast<std::uint8_t>(main);
            b.second = static_cast<std::uint8_t>(second);
            // Solid unless the second colour covers an eighth of the cell: a one-pixel line along
            // the cell (the title band's edge) does not make a whole row of shades.
            if (total == 0 || count[second] * 8 < total) continue;
            // How the second colour lies in the four quarters of the cell.
            std::array<int, 4> quarter{};
            for (int y = r * h; y < (r + 1) * h && y < gfx_height; ++y) {
                const std::uint8_t* p = &gfx.pixel[static_cast<std::size_t>(y * gfx_width + c * 8)];
                int lower = y - r * h >= h / 2 ? 2 : 0;
                for (int x = 0; x < 8; ++x)
                    if ((p[x] & 15) == second) ++quarter[static_cast<std::size_t>(lower + (x >= 4 ? 1 : 0))];
            }
            int per_quarter = total / 4;
            bool even = true;
            int mask = 0;
            for (int q = 0; q < 4; ++q) {
                int n = quarter[static_cast<std::size_t>(q)];
                if (n * 4 < per_quarter || n * 4 > per_quarter * 3) even = false;
                if (n * 2 >= per_quarter) mask |= 1 << q;
            }
            // Tested before the mask: quarters of 20, 20, 8 and 8 out of 32 each lie within 8 to
            // 24, and their sum 56 reaches 48 of 128, so the cell gets the medium shade although
            // its mask is 3.
            if (even && count[second] * 8 >= total * 3) b.shade = 2;
            else if (mask == 0) b.shade = 1;
            else if (mask == 15) b.shade = 2;
            else b.quadrants = static_cast<std::uint8_t>(mask);
            if (b.shade == 1) b.braille = braille_dots(gfx, c * 8, r * h, h, b.second);
        }
    }
}

std::string_view backdrop_glyph(const CellBackdrop& b, bool braille) {
    if (b.quadrants != 0) return quadrant_glyph(b.quadrants);
    if (b.shade == 2) return glyph_medium_shade;
    if (b.shade == 1) return braille ? braille_glyph(b.braille) : glyph_light_shade;
    return {};
}

}  // namespace talyx
