#pragma once
// The screen as the PC-98 composes it, as a 640 x 400 RGB image: the graphics plane below, the text
// page's glyphs above in their attributes' colours, with reverse, underline, the vertical line, blink,
// secret cells and the cursor. One compositor for the window, the PNG screenshots and the terminal's
// pictures; it redraws only the cells whose look changed.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "host/pcf_font.h"
#include "host/png_file.h"
#include "machine/machine.h"

namespace talyx {

inline constexpr int screen_width = 640;
inline constexpr int screen_height = 400;

// A character's picture in a box of 16 x 16 pixels (a single-byte character uses the left 8 columns):
// one row a word, bit 15 the leftmost pixel.
struct CellGlyph {
    std::array<std::uint16_t, 16> rows{};
};

// The bitmap fonts of the text cells and the glyphs made of them so far.
struct ScreenFonts {
    PcfFont kanji;    // 16 x 16, JIS X 0208, by JIS row and column
    PcfFont ascii;    // 8 x 16, ASCII (5Ch a backslash)
    PcfFont kana;     // 8 x 16, JIS X 0201 (the half-width katakana A1h-DFh)
    PcfFont unicode;  // what the others lack, by the character's code point
    std::vector<std::int32_t>
        glyph_of;  // per cell key (a byte, or the left cell's code word): 0 not yet, else index + 1
    std::vector<CellGlyph> glyphs;
};

// The font files, in the order of ScreenFonts' fonts.
inline constexpr const char* screen_font_files[] = {"shnmk16.pcf.gz", "shnm8x16a.pcf.gz", "shnm8x16r.pcf.gz",
                                                    "unifont.pcf.gz"};
// Where the font files are looked for: TALYX_FONT_DIR, else /usr/share/fonts/X11/misc.
std::string screen_font_dir();
// Reads the four fonts from screen_font_dir(). False with error naming what is missing (the build's
// library, or the file and what is wrong with it).
bool load_screen_fonts(ScreenFonts& fonts, std::string& error);
// The fonts read once for the whole program (load_screen_fonts on first use); nullptr with error when
// they cannot be read.
ScreenFonts* shared_screen_fonts(std::string& error);

// The glyph of a cell key: a single byte (below 100h), or a double-width character's left code word.
const CellGlyph& cell_glyph(ScreenFonts& fonts, std::uint16_t key);

// A rectangle of the image, in pixels.
struct ImageRect {
    int x = 0, y = 0, w = 0, h = 0;
    friend bool operator==(const ImageRect&, const ImageRect&) = default;
};

// How a cell looks: what the compositor compares to know which cells to draw again.
struct CellLook {
    std::int32_t glyph = -1;  // index into ScreenFonts::glyphs, -1 none
    std::uint8_t half = 0;    // 1: the right half of a double-width glyph
    std::uint8_t attr = 0;
    std::uint8_t cursor = 0;  // the cursor's shape over this cell (cursor_type), 0 none
    friend bool operator==(const CellLook&, const CellLook&) = default;
};

struct ComposeOptions {
    bool glyphs =
        true;  // false: the plane and the text layer's fills and lines only (no characters, no cursor; the fonts unused)
    bool blink_visible = true;  // the phase of blinking characters and the blinking cursor
};

// The composed image and what it shows.
struct ScreenImage {
    RgbImage image;
    std::vector<CellLook> shown;      // per cell of the rows shown; empty: nothing drawn yet
    std::vector<std::uint8_t> plane;  // the graphics plane as last drawn
    std::uint64_t plane_generation = 0;
    int rows = 0;
};

// Brings the image up to the state of the machine, drawing only cells whose look or plane pixels changed;
// changed (when given) receives the rectangles drawn, each a run of cells of one or more rows.
void compose_screen(ScreenImage& screen, const Pc98& machine, ScreenFonts& fonts, const ComposeOptions& options,
                    std::vector<ImageRect>* changed = nullptr);

// The cell height of a display of rows text rows: 16 pixels, 20 on the 20-row display.
inline int cell_height(int rows) { return rows == 20 ? 20 : 16; }

}  // namespace talyx
