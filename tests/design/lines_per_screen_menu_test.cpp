/*
 * Checks choose_lines_per_screen by storing a line count in the design, playing a key script and
 * comparing the count that is left. A second run takes a snapshot of the open menu to pin its
 * wording and spacing.
 */
#include "design/lines_per_screen_menu.h"

#include "design_fixture.h"

namespace talyx::testing_design {
namespace {

class LinesPerScreenTest : public DesignTest {};

struct LinesCase {
    int before;
    std::string keys;
    int after;
};

// The stored count decides where the selection starts: from 25, one LEFT and RETURN gives 20. A
// letter, small or capital, chooses without RETURN, and ESC after a move keeps the old count.
TEST_F(LinesPerScreenTest, TheTwoChoicesStandSideBySideAndTheBlankCellsCannotBeChosen) {
    const std::vector<LinesCase> cases = {
        {25, "<RET>", 25},
        {20, "<RET>", 20},
        {25, "<LEFT><RET>", 20},
        {20, "<RIGHT><RET>", 25},
        {25, "a", 20},
        {20, "B", 25},
        {25, "<UP><DOWN><RIGHT><RET>", 25},  // up and down find no choice and stay; right has none after B
        {25, "<LEFT><ESC>", 25},
    };
    for (const LinesCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.before) + " " + c.keys);
        test::start_screen_session();
        store().definition.lines_per_screen = static_cast<std::int16_t>(c.before);
        run_on(c.keys, choose_lines_per_screen);
        EXPECT_EQ(store().definition.lines_per_screen, c.after);
        EXPECT_EQ(test::row_text(18), "");  // the screen under the menu is back
    }
    test::start_screen_session();
    const std::vector<std::string> snaps = test::snapshots_of_run("<SNAP><ESC>", choose_lines_per_screen, "lines");
    ASSERT_EQ(snaps.size(), 1u);
    EXPECT_EQ(test::snap_rows(snaps[0])[17], "     A) 20 行       B) 25 行");
}

}  // namespace
}  // namespace talyx::testing_design
