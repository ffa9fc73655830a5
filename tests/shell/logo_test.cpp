// The logo of the main screen: the face's colours by graphics mode and backdrop, what it leaves of the
// plane and the title window, one cycle of the eyes, the keys it swallows, and CTRL+D in the program.
#include "shell/logo.h"

#include <gtest/gtest.h>

#include "machine/graphics_plane.h"
#include "machine/keyboard.h"
#include "machine/machine.h"
#include "support/run_talyx.h"
#include "support/shell_session.h"
#include "support/snapshots.h"
#include "ui/screen.h"

namespace talyx {
namespace {

void start_with(int mode, int colour8, int colour9) {
    test::start_shell_session();
    pc98().gfx.mode = mode;
    COLOR(colour_gfx_background) = static_cast<std::uint8_t>(colour8);
    COLOR(colour_backdrop) = static_cast<std::uint8_t>(colour9);
    draw_backdrop();
}

TEST(Logo, TheFacesColoursFollowTheModeAndTheBackdrop) {
    struct Case {
        const char* name;
        int mode, colour8, colour9;
        int face, ring, inner;  // at (471, 188) in the nose, (470, 96) on the outline, (470, 140)
    };
    const Case cases[] = {
        {"sixteen colours", 1, 0, 0, 15, 8, 9},
        {"sixteen, outline raised off the backdrop", 1, 0, 8, 15, 9, 9},
        {"sixteen, face like the background: white ring", 1, 9, 0, 15, 7, 9},
        {"eight colours, black features", 0, 0, 0, 7, 1, 1},
        {"eight colours, blue background: white ring", 0, 1, 0, 7, 7, 1},
        {"eight colours, outline raised off the backdrop", 0, 2, 1, 7, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start_with(c.mode, c.colour8, c.colour9);
        test::push_keys("x");
        bool drawn = false;
        show_logo(drawn);
        EXPECT_TRUE(drawn);
        EXPECT_EQ(test::pixel(471, 188), c.face);
        EXPECT_EQ(test::pixel(470, 96), c.ring);
        EXPECT_EQ(test::pixel(470, 140), c.inner);
    }
}

TEST(Logo, DrawsOnlyInsideTheTitleWindowAndShowsThroughIt) {
    start_with(1, 0, 3);
    const std::vector<std::uint8_t> before = pc98().gfx.pixel;
    test::push_keys("x");
    bool drawn = false;
    show_logo(drawn);
    int changed_outside = 0;
    for (int y = 0; y < gfx_height; ++y)
        for (int x = 0; x < gfx_width; ++x)
            if ((x < 370 || x > 570 || y < 80 || y > 320) &&
                pc98().gfx.pixel[static_cast<std::size_t>(y * gfx_width + x)] !=
                    before[static_cast<std::size_t>(y * gfx_width + x)])
                ++changed_outside;
    EXPECT_EQ(changed_outside, 0);
    for (int row = 5; row <= 16; ++row)
        for (int col = 44; col <= 75; ++col) ASSERT_EQ(test::code_at(col, row), 0) << col << "," << row;
}

TEST(Logo, OneCycleMovesThePupilsAndEveryTypedCharacterIsDropped) {
    start_with(1, 0, 0);
    test::push_keys("<WAIT 1><F1>");  // a function key types two characters
    bool drawn = false;
    show_logo(drawn);
    EXPECT_EQ(test::pixel(462, 160), 8);  // the pupils back in the middle, solid
    EXPECT_EQ(test::pixel(465, 160), 8);
    EXPECT_EQ(test::pixel(447, 160), 15);
    EXPECT_EQ(test::pixel(450, 160), 15);
    EXPECT_TRUE(pc98().kb.buffer.empty());
    // Drawn once per showing of the menu: a second call only moves the eyes.
    pc98().gfx.pixel[static_cast<std::size_t>(188 * gfx_width + 471)] = 3;
    test::push_keys("x");
    show_logo(drawn);
    EXPECT_EQ(test::pixel(471, 188), 3);
}

TEST(Logo, CtrlDOnTheMainMenuAndBack) {
    test::RunOptions o;
    o.keys = "<DOWN><C-D><SNAP>x<SNAP><C-D>y<ESC>y";
    o.snap_attrs = true;
    const test::RunResult r = test::run_talyx(o);
    EXPECT_EQ(r.status, 0) << r.err;
    const auto s = test::attr_snaps(r.snaps);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].text(7), "          2) 印    刷");  // the title window's text made way for the face
    EXPECT_EQ(s[1].attr(10, 7), "E5");                 // the bar still on item 2
    o.keys = "<C-D>";
    EXPECT_EQ(test::run_talyx(o).status, 124);  // a script that ends while the eyes move
}

}  // namespace
}  // namespace talyx
