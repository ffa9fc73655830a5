/*
 * Sends escapes, control characters and Shift-JIS text through console_write, then reads back the
 * text cells, their attributes, the cursor and the display modes. The driver keeps state between
 * calls, including the start of an unfinished sequence, so each test begins with a new session.
 * Columns and rows count from 1; the helpers take the column first, the cursor escape takes the
 * row first.
 */
#include "machine/console_driver.h"

#include <gtest/gtest.h>

#include "machine/machine.h"
#include "machine/text_display.h"
#include "support/session.h"

namespace talyx {
namespace {

TEST(ConsoleDriver, ModeEscapesAreInterpretedNotWritten) {
    test::start_session();
    TextDisplay& d = pc98().text;
    console_write("\x1b[>3h");
    EXPECT_EQ(d.display_rows, 20);
    // The key line works the other way round from what h and l suggest: l shows it and h hides it.
    console_write("\x1b[>1l");
    EXPECT_TRUE(d.fkey_line_shown);
    console_write("\x1b[>1h\x1b[>3l");
    EXPECT_FALSE(d.fkey_line_shown);
    EXPECT_EQ(d.display_rows, 25);
    console_write("\x1b[>5h");
    EXPECT_EQ(d.cursor_type, 0);
    EXPECT_EQ(test::screen_text().find_first_not_of("\n"), std::string::npos);  // nothing written
}

TEST(ConsoleDriver, ColourEscapesSetTheConsoleColourAndTheTextColour) {
    // The two colour numbers order their bits differently: ANSI has red 1, green 2, blue 4. Code
    // 36 is ANSI 6, green and blue, which becomes 4 + 1 = 5 in the text attribute.
    struct Case {
        const char* escape;
        int ansi;
        int pc98_colour;  // 1 blue, 2 red, 4 green
    } cases[] = {{"\x1b[30m", 0, 0}, {"\x1b[31m", 1, 2}, {"\x1b[32m", 2, 4},
                 {"\x1b[34m", 4, 1}, {"\x1b[36m", 6, 5}, {"\x1b[37m", 7, 7}};
    for (const auto& c : cases) {
        test::start_session();
        console_write(std::string(c.escape) + "A");
        EXPECT_EQ(pc98().text.console_colour, c.ansi) << c.escape;
        EXPECT_EQ(attr_colour(test::attr_at(1, 1)), c.pc98_colour) << c.escape;
        EXPECT_EQ(test::attr_at(1, 1) & attr_shown, attr_shown) << c.escape;
    }
}

TEST(ConsoleDriver, TextGoesToTheCursorWithTheCurrentAttribute) {
    test::start_session();
    set_text_attr(0x45);  // red, reverse
    console_write("\x1b[5;10HAB\xB1\x8A\xBF");
    EXPECT_EQ(test::row_text(5), "         ABｱ漢");
    // The cell code of a kanji holds its JIS code 0x3441 with the bytes swapped and 0x20 taken off
    // the row byte: 0x34 - 0x20 = 0x14. The right half adds 0x8000.
    EXPECT_EQ(test::code_at(13, 5), 0x4114);
    EXPECT_EQ(test::code_at(14, 5), 0xC114);
    EXPECT_EQ(test::attr_at(14, 5), 0x45);
    EXPECT_EQ(pc98().text.cursor_col, 15);
    EXPECT_EQ(pc98().text.cursor_row, 5);

    // X goes to column 1 and LF keeps column 2, so Y lands there on row 6; BS steps back and Z
    // replaces it.
    console_write("\rX\nY\bZ");  // CR, LF (same column), BS
    EXPECT_EQ(test::row_text(5), "X        ABｱ漢");
    EXPECT_EQ(test::row_text(6), " Z");
}

TEST(ConsoleDriver, DoubleWidthCharactersNeverStraddleARowAndTheBottomScrolls) {
    test::start_session();
    console_write("\x1b[25;80H\x8A\xBF");
    // Column 80 cannot hold both halves: the character goes to the next line, which scrolls.
    EXPECT_EQ(test::row_text(25), "漢");
    EXPECT_EQ(test::code_at(80, 24), 0x20);  // the old row 25, now row 24, was blank
    // LF on the last row scrolls by one: "top" leaves the screen and the kanji moves from row 25
    // to 24.
    console_write("\x1b[1;1Htop\x1b[25;1H\n");
    EXPECT_EQ(test::row_text(1), "");  // scrolled off
    EXPECT_EQ(test::row_text(24), "漢");

    test::start_session();
    console_write("\x1b[>1l\x1b[24;1Hlast\n");  // with the key line shown the text window ends at 24
    EXPECT_EQ(test::row_text(23), "last");
    EXPECT_EQ(test::row_text(24), "");
}

TEST(ConsoleDriver, ClearAndEscapesCutBetweenWrites) {
    test::start_session();
    console_write("hello");
    console_write("\x1b[");  // the rest of the escape comes with the next write
    console_write("2J");
    EXPECT_EQ(test::row_text(1), "");
    EXPECT_EQ(pc98().text.cursor_col, 1);
    console_write("\x1b[3;4");
    // A lead byte alone shows nothing yet; it is joined with its second byte from the next write.
    console_write("H\x8A");
    console_write("\xBF");
    EXPECT_EQ(test::row_text(3), "   漢");
    // ESC [ K clears from the cursor's own cell to the end of the row, so c goes too.
    console_write("\x1b[1;1Habcdef\x1b[1;3H\x1b[K");
    EXPECT_EQ(test::row_text(1), "ab");
    console_write("\x1b[1;1H\x1b[" + std::string(100000, '1'));  // never ends: swallowed, not kept
    EXPECT_LT(pc98().text.console_pending.size(), 100u);
    // A new ESC ends the swallowed sequence; otherwise this move and the R after it would be lost
    // as well.
    console_write("\x1b[1;3H");
    console_write("\x1b[7mR\x1b[0m");
    // 0xE5 is colour 7 in the top three bits plus the reverse bit 0x04 and the shown bit 0x01. ESC
    // [ 0 m returns to 0xE1.
    EXPECT_EQ(test::attr_at(3, 1), 0xE5);
    EXPECT_EQ(pc98().text.text_attr, 0xE1);
}

}  // namespace
}  // namespace talyx
