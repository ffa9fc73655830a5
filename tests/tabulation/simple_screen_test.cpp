// The simple tabulation screen: the class step, the item list and the summary of the chosen items.
#include "tabulation/simple_screen.h"

#include "program/messages.h"
#include "support/snapshots.h"
#include "tabulation_fixture.h"
#include "ui/screen.h"
#include "ui/ui_state.h"

namespace talyx::testing_tabulation {
namespace {

using SimpleScreenTest = TabulationTest;

TEST_F(SimpleScreenTest, TheClassStepIsSplitAtItsFirstSlash) {
    struct Case {
        const char* typed;
        bool ok;
        double step, base;
    };
    const Case cases[] = {
        {"10", true, 10, 0},    {"5/20", true, 5, 20}, {"2.5/1", true, 2.5, 1}, {"5/x", true, 5, 0},
        {"5/20/3", true, 5, 0}, {"0", false, 0, 0},    {"/5", false, 0, 0},     {"-5", false, 0, 0},
        {"", false, 0, 0},      {"x", false, 0, 0},    {" 7", true, 7, 0},      {"7 ", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        double step = -1, base = -1;
        ASSERT_EQ(read_class_step(c.typed, step, base), c.ok);
        if (c.ok) {
            EXPECT_EQ(step, c.step);
            EXPECT_EQ(base, c.base);
        }
    }
}

class ItemListTest : public TabulationTest {
protected:
    void use_items(int n, int width = 3) {
        std::vector<std::string> names;
        for (int i = 1; i <= n; ++i) names.push_back("Q" + std::to_string(i));
        use_records(names, {});
        store().definition.name_width = static_cast<std::uint8_t>(width);
    }
    std::vector<char> marks_after(const std::string& keys) {
        std::vector<char> marks;
        test::push_keys(keys);
        EXPECT_TRUE(select_items(marks));
        return marks;
    }
};

TEST_F(ItemListTest, KeysMarkMoveAndFinish) {
    use_items(3);
    EXPECT_EQ(marks_after("<F1><F1><F1><F10>"), (std::vector<char>{0, 1, 1, 1}));
    // f1 on the last item marks it and stays there: the next f2 unmarks it again.
    EXPECT_EQ(marks_after("<DOWN><DOWN><F1><F2><S-RET>"), (std::vector<char>{0, 0, 0, 0}));
    EXPECT_EQ(marks_after("<F6><DOWN><F2><F10>"), (std::vector<char>{0, 1, 0, 1}));
    EXPECT_EQ(marks_after("<F6><F7><C-X><F1><C-E><C-E><F1><F10>"), (std::vector<char>{0, 1, 1, 0}));
    std::vector<char> marks;
    test::push_keys("<F1><ESC>");
    EXPECT_FALSE(select_items(marks));
    use_items(0);
    EXPECT_EQ(marks_after("<F1><F10>"), (std::vector<char>{0}));
}

// screen_lines - 10 items are visible; moving past the bottom scrolls by one row. The cursor stands
// on the mark, after the item list line.
TEST_F(ItemListTest, TheListShowsScreenLinesMinusTenItems) {
    for (int lines : {20, 25}) {
        SCOPED_TRACE(lines);
        set_line_mode(lines);
        use_items(30);
        test::push_keys("<SNAP>");
        for (int i = 0; i < lines - 10; ++i) test::push_keys("<DOWN>");
        test::push_keys("<SNAP><F10>");
        const int before = test::snapshot_count();
        std::vector<char> marks;
        ASSERT_TRUE(select_items(marks));
        const auto first = test::snap_rows(test::snapshot(before + 1));
        const auto scrolled = test::snap_rows(test::snapshot(before + 2));
        const int last_row = lines - 3;  // rows 8 .. screen_lines - 3
        EXPECT_NE(first[static_cast<std::size_t>(last_row - 1)].find(std::to_string(lines - 10) + "] Q"),
                  std::string::npos);
        EXPECT_EQ(first[static_cast<std::size_t>(last_row)].find("] Q"), std::string::npos);
        EXPECT_NE(scrolled[static_cast<std::size_t>(last_row - 1)].find(std::to_string(lines - 9) + "] Q"),
                  std::string::npos);
        EXPECT_NE(scrolled[7].find("   2] Q2"), std::string::npos) << scrolled[7];
        // The key guide of the list on the row above the last.
        EXPECT_NE(first[static_cast<std::size_t>(lines - 2)].find(sjis_to_utf8(sj("○集計"))), std::string::npos);
        EXPECT_EQ(test::row_text(lines - 1), "");
    }
    set_line_mode(25);
}

// The list window's content is columns 15 to 72, rows 8 to screen_lines - 3: its title stands on row 7,
// and the rows above and below it (the method prompt's row 6, the row under the job window) stay as
// they were.
TEST_F(ItemListTest, TheListWindowHoldsRowsEightToScreenLinesMinusThree) {
    for (int lines : {20, 25}) {
        SCOPED_TRACE(lines);
        set_line_mode(lines);
        use_items(3);
        put_text(40, 6, "ABOVE");
        put_text(40, lines - 2, "BELOW");
        test::push_keys("<SNAP><F10>");
        const int before = test::snapshot_count();
        std::vector<char> marks;
        ASSERT_TRUE(select_items(marks));
        const auto rows = test::snap_rows(test::snapshot(before + 1));
        // " 集計する項目を指定してください " from column 15 (its first blank there).
        EXPECT_EQ(rows[6].find(sjis_to_utf8(sj("集計する項目"))), 15u) << rows[6];
        EXPECT_EQ(rows[7].find("   1] Q1"), 14u) << rows[7];
        EXPECT_EQ(rows[5].find("ABOVE"), 39u) << rows[5];
        EXPECT_EQ(rows[static_cast<std::size_t>(lines - 3)].find("BELOW"), 39u)
            << rows[static_cast<std::size_t>(lines - 3)];
    }
    set_line_mode(25);
}

// A name column wider than the window: lines are cut, the mark stays inside.
TEST_F(ItemListTest, WideNamesAreCutAndKeepTheirMark) {
    use_items(2, 60);
    test::push_keys("<SNAP><F1><F10>");
    const int before = test::snapshot_count();
    std::vector<char> marks;
    ASSERT_TRUE(select_items(marks));
    const auto rows = test::snap_rows(test::snapshot(before + 1));
    EXPECT_NE(rows[7].find(sjis_to_utf8(sj("×"))), std::string::npos) << rows[7];
}

TEST_F(ItemListTest, TheSummaryWrapsAndEndsWithMore) {
    std::vector<char> marks(513, 1);
    marks[0] = 0;
    show_selection_summary(marks);
    const std::string row13 = test::row_text(13);
    EXPECT_EQ(row13.substr(0, 20), "               1,2,3");
    EXPECT_LE(row13.size(), 70u);
    const int last = ui().screen_lines - 6;
    EXPECT_NE(test::row_text(last).find(" & more"), std::string::npos) << test::row_text(last);
    EXPECT_EQ(test::row_text(last + 1), "");
    // Every row starts at column 16 with a number: a comma is written only when not at column 16.
    {
        ASSERT_EQ(ui().screen_lines, 25);
        const char* const rows[] = {
            "               1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21",
            "               22,23,24,25,26,27,28,29,30,31,32,33,34,35,36,37,38,39",
            "               40,41,42,43,44,45,46,47,48,49,50,51,52,53,54,55,56,57",
            "               58,59,60,61,62,63,64,65,66,67,68,69,70,71,72,73,74,75",
            "               76,77,78,79,80,81,82,83,84,85,86,87,88,89,90,91,92,93",
            "               94,95,96,97,98,99,100,101,102,103,104,105,106,107,108",
            "               109,110,111,112,113,114,115,116,117,118,119,120 & more",
        };
        for (int row = 13; row <= 19; ++row) EXPECT_EQ(test::row_text(row), rows[row - 13]) << row;
    }
    std::vector<char> few{0, 1, 0, 1};
    blank_rows(13, 8);
    show_selection_summary(few);
    EXPECT_EQ(test::row_text(13), "               1,3");
}

}  // namespace
}  // namespace talyx::testing_tabulation
