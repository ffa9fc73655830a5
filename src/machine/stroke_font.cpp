// The stroke font's glyphs and stroked text on the graphics plane.
#include "machine/stroke_font.h"

#include <cstdlib>

#include "machine/graphics.h"
#include "machine/graphics_internal.h"
#include "machine/graphics_plane.h"
#include "machine/machine.h"

namespace talyx {

namespace {

// Draws text as line segments. gfx_text looks up each character's stroke string through
// stroke_glyph, parses its points as it goes, scales them to a cell of 4 * size pixels across and
// draws them in the plane's current colour. Positions are offset by the plane's vx1 and vy1.
struct Glyph {
    char ch;
    const char* strokes;
};

// The parser takes two characters per point without checking them, so an entry must hold complete
// digit pairs.
constexpr Glyph glyphs[] = {
    {'A', "06 02 20 42 46|03 43"},
    {'B', "06 00 30 41 42 33 03|33 44 45 36 06"},
    {'C', "41 30 10 01 05 16 36 45"},
    {'D', "00 20 42 44 26 06 00"},
    {'E', "40 00 06 46|03 33"},
    {'F', "40 00 06|03 33"},
    {'G', "41 30 10 01 05 16 36 45 43 23"},
    {'H', "00 06|40 46|03 43"},
    {'I', "10 30|20 26|16 36"},
    {'J', "20 40|40 45 36 16 05"},
    {'K', "00 06|40 04|13 46"},
    {'L', "00 06 46"},
    {'M', "06 00 23 40 46"},
    {'N', "06 00 46 40"},
    {'O', "10 30 41 45 36 16 05 01 10"},
    {'P', "06 00 30 41 42 33 03"},
    {'Q', "10 30 41 45 36 16 05 01 10|24 46"},
    {'R', "06 00 30 41 42 33 03|23 46"},
    {'S', "41 30 10 01 02 13 33 44 45 36 16 05"},
    {'T', "00 40|20 26"},
    {'U', "00 05 16 36 45 40"},
    {'V', "00 26 40"},
    {'W', "00 16 23 36 40"},
    {'X', "00 46|40 06"},
    {'Y', "00 23 40|23 26"},
    {'Z', "00 40 06 46"},
    {'0', "10 30 41 45 36 16 05 01 10|41 05"},
    {'1', "11 20 26|16 36"},
    {'2', "01 10 30 41 42 06 46"},
    {'3', "01 10 30 41 42 33 13|33 44 45 36 16 05"},
    {'4', "30 04 44|30 36"},
    {'5', "40 00 02 32 43 45 36 06"},
    {'6', "41 30 10 01 05 16 36 45 44 33 03"},
    {'7', "00 40 26"},
    {'8', "10 30 41 42 33 13 02 01 10|13 04 05 16 36 45 44 33"},
    {'9', "43 13 02 01 10 30 41 45 36 16 05"},
    {'-', "03 43"},
    {'.', "15 25 26 16 15"},
    {',', "25 26 17"},
    {':', "11 21 22 12 11|14 24 25 15 14"},
    {';', "11 21 22 12 11|25 26 17"},
    {'/', "06 40"},
    {'+', "21 25|03 43"},
    {'=', "02 42|04 44"},
    {'(', "30 11 15 36"},
    {')', "10 31 35 16"},
    {'[', "30 10 16 36"},
    {']', "10 30 36 16"},
    {'<', "40 03 46"},
    {'>', "00 43 06"},
    {'!', "20 24|25 26"},
    {'?', "01 10 30 41 42 23 24|25 26"},
    {'\'', "20 22"},
    {'"', "10 12|30 32"},
    {'*', "03 43|11 35|31 15"},
    {'#', "11 15|31 35|02 42|04 44"},
    {'%', "06 40|00 11|35 46"},
    {'$', "41 30 10 01 02 13 33 44 45 36 16 05|20 26"},
    {'_', "07 47"},
};

int digit(char c) { return c - '0'; }

}  // namespace

const char* stroke_glyph(unsigned char ch) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<unsigned char>(ch - 'a' + 'A');
    for (const Glyph& g : glyphs)
        if (static_cast<unsigned char>(g.ch) == ch) return g.strokes;
    return nullptr;
}

void gfx_text(int x, int y, std::string_view text, int size, int num, int den) {
    GraphicsPlane& g = pc98().gfx;
    if (size < 1) size = 1;
    if (den == 0) den = 1;
    const int w = 4 * size;
    // Multiplying before dividing keeps fractions: size 1 with 1/2 gives 8 * 1 / 2 = 4, where 1 /
    // 2 first would give 0. Signs are dropped.
    const int h = 8 * size * std::abs(num) / std::abs(den);
    // From size 3 up, each line is drawn a second time one pixel to the right.
    const int bold = size >= 3 ? 1 : 0;
    int cx = x + g.vx1;
    const int cy = y + g.vy1;
    for (const char ch : text) {
        const char* s = stroke_glyph(static_cast<unsigned char>(ch));
        // A null glyph skips the loop, but cx still advances below, which leaves the blank.
        for (; s && *s;) {
            // One stroke: consecutive points joined by lines.
            int px = 0, py = 0;
            bool first = true;
            while (*s && *s != '|') {
                if (*s == ' ') {
                    ++s;
                    continue;
                }
                // Points sit at the middle of a 6 by 8 grid's squares. With size 2, w is 8 and
                // digits 0 to 4 give 0, 2, 3, 4, 6; the unused sixth column separates neighbouring
                // characters.
                const int qx = cx + (2 * digit(s[0]) + 1) * w / 12;
                const int qy = cy + (2 * digit(s[1]) + 1) * h / 16;
                s += 2;
                if (!first) {
                    for (int b = 0; b <= bold; ++b) gfx_line_absolute(g, px + b, py, qx + b, qy, g.draw_colour);
                } else if (*s == '|' || *s == '\0') {
                    gfx_plot_absolute(g, qx, qy, g.draw_colour);
                }
                px = qx;
                py = qy;
                first = false;
            }
            // Stepping over the bar starts the next stroke with first set again, so no line joins
            // the two.
            if (*s == '|') ++s;
        }
        cx += w;
    }
    ++g.generation;
}

}  // namespace talyx
