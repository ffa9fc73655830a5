// The frame in-process: the shade of background 1, and definitions whose layout values are odd.
#include <filesystem>

#include "entry_fixture.h"
#include "text/sjis.h"
#include "ui/screen.h"

namespace talyx::testing_entry {
namespace {

using LayoutTest = EntryTest;

TEST_F(LayoutTest, BackgroundOneShadesTheFrame) {
    for (int background : {0, 1}) {
        SCOPED_TRACE(background);
        test::start_screen_session();
        program().current_target = "C:\\DATA\\SURVEY.EDF";
        program().env.entry_background = background;
        COLOR(colour_shade) = 3;
        const int backdrop = test::pixel(8 * 79 + 1, 16 * 20);
        ASSERT_NE(backdrop, 3);
        ASSERT_FALSE(run_entry(""));
        EXPECT_EQ(shade_count(), background);
        EXPECT_EQ(test::pixel(8 * 79 + 1, 16 * 20), background == 1 ? 3 : backdrop);
        EXPECT_EQ(ui().help_page, 7);
    }
}

// Too wide a name column, names longer than it, other lines per screen, short attribute strings and
// jumps to no number or beyond the count: the form stays inside its frame and the field takes input.
TEST_F(LayoutTest, OddDefinitionsStayInsideTheFrame) {
    struct Case {
        const char* name;
        int name_width, lines;
        std::string name_of_item_1, attribute_of_item_1;
        int rows;  // screen rows
    };
    const std::string long_name(90, 'N');
    const Case cases[] = {
        {"name column past the row", 75, 25, "Q1", "\x01 \x02N\x06\x07\x08x:9/1:abc/1:99\x09", 25},
        {"name longer than its column", 4, 25, long_name, "\x01", 25},
        {"22 lines per screen", 4, 22, "Q1", "", 25},
        {"20 lines per screen, no brackets", 69, 20, "Q1", "\x01 \x02N", 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::start_screen_session();
        program().current_target = "C:\\DATA\\ODD.EDF";
        std::string title;
        for (int i = 0; i < 16; ++i) title += sj("調");
        std::string edf = title + "\r\n2\r\n" + c.name_of_item_1 + "\r\nQ2\r\n" + c.attribute_of_item_1 + "\r\n\r\n" +
                          std::to_string(c.name_width) + "\r\n" + std::to_string(c.lines) + "\r\n5\r\n,\r\n";
        put("DATA/ODD.EDF", edf);
        std::filesystem::remove(root + "/DATA/ODD.RSD");
        std::filesystem::remove(root + "/DATA/ODD.EPS");
        ASSERT_TRUE(run_entry("1<RET><SNAP>2<ESC>"));
        ASSERT_EQ(test::snapshot_count(), 1);
        EXPECT_NE(test::snapshot(1).find("lines=" + std::to_string(c.rows)), std::string::npos);
        // Base name padded to 8, ":" and the title: 41 bytes, cut to 39 as the 40th is a lead byte.
        std::string shown_title;
        for (int i = 0; i < 15; ++i) shown_title += "調";
        EXPECT_EQ(test::row_text(2, 41, 40), "ODD     :" + shown_title + " ");
        for (int row = 3; row <= c.rows - 2; ++row) {
            EXPECT_EQ(test::row_text(row, 80, 1), " ") << row;
            EXPECT_EQ(test::row_text(row, 1, 1), " ") << row;
        }
        EXPECT_EQ(get("DATA/ODD.RSD"), "1,2,*****\r\n");
    }
}

}  // namespace
}  // namespace talyx::testing_entry
