#include "machine/console_driver.h"
#include "machine/machine.h"
#include "machine/text_display.h"
#include "support/screen_test_support.h"

namespace talyx {
namespace {

// The whole page filled with "x" in the start-up attribute, one cell of the top frame line (12, 4)
// carrying the vertical-line bit.
void background() {
    fresh_screen();
    screen_rect(1, 1, 80, 25, rect_fill_codes, 'x');
    screen_rect(1, 1, 80, 25, rect_fill_attrs, 0xE1);
    pc98().text.page[0].attr[cell_index(12, 4)] = 0xE1 | attr_vline;
    locate_cursor(33, 17);
}

TEST(Window, FrameAttributesFollowTheLineRules) {
    for (int style : {0, 1, 2}) {
        background();
        draw_window(10, 5, 20, 8, "T", "", style);
        SCOPED_TRACE(style);
        const std::uint8_t v = 0xF1, h = 0xE9, corner = 0xF9;
        EXPECT_EQ(attr_at(9, 4), h);        // top line from L to right
        EXPECT_EQ(attr_at(12, 4), corner);  // a vertical line meeting the top line
        EXPECT_EQ(attr_at(20, 4), h);
        EXPECT_EQ(attr_at(21, 4), 0xE1);
        EXPECT_EQ(attr_at(9, 5), v);  // left and right lines
        EXPECT_EQ(attr_at(9, 7), v);
        EXPECT_EQ(attr_at(21, 5), v);
        EXPECT_EQ(attr_at(21, 8), v);
        EXPECT_EQ(attr_at(9, 8), corner);  // bottom-left corner
        EXPECT_EQ(attr_at(10, 8), h);
        EXPECT_EQ(attr_at(20, 8), h);
        EXPECT_EQ(code_at(10, 4), 'T');  // the title in COLOR1
        EXPECT_EQ(attr_at(10, 4), 0xED);
        EXPECT_EQ(cursor_col(), 33);
        EXPECT_EQ(cursor_row(), 17);
        EXPECT_EQ(pc98().text.text_attr & 0xEC, 0xE1 & 0xEC);
    }
}

TEST(Window, StylesDecideWhatIsBlanked) {
    struct Case {
        int style;
        const char* title;
        int first_blank_col, first_blank_row;
    };
    // Style 0 blanks nothing; style 1 one column more on the left; the title row only with a title.
    const Case cases[] = {{0, "T", 0, 0}, {1, "T", 8, 4}, {1, "", 8, 5}, {2, "T", 9, 4}, {2, "", 9, 5}};
    for (const Case& c : cases) {
        background();
        draw_window(10, 5, 20, 8, c.title, "", c.style);
        SCOPED_TRACE(c.style);
        if (c.style == 0) {
            EXPECT_EQ(row_text(6, 8, 22), std::string(15, 'x'));
            EXPECT_EQ(attr_at(15, 6), 0xE1);
            continue;
        }
        EXPECT_EQ(code_at(c.first_blank_col - 1, 6), 'x');
        EXPECT_EQ(row_text(6, c.first_blank_col, 21),
                  std::string(static_cast<std::size_t>(22 - c.first_blank_col), ' '));
        EXPECT_EQ(code_at(22, 6), 'x');
        EXPECT_EQ(code_at(15, 4), c.first_blank_row == 4 ? ' ' : 'x');
        EXPECT_EQ(code_at(15, 3), 'x');
        EXPECT_EQ(attr_at(c.first_blank_col, 6), c.first_blank_col == 9 ? 0xF1 : 0xE1);  // COLOR2 inside
        EXPECT_EQ(attr_at(15, 6), 0xE1);
    }
}

TEST(Window, FooterGapsBecomeUnderlinedBlanks) {
    background();
    draw_window(10, 5, 20, 8, "",
                "\x01"
                "AB\x01\x01"
                "C",
                1);
    EXPECT_EQ(row_text(8, 10, 15), " AB  C");
    const std::uint8_t expected[] = {0xE9, 0xED, 0xED, 0xE9, 0xE9, 0xED};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(attr_at(10 + i, 8), expected[i]) << i;

    background();
    draw_window(10, 5, 20, 8, "", "\x01\x01\x01", 2);
    EXPECT_EQ(row_text(8, 10, 12), "   ");
    for (int c = 10; c <= 12; ++c) EXPECT_EQ(attr_at(c, 8) & attr_underline, attr_underline);
}

}  // namespace
}  // namespace talyx
