#pragma once
// The text display of the emulated PC-9801: two pages of cells and the cell codes of Shift-JIS characters.
#include <array>
#include <cstdint>
#include <string>

namespace talyx {

// Text display: two pages (0 shown, 1 hidden) of 80 x 25 cells. A cell is a 16-bit character code
// word and an attribute byte. Single-byte characters are stored as the byte with a zero high byte;
// a double-width character fills two cells with the JIS code (first byte - 20h low, second byte high),
// the right-hand cell with 80h added to the high byte.
inline constexpr int text_cols = 80;
inline constexpr int text_rows = 25;
inline constexpr int text_cells = text_cols * text_rows;

struct TextPage {
    std::array<std::uint16_t, text_cells> code{};
    std::array<std::uint8_t, text_cells> attr{};
};

// Attribute bits of a cell.
inline constexpr std::uint8_t attr_shown = 0x01;  // 0: secret (not shown)
inline constexpr std::uint8_t attr_blink = 0x02;
inline constexpr std::uint8_t attr_reverse = 0x04;
inline constexpr std::uint8_t attr_underline = 0x08;                 // line along the bottom of the cell
inline constexpr std::uint8_t attr_vline = 0x10;                     // line along the left edge of the cell
inline constexpr int attr_colour(std::uint8_t a) { return a >> 5; }  // 0-7: GRB bits (1 blue, 2 red, 4 green)

struct TextDisplay {
    TextPage page[2];
    int display_rows = 25;         // 20 or 25 (console driver "\e[>3h" / "\e[>3l")
    bool fkey_line_shown = false;  // "\e[>1l" shows, "\e[>1h" hides the function-key display line
    int cursor_col = 1;            // 1-based
    int cursor_row = 1;
    int cursor_type = 1;               // 0 hidden, 1 normal, 2 and 3 further shapes, 4 overwrite
    std::uint8_t text_attr = 0xE1;     // attribute of text written through the console
    std::uint8_t console_colour = 7;   // "\e[3<n>m" colour, ANSI numbering 0-7
    std::uint8_t startup_attr = 0xE1;  // the attribute the console had when the program started
    std::string console_pending;       // an escape string or lead byte cut off at the end of a write
    int saved_col = 1, saved_row = 1;  // "\e[s" / "\e[u"
};

// Cell index of (col, row), both 1-based.
inline int cell_index(int col, int row) { return (row - 1) * text_cols + (col - 1); }

// Shift-JIS character <-> cell code words.
// Converts a double-width Shift-JIS pair to the code word of its left cell (the right cell is +8000h).
std::uint16_t sjis_pair_to_cell(std::uint8_t lead, std::uint8_t trail);
// The Shift-JIS bytes of the character stored at a cell (1 or 2 bytes; for a right-hand cell the
// character it completes). Code 0 gives a blank.
std::string cell_to_sjis(std::uint16_t code);
// The same for a cell known to be a left-hand (or single) cell, such as the first cell of a pair whose
// right cell is code + 8000h; this also decodes the user-defined leads F0h-FFh without doubt.
std::string cell_left_to_sjis(std::uint16_t code);
// True when the code word is the right-hand half of a double-width character.
inline bool cell_is_right_half(std::uint16_t code) { return code > 0xFF && (code & 0x8000) != 0; }

}  // namespace talyx
