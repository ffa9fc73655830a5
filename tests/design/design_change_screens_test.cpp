// The design change's own screens in-process: the separator screen and the mapping screen.
#include "design/item_map_screen.h"
#include "design/separator_screen.h"
#include "design_change_survey.h"
#include "design_fixture.h"

namespace talyx::testing_design {
namespace {

class DesignChangeScreensTest : public DesignTest {
protected:
    // The target's file holds the old design; the design in memory is given by the test.
    void old_design(const std::vector<std::string>& names) {
        put("DATA/SURVEY.EDF", survey_definition(names));
        program().current_target = "C:\\DATA\\SURVEY.EDF";
    }
};

TEST_F(DesignChangeScreensTest, TheSeparatorScreenShowsTheSeparatorAndTakesOneKey) {
    struct Case {
        std::uint8_t before;
        std::string keys;
        std::string shown;  // at column 29 while the key is awaited
        std::uint8_t after;
    };
    const std::vector<Case> cases = {
        {',', "<TAB>", ",", '\t'}, {'\t', ";", "#9", ';'}, {'\r', "<ESC>", "#13", '\r'}, {',', "<RET>", ",", '\r'}};
    const std::string prompt = sjis_to_utf8(sj("項目間分離記号 = "));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        test::start_screen_session();
        program().env.separator = c.before;
        test::push_keys("<SNAP>" + c.keys);
        EXPECT_TRUE(test::run_until_keys_run_out(choose_separator));
        EXPECT_EQ(program().env.separator, c.after);
        ASSERT_EQ(test::snapshot_count(), 1);
        const std::string row = test::snap_rows(test::snapshot(1)).at(16);
        ASSERT_EQ(row.find(prompt), 11u) << row;  // at column 12, the separator at column 29
        EXPECT_EQ(row.substr(11 + prompt.size()), c.shown);
    }
    // A new separator is shown with "作業中" for a second; "#13" before it is cleared by the shorter "#9".
    test::start_screen_session();
    program().env.separator = '\r';
    test::push_keys("<SNAPWAIT><TAB>");
    EXPECT_TRUE(test::run_until_keys_run_out(choose_separator));
    ASSERT_EQ(test::snapshot_count(), 1);
    EXPECT_EQ(test::snap_rows(test::snapshot(1)).at(16).substr(11 + prompt.size()),
              "#9    " + sjis_to_utf8(sj("作業中")));
}

TEST_F(DesignChangeScreensTest, TheMapIsEditedOnACopyThatTheCommitPutsInPlace) {
    struct Case {
        const char* what;
        std::string keys;
        std::vector<int> map;  // entries 1..3 afterwards
    };
    const std::vector<Case> cases = {
        {"typed entries, down and up", "<DEL>3<DOWN><DEL>0<DOWN><DEL>1<UP><UP><S-RET>", {3, 0, 1}},
        {"CTRL+X and CTRL+E move, f10 commits", "<DEL>2<C-X><DEL>-5<C-E><F10>", {2, 65531, 3}},
        {"a number above the old count stays", "<DEL>9<F10>", {9, 2, 3}},
        {"unreadable text is 0", "<DEL>x<RET><F10>", {0, 2, 3}},
        {"ESC drops the copy", "<DEL>3<DOWN><DEL>3<ESC>", {1, 2, 3}},
        {"ROLL UP drops what was typed", "<DEL>3<RUP><F10>", {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::start_screen_session();
        old_design({"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q"});
        use_design({"X", "Y", "Z"});
        store().definition.new_to_old[5] = 7;  // above the count: 0 after a commit
        run_on(c.keys, edit_item_map);
        for (int i = 1; i <= 3; ++i) EXPECT_EQ(map(i), c.map[static_cast<std::size_t>(i) - 1]) << i;
        const bool kept = c.keys.find("<ESC>") == std::string::npos;
        EXPECT_EQ(map(5), kept ? 0 : 7);
    }
}

// The left window starts at 47 - name column width from a width of 30 on, at column 1 at least; the field
// follows the list line, at column 78 at most.
TEST_F(DesignChangeScreensTest, AWideNameColumnMovesTheLeftWindowAndTheFieldStaysOnTheScreen) {
    struct Case {
        int name_length;  // the name column width is one more
        int left, field;
    };
    for (const Case& c : {Case{5, 18, 31}, Case{34, 12, 54}, Case{49, 1, 58}, Case{75, 1, 78}}) {
        SCOPED_TRACE(c.name_length);
        test::start_screen_session();
        old_design({"A", "B"});
        use_design({std::string(static_cast<std::size_t>(c.name_length), 'n'), "m"});
        test::push_keys("<SNAP><ESC>");
        EXPECT_TRUE(test::run_until_keys_run_out(edit_item_map));
        // Item 1 and old item 1, a cell a byte ("･" is three bytes in a snapshot).
        std::string row = test::snap_rows(test::snapshot(1)).at(7);
        for (std::size_t at = row.find("･"); at != std::string::npos; at = row.find("･")) row.replace(at, 3, ".");
        EXPECT_EQ(row.find("1] n"), static_cast<std::size_t>(c.left + 2)) << row;
        ASSERT_GE(row.size(), static_cast<std::size_t>(c.field));
        EXPECT_EQ(row[static_cast<std::size_t>(c.field) - 1], '1') << row;  // the field holds entry 1
        EXPECT_EQ(row[56], ' ') << row;                                     // the left window ends at 56
    }
}

}  // namespace
}  // namespace talyx::testing_design
