/*
 * Drives the character-cell calls of the screen layer and reads the character words, attributes
 * and cursor back from the machine's text memory. Most tests start from fresh_screen, directly or
 * through fill_letters, because that memory and the UI state are shared between tests. Characters
 * and attributes are checked apart, since several calls change one and must leave the other alone.
 * fill_letters and rect_rows work as a pair: the first lays out a known 5 x 5 corner, the second
 * turns that corner back into one comparable string.
 */
#include "machine/console_driver.h"
#include "machine/machine.h"
#include "machine/text_display.h"
#include "support/screen_test_support.h"
#include "text/sjis.h"
#include "ui/ui_state.h"

namespace talyx {
namespace {

// The slots add flags to the start-up value: 4 reverses, 8 underlines and 10h is the vertical
// line, so E1h gives E5h, E9h, F1h and, with 4 + 8, EDh. In 45h reverse is already on, so the rule
// for that case switches it off and gives 41h.
TEST(ScreenCells, DefaultColoursDeriveFromTheStartupAttribute) {
    set_default_colours(0xE1);
    const std::array<std::uint8_t, 14> expected{0xE1, 0xED, 0xE1, 0xF1, 0xE9, 0xE1, 0xE5, 0xE9, 0, 0, 0, 0xE1, 0, 0};
    EXPECT_EQ(ui().colour_slot, expected);
    set_default_colours(0x45);  // low nibble 5: R = A - 8 + 4, H = A - 8 + 12
    EXPECT_EQ(COLOR(colour_cursor_bar), 0x41);
    EXPECT_EQ(COLOR(colour_title), 0x49);
}

TEST(ScreenCells, PutTextStoresSingleBytesAndJisPairs) {
    fresh_screen();
    pc98().text.page[0].attr[cell_index(3, 2)] = 0x45;
    put_text(3, 2, sj("Aｺ対B"));
    EXPECT_EQ(code_at(3, 2), 'A');
    EXPECT_EQ(code_at(4, 2), 0xBA);
    EXPECT_EQ(code_at(5, 2), 0x5022);  // JIS 4250h: first byte - 20h low, second byte high
    EXPECT_EQ(code_at(6, 2), 0xD022);  // right half: 80h added to the high byte
    EXPECT_EQ(code_at(7, 2), 'B');
    EXPECT_EQ(attr_at(3, 2), 0x45);  // attributes stay
    EXPECT_EQ(row_text(2, 3, 7), sj("Aｺ対B"));
}

TEST(ScreenCells, PutTextWritesAtMostEightyBytesOnConsecutiveCells) {
    fresh_screen();
    // Of the 100 bytes 80 are written: 2 end row 1, the other 78 run on into row 2 and leave its
    // last two cells blank.
    put_text(79, 1, std::string(100, 'x'));
    EXPECT_EQ(row_text(1, 79, 80), "xx");
    EXPECT_EQ(row_text(2), std::string(78, 'x') + "  ");
    put_text(80, 25, "yz");  // the page ends after the last cell
    EXPECT_EQ(code_at(80, 25), 'y');
    put_text(1, 3, "a\x91");  // a lone lead byte at the end is stored as it is
    EXPECT_EQ(code_at(2, 3), 0x91);
    EXPECT_EQ(code_at(3, 3), ' ');
}

// A 3 x 3 rectangle at (2, 2)-(4, 4) with the letters A-I and an X frame around it.
void fill_letters() {
    fresh_screen();
    for (int r = 1; r <= 5; ++r) put_text(1, r, "XXXXX");
    put_text(2, 2, "ABC");
    put_text(2, 3, "DEF");
    put_text(2, 4, "GHI");
    // Row * 16 + column gives each of the 25 cells its own attribute, so a cell moved by mistake
    // shows up.
    for (int r = 1; r <= 5; ++r)
        for (int c = 1; c <= 5; ++c) pc98().text.page[0].attr[cell_index(c, r)] = static_cast<std::uint8_t>(r * 16 + c);
}

std::string rect_rows() {
    std::string s;
    for (int r = 1; r <= 5; ++r) {
        // Code 0 prints as a dot, which tells a vacated cell from one holding a blank (20h).
        for (int c = 1; c <= 5; ++c) s += code_at(c, r) == 0 ? '.' : static_cast<char>(code_at(c, r));
        s += r < 5 ? "/" : "";
    }
    return s;
}

TEST(ScreenCells, RectangleOperationsMoveAndFillCharacterWords) {
    struct Case {
        int op, value;
        const char* rows;
    };
    // Ops 1 to 4 move the contents up, down, left and right by value cells; op 5 fills with value.
    // Vacated cells get code 0, and a distance beyond the rectangle, even the largest int, empties
    // it without touching the X frame.
    const Case cases[] = {
        {1, 1, "XXXXX/XDEFX/XGHIX/X...X/XXXXX"}, {1, 2, "XXXXX/XGHIX/X...X/X...X/XXXXX"},
        {1, 9, "XXXXX/X...X/X...X/X...X/XXXXX"}, {3, 2147483647, "XXXXX/X...X/X...X/X...X/XXXXX"},
        {2, 1, "XXXXX/X...X/XABCX/XDEFX/XXXXX"}, {3, 1, "XXXXX/XBC.X/XEF.X/XHI.X/XXXXX"},
        {4, 2, "XXXXX/X..AX/X..DX/X..GX/XXXXX"}, {5, 'z', "XXXXX/XzzzX/XzzzX/XzzzX/XXXXX"},
    };
    for (const Case& c : cases) {
        fill_letters();
        const auto attrs = pc98().text.page[0].attr;
        screen_rect(2, 2, 4, 4, static_cast<RectOp>(c.op), c.value);
        EXPECT_EQ(rect_rows(), c.rows) << "op " << c.op << " n " << c.value;
        EXPECT_EQ(pc98().text.page[0].attr, attrs) << "op " << c.op;
    }
}

TEST(ScreenCells, RectangleAttributesAndTheHiddenPage) {
    fill_letters();
    screen_rect(2, 2, 4, 4, rect_fill_attrs, 0x85);
    EXPECT_EQ(attr_at(2, 2), 0x85);
    EXPECT_EQ(attr_at(4, 4), 0x85);
    EXPECT_EQ(attr_at(5, 4), 4 * 16 + 5);
    EXPECT_EQ(rect_rows(), "XXXXX/XABCX/XDEFX/XGHIX/XXXXX");

    screen_rect(2, 3, 4, 3, rect_to_hidden, 0);  // stash row 3 of the rectangle
    EXPECT_EQ(pc98().text.page[1].code[cell_index(3, 3)], 'E');
    EXPECT_EQ(pc98().text.page[1].code[cell_index(3, 2)], ' ');
    screen_rect(1, 1, 5, 5, rect_fill_codes, 32);
    screen_rect(1, 1, 5, 5, rect_fill_attrs, 0xE1);
    // The way back carries attributes as well as characters: row 3 regains 85h over the E1h just
    // filled in, while row 2, which was not stashed, keeps E1h.
    screen_rect(2, 3, 4, 3, rect_from_hidden, 0);
    EXPECT_EQ(rect_rows(), "     /     / DEF /     /     ");
    EXPECT_EQ(attr_at(3, 3), 0x85);
    EXPECT_EQ(attr_at(3, 2), 0xE1);
}

TEST(ScreenCells, ClearBodyBlanksBetweenTitleAndSubtitle) {
    fresh_screen(20);
    for (int r = 1; r <= 25; ++r) put_text_attr(1, r, "#", 0x45);
    // At 20 lines argument 1 clears rows 2 to 19 and keeps rows 1 and 20; argument 0 clears the
    // page down to row 25.
    clear_body(1);
    EXPECT_EQ(code_at(1, 1), '#');
    EXPECT_EQ(code_at(1, 2), ' ');
    EXPECT_EQ(attr_at(1, 19), 0xE1);
    EXPECT_EQ(code_at(1, 20), '#');
    EXPECT_EQ(cursor_col(), 1);
    EXPECT_EQ(cursor_row(), 2);
    clear_body(0);
    EXPECT_EQ(code_at(1, 1), ' ');
    EXPECT_EQ(code_at(1, 25), ' ');
}

TEST(ScreenCells, WriteTextUsesTheTextAttributeAndMovesTheCursor) {
    fresh_screen();
    set_text_attr(0x47 | attr_vline);  // blink, secret and vertical line are not carried
    write_text(10, 4, "abc");
    EXPECT_EQ(row_text(4, 10, 12), "abc");
    EXPECT_EQ(attr_at(10, 4), 0x45);
    EXPECT_EQ(cursor_col(), 13);
    EXPECT_EQ(cursor_row(), 4);
}

}  // namespace
}  // namespace talyx
