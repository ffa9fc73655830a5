#pragma once
// The shown text page and the graphics plane behind it as terminal output: every cell becomes a glyph
// with colours and line attributes; only cells that changed since the last frame are sent, each run
// placed with absolute cursor positioning. Pure: it builds bytes, the host writes them.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/backdrop.h"
#include "machine/text_display.h"

namespace talyx {

// Colour numbers are those of the graphics plane: 0-7 GRB (1 blue, 2 red, 4 green), 8-15 the
// second eight of the 16-colour mode (host/palette.h). Text colours 0-7 use the same numbers.
inline constexpr std::uint8_t term_underline = 0x01;
inline constexpr std::uint8_t term_blink = 0x02;

struct TermCell {
    std::string_view glyph = " ";  // UTF-8; empty for the right half of a glyph that is always wide
    std::uint8_t fg = 7;
    std::uint8_t bg = 0;
    std::uint8_t flags = 0;
    bool pair_left = false;  // this glyph covers this cell and the next one
    friend bool operator==(const TermCell&, const TermCell&) = default;
};

// What blank cells show of the graphics plane: the sampler's glyphs with Braille for thin cells, the
// same with the light shade for them (TALYX_GRAPHICS=off), or nothing (a picture lies under the text).
enum class BackdropStyle { braille, light_shade, picture };

// The cells the terminal should show for rows 1..rows of page. narrow_safe replaces one-cell glyphs
// of ambiguous width (shades, blocks, the vertical line) by ASCII stand-ins.
void compose_frame(const TextPage& page, int rows, const std::vector<CellBackdrop>& backdrop, bool narrow_safe,
                   std::vector<TermCell>& out, BackdropStyle style = BackdropStyle::braille);

// What the terminal shows now, as far as the writer knows.
struct TermShown {
    std::vector<TermCell> cells;  // empty: unknown (everything is sent)
    int rows = 0;
};

// Appends the bytes that turn shown into wanted (rows x 80) and updates shown. Cursor positioning is
// absolute: after every non-ASCII glyph the next cell is placed again, and for a two-cell glyph the
// right cell is written blank before the glyph, so either glyph width leaves the row intact.
void write_frame(TermShown& shown, const std::vector<TermCell>& wanted, int rows, std::string& out);

// The text cursor: hidden for type 0, else placed at (col, row), with the shape of its type (DECSCUSR)
// when shapes is set.
std::string cursor_sequence(int type, int col, int row, int rows, bool shapes = true);

// The SGR sequence for a cell's colours and line attributes.
std::string sgr_of(const TermCell& cell);

// The screen shown while the terminal is smaller than cols_needed x rows_needed.
std::string enlarge_request(int cols_needed, int rows_needed, int cols, int rows);

}  // namespace talyx
