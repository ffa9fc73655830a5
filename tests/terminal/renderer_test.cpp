// Cells and the graphics plane as terminal output: colours, line attributes, secret cells, the
// backdrop through blank cells, two-cell glyphs, and a writer that sends only what changed.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/backdrop.h"
#include "machine/graphics_plane.h"
#include "machine/text_display.h"
#include "terminal/term_renderer.h"

namespace talyx {
namespace {

constexpr std::uint8_t white = 0xE1;  // colour 7, shown

struct Screen {
    TextPage page;
    GraphicsPlane gfx;
    std::vector<CellBackdrop> backdrop;
    std::vector<TermCell> cells;

    Screen() {
        page.attr.fill(white);
        page.code.fill(0x20);
    }
    void put(int col, int row, std::uint16_t code, std::uint8_t attr = white) {
        page.code[static_cast<std::size_t>(cell_index(col, row))] = code;
        page.attr[static_cast<std::size_t>(cell_index(col, row))] = attr;
    }
    void fill_pixels(int col, int row, int colour_a, int colour_b) {  // b on the checker's odd pixels
        for (int y = (row - 1) * 16; y < row * 16; ++y)
            for (int x = (col - 1) * 8; x < col * 8; ++x)
                gfx.pixel[static_cast<std::size_t>(y * gfx_width + x)] =
                    static_cast<std::uint8_t>((x + y) % 2 ? colour_b : colour_a);
    }
    const TermCell& compose(int col, int row, bool narrow_safe = false) {
        sample_backdrop(gfx, 25, backdrop);
        compose_frame(page, 25, backdrop, narrow_safe, cells);
        return cells[static_cast<std::size_t>(cell_index(col, row))];
    }
};

TEST(TerminalRenderer, AttributesBecomeColoursAndGlyphs) {
    Screen s;
    s.put(1, 1, 'A', 0x41);                 // red
    s.put(2, 1, 'B', 0x81 | attr_reverse);  // green, reversed
    s.put(3, 1, 'C', 0x21 | attr_underline | attr_blink);
    s.put(4, 1, 'D', 0xE0);                 // secret
    s.put(5, 1, 0x20, white | attr_vline);  // blank with the vertical line
    s.put(6, 1, 'E', white | attr_vline);   // the character wins over the line
    EXPECT_EQ(sgr_of(s.compose(1, 1)), "\x1B[0;91;40m");
    EXPECT_EQ(s.compose(1, 1).glyph, "A");
    EXPECT_EQ(sgr_of(s.compose(2, 1)), "\x1B[0;30;102m");
    EXPECT_EQ(sgr_of(s.compose(3, 1)), "\x1B[0;94;40;4;5m");
    EXPECT_EQ(s.compose(4, 1).glyph, " ");
    EXPECT_EQ(s.compose(5, 1).glyph, "▏");
    EXPECT_EQ(s.compose(5, 1, true).glyph, "|");
    EXPECT_EQ(s.compose(6, 1).glyph, "E");
}

TEST(TerminalRenderer, GraphicsShowThroughBlankCells) {
    Screen s;
    s.fill_pixels(1, 2, 4, 4);  // solid green
    s.fill_pixels(2, 2, 0, 1);  // the checker: black and blue
    s.fill_pixels(3, 2, 0, 1);
    s.put(3, 2, 'X');  // text over the checker keeps its background plain
    s.fill_pixels(4, 2, 15, 15);
    s.put(4, 2, 'Y', 0x21);     // blue text over a white band
    s.fill_pixels(5, 2, 7, 7);  // white with a red upper-left quarter: a quadrant block
    for (int y = 16; y < 24; ++y)
        for (int x = 32; x < 36; ++x) s.gfx.pixel[static_cast<std::size_t>(y * gfx_width + x)] = 2;
    s.fill_pixels(6, 2, 0, 0);  // black with two white lines across: thin, a Braille pattern
    for (int x = 40; x < 48; ++x) s.gfx.pixel[static_cast<std::size_t>(20 * gfx_width + x)] = 7;
    for (int x = 40; x < 48; ++x) s.gfx.pixel[static_cast<std::size_t>(28 * gfx_width + x)] = 7;
    s.fill_pixels(7, 2, 0, 0);  // one line along the cell stays solid
    for (int x = 48; x < 56; ++x) s.gfx.pixel[static_cast<std::size_t>(31 * gfx_width + x)] = 7;
    const TermCell& solid = s.compose(1, 2);
    EXPECT_EQ(solid.glyph, " ");
    EXPECT_EQ(solid.bg, 4);
    const TermCell& checker = s.compose(2, 2);
    EXPECT_EQ(checker.glyph, "▒");
    EXPECT_EQ(checker.fg, 1);
    EXPECT_EQ(checker.bg, 0);
    EXPECT_EQ(s.compose(2, 2, true).glyph, ":");
    EXPECT_EQ(s.compose(3, 2).glyph, "X");
    EXPECT_EQ(sgr_of(s.compose(4, 2)), "\x1B[0;94;107m");
    const TermCell& half = s.compose(5, 2);
    EXPECT_EQ(half.glyph, "▘");
    EXPECT_EQ(half.fg, 2);
    EXPECT_EQ(half.bg, 7);
    const TermCell& line = s.compose(6, 2);
    EXPECT_EQ(line.glyph, "⣒");  // the lines as Braille dots (2 and 5, 7 and 8)
    EXPECT_EQ(line.fg, 7);
    EXPECT_EQ(line.bg, 0);
    EXPECT_EQ(s.compose(7, 2).glyph, " ");
}

TEST(TerminalRenderer, TwoCellCharacters) {
    Screen s;
    s.put(1, 3, 0x4114);  // 漢
    s.put(2, 3, 0xC114);
    s.put(3, 3, 0x7B01);  // ○: ambiguous width
    s.put(4, 3, 0xFB01);
    s.put(5, 3, 0x4114);  // a left half whose right half was overwritten
    s.put(6, 3, 'Z');
    s.put(7, 3, 0x2101);  // a full-width blank: two blank cells, the graphics show through
    s.put(8, 3, 0xA101);
    s.fill_pixels(7, 3, 0, 1);
    s.compose(1, 3);
    const TermCell* row = &s.cells[static_cast<std::size_t>(cell_index(1, 3))];
    EXPECT_EQ(row[0].glyph, "漢");
    EXPECT_TRUE(row[0].pair_left);
    EXPECT_EQ(row[1].glyph, "");  // always wide: nothing of its own
    EXPECT_EQ(row[2].glyph, "○");
    EXPECT_EQ(row[3].glyph, " ");  // written blank first, in case the terminal draws ○ narrow
    EXPECT_EQ(row[4].glyph, " ");
    EXPECT_EQ(row[5].glyph, "Z");
    EXPECT_EQ(row[6].glyph, "▒");
    EXPECT_FALSE(row[6].pair_left);
    EXPECT_EQ(row[7].glyph, " ");
}

TEST(TerminalRenderer, WriterSendsOnlyChangedCellsWithAbsolutePositions) {
    Screen s;
    s.compose(1, 1);
    TermShown shown;
    std::string out;
    write_frame(shown, s.cells, 25, out);
    EXPECT_EQ(out.rfind("\x1B[0;40m\x1B[2J", 0), 0u);  // the first frame is sent whole

    out.clear();
    write_frame(shown, s.cells, 25, out);
    EXPECT_EQ(out, "");  // nothing changed

    s.put(10, 5, 'X');
    s.put(3, 7, 0x7B01);  // ○ then A
    s.put(4, 7, 0xFB01);
    s.put(5, 7, 'A');
    s.compose(1, 1);
    out.clear();
    write_frame(shown, s.cells, 25, out);
    EXPECT_EQ(out,
              "\x1B[5;10H\x1B[0;97;40mX"
              "\x1B[7;4H \x1B[7;3H○"  // right half blank first, then the glyph
              "\x1B[7;5HA\x1B[0m");   // placed again after the non-ASCII glyph
}

TEST(TerminalRenderer, ACellThatLeavesTheVerticalLineSendsItsNeighboursAgain) {
    Screen s;
    s.put(9, 5, 'a');
    s.put(10, 5, 0x20, white | attr_vline);
    s.put(11, 5, 0x4114);  // 漢: its two cells go together
    s.put(12, 5, 0xC114);
    s.put(30, 5, 0x20, white | attr_vline);
    s.compose(1, 1);
    TermShown shown;
    std::string out;
    write_frame(shown, s.cells, 25, out);

    // Beside a line that stays, and where a line appears: only the changed cells, as for any cell.
    s.put(29, 5, 'b');
    s.put(40, 5, 0x20, white | attr_vline);
    s.compose(1, 1);
    out.clear();
    write_frame(shown, s.cells, 25, out);
    EXPECT_EQ(out, "\x1B[5;29H\x1B[0;97;40mb\x1B[5;40H▏\x1B[0m");

    // The line goes: its neighbours are sent again, the character's two cells whole.
    s.put(10, 5, 0x20);
    s.compose(1, 1);
    out.clear();
    write_frame(shown, s.cells, 25, out);
    EXPECT_EQ(out, "\x1B[5;9H\x1B[0;97;40ma 漢\x1B[0m");
    // At the row's ends there is one neighbour.
    s.put(1, 6, 0x20, white | attr_vline);
    s.compose(1, 1);
    out.clear();
    write_frame(shown, s.cells, 25, out);
    s.put(1, 6, 'c');
    s.compose(1, 1);
    out.clear();
    write_frame(shown, s.cells, 25, out);
    EXPECT_EQ(out, "\x1B[6;1H\x1B[0;97;40mc \x1B[0m");
}

// The lines of an enlarge request: the text after each cursor placement, by row.
std::vector<std::string> request_rows(const std::string& request) {
    std::vector<std::string> rows;
    for (std::size_t at = request.find("\x1B[2J"); (at = request.find("\x1B[", at + 1)) != std::string::npos;) {
        std::size_t h = request.find('H', at);
        std::size_t end = request.find('\x1B', h);
        rows.push_back(request.substr(h + 1, end == std::string::npos ? std::string::npos : end - h - 1));
    }
    return rows;
}

int columns_of(const std::string& utf8) {
    int n = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto b = static_cast<std::uint8_t>(utf8[i]);
        if ((b & 0xC0) == 0x80) continue;
        n += b >= 0xE0 ? 2 : 1;  // the request's wide characters are all three-byte kanji, kana and brackets
    }
    return n;
}

std::string without_blanks(std::string text) {
    std::erase(text, ' ');
    return text;
}

TEST(TerminalRenderer, EnlargeRequestFitsTheTerminalItIsShownOn) {
    const struct {
        int cols, rows;
        const char* first_row;
        const char* japanese;  // the whole Japanese line, blanks left out
        bool english_whole;
    } cases[] = {
        {79, 25, "TALYX needs a terminal of at least 80 x 25 cells (now 79 x 25).",
         "端末を80x25以上に広げてください（いま79x25）", true},
        {70, 20, "TALYX needs a terminal of at least 80 x 25 cells (now 70 x 20).",
         "端末を80x25以上に広げてください（いま70x20）", true},
        {40, 10, "80 x 25 needed, now 40 x 10", "端末を80x25以上に広げてください（いま40x10）", true},
        {20, 5, "80x25, now 20x5", "端末を80x25以上に広げてください（いま20x5）", false},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> rows = request_rows(enlarge_request(80, 25, c.cols, c.rows));
        ASSERT_FALSE(rows.empty()) << c.cols;
        EXPECT_LE(static_cast<int>(rows.size()), c.rows) << c.cols;
        for (const std::string& row : rows) EXPECT_LT(columns_of(row), c.cols) << c.cols << ": " << row;
        EXPECT_EQ(rows[0], c.first_row);
        std::string japanese, english;
        for (std::size_t i = 1; i < rows.size(); ++i) {
            const bool kanji = columns_of(rows[i]) != static_cast<int>(rows[i].size());
            (kanji ? japanese : english) += rows[i] + " ";
        }
        EXPECT_EQ(without_blanks(japanese), c.japanese) << c.cols;
        if (c.english_whole)
            EXPECT_EQ(english, "Please enlarge the terminal window; the program continues when it fits. ") << c.cols;
        else EXPECT_EQ(english.rfind("Please enlarge", 0), 0u) << c.cols;
    }
}

TEST(TerminalRenderer, CursorShapes) {
    EXPECT_EQ(cursor_sequence(0, 5, 5, 25), "\x1B[?25l");
    EXPECT_EQ(cursor_sequence(1, 5, 6, 25), "\x1B[6;5H\x1B[4 q\x1B[?25h");
    EXPECT_EQ(cursor_sequence(4, 1, 1, 25), "\x1B[1;1H\x1B[2 q\x1B[?25h");
    EXPECT_EQ(cursor_sequence(1, 1, 1, 25, false), "\x1B[1;1H\x1B[?25h");
    EXPECT_EQ(cursor_sequence(1, 1, 25, 20), "\x1B[?25l");  // below the shown rows
}

}  // namespace
}  // namespace talyx
