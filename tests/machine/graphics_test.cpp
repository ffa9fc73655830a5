/*
 * Draws on the graphics plane and checks the result by reading single pixels or counting those of
 * one colour in a rectangle. Colour, fill pattern, background and viewport are state that later
 * drawing calls use, so the tests set them first and reset the machine where earlier pixels would
 * spoil a count. Counting over the whole 640 x 400 plane as well as the expected area shows that
 * nothing was drawn outside it.
 */
#include "machine/graphics.h"

#include <cmath>
#include <cstdlib>

#include <gtest/gtest.h>

#include "machine/machine.h"
#include "machine/stroke_font.h"
#include "support/session.h"

namespace talyx {
namespace {

using test::pixel;

// Both corners are included, so a rectangle from 100 to 109 is ten pixels wide.
int count_colour(int x1, int y1, int x2, int y2, int colour) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) n += pixel(x, y) == colour;
    return n;
}

// Starts each test with a reset machine and running graphics. The two variables are removed first
// because gfx_start obeys them, and a value left in the environment would change the mode or make
// the start fail.
struct Graphics : ::testing::Test {
    void SetUp() override {
        unsetenv("TALYX_GFX_FAIL");
        unsetenv("TALYX_GFX_MODE");
        reset_pc98();
        ASSERT_EQ(gfx_start(), 0);
    }
};

TEST_F(Graphics, StartChoosesModeOrFails) {
    EXPECT_TRUE(pc98().gfx.started);
    EXPECT_EQ(gfx_mode(), 1);
    setenv("TALYX_GFX_MODE", "0", 1);
    EXPECT_EQ(gfx_start(), 0);
    EXPECT_EQ(gfx_mode(), 0);
    // Only the low three bits of the colour count in this mode: 15 & 7 = 7.
    gfx_set_fill(solid_pattern, 15);  // eight colours: 15 shows as 7
    gfx_bar(0, 0, 0, 0);
    EXPECT_EQ(pixel(0, 0), 7);
    setenv("TALYX_GFX_FAIL", "1", 1);
    EXPECT_EQ(gfx_start(), gfx_error_not_detected);
    // A failed start also clears the flag that the earlier successful starts had set.
    EXPECT_FALSE(pc98().gfx.started);
    unsetenv("TALYX_GFX_FAIL");
    unsetenv("TALYX_GFX_MODE");
}

TEST_F(Graphics, LinesReachBothEndpointsWithOnePixelPerStep) {
    struct Case {
        int x1, y1, x2, y2;
    };
    const Case cases[] = {{10, 10, 20, 10}, {10, 10, 10, 3}, {5, 5, 17, 9},
                          {30, 30, 22, 41}, {7, 7, 7, 7},    {0, 0, 9, 9}};
    for (const Case& c : cases) {
        // Clears the plane, so that pixels of the line before are not counted.
        reset_pc98();
        gfx_set_colour(3);
        gfx_line(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(pixel(c.x1, c.y1), 3);
        EXPECT_EQ(pixel(c.x2, c.y2), 3);
        // The longer axis sets the number of pixels: from 5,5 to 17,9 it is 12 steps across and 4
        // down, so 13 pixels. A line of no length still gives one.
        const int steps = std::max(std::abs(c.x2 - c.x1), std::abs(c.y2 - c.y1)) + 1;
        EXPECT_EQ(count_colour(0, 0, 60, 60, 3), steps) << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2;
    }
}

TEST_F(Graphics, ViewportMovesTheOriginAndClips) {
    gfx_viewport(100, 50, 109, 59);
    gfx_set_fill(solid_pattern, 4);
    // Coordinates are relative to the viewport, so this bar reaches past all four sides and only
    // the 10 x 10 pixels inside remain.
    gfx_bar(-5, -5, 20, 20);
    EXPECT_EQ(count_colour(90, 40, 120, 70, 4), 100);
    gfx_point(0, 0, 2);
    EXPECT_EQ(pixel(100, 50), 2);
    gfx_set_colour(6);
    gfx_line(-10, 5, 30, 5);  // clipped to the ten columns of the viewport
    EXPECT_EQ(count_colour(0, 0, 639, 399, 6), 10);
    gfx_set_background(1);
    gfx_clear();
    // Clearing paints the background inside the viewport only; the pixel just left of it keeps
    // colour 0.
    EXPECT_EQ(count_colour(100, 50, 109, 59, 1), 100);
    EXPECT_EQ(pixel(99, 50), 0);
}

TEST_F(Graphics, PatternIsAnchoredToThePlaneAndZeroBitsTakeTheBackground) {
    gfx_set_background(8);
    gfx_set_fill(checker_pattern, 9);
    gfx_bar(3, 5, 12, 9);  // two bars drawn apart fit together
    gfx_bar(13, 5, 20, 9);
    for (int y = 5; y <= 9; ++y)
        for (int x = 3; x <= 20; ++x) {
            // The pattern row and bit come from the plane coordinates, not from the bar's corner.
            // For x = 13, y = 5 that is row 5 and mask 0x80 >> 5 = 0x04, whichever bar drew the
            // pixel.
            const bool one = (checker_pattern[static_cast<std::size_t>(y & 7)] & (0x80 >> (x & 7))) != 0;
            ASSERT_EQ(pixel(x, y), one ? 9 : 8) << x << "," << y;
        }
    // Bit 7 is the leftmost pixel.
    gfx_set_fill({0x80, 0, 0, 0, 0, 0, 0, 0}, 5);
    gfx_bar(0, 16, 15, 16);
    EXPECT_EQ(pixel(0, 16), 5);
    EXPECT_EQ(pixel(1, 16), 8);
    // The pattern repeats every eight pixels, so column 8 uses bit 7 again.
    EXPECT_EQ(pixel(8, 16), 5);
}

TEST_F(Graphics, CircleLiesOnItsRadius) {
    gfx_set_colour(2);
    gfx_circle(50, 50, 0);
    EXPECT_EQ(count_colour(40, 40, 60, 60, 2), 1);
    for (int r : {1, 5, 12}) {
        reset_pc98();
        gfx_set_colour(2);
        gfx_circle(50, 50, r);
        for (const auto& [x, y] : {std::pair{50 + r, 50}, {50 - r, 50}, {50, 50 + r}, {50, 50 - r}})
            EXPECT_EQ(pixel(x, y), 2);
        for (int y = 30; y <= 70; ++y)
            for (int x = 30; x <= 70; ++x)
                if (pixel(x, y) == 2) {
                    // Pixels lie on whole coordinates and can only come near the true circle,
                    // hence the tolerance of less than one pixel.
                    EXPECT_NEAR(std::hypot(x - 50, y - 50), r, 0.75) << r;
                    // With the centre at 50, the mirror image of x is 100 - x.
                    EXPECT_EQ(pixel(100 - x, y), 2);  // symmetric
                    EXPECT_EQ(pixel(x, 100 - y), 2);
                }
    }
}

TEST_F(Graphics, FloodFillStaysInsideTheBorder) {
    // A closed square outline in colour 1, with a notch of another colour inside it.
    gfx_set_colour(1);
    gfx_line(10, 10, 30, 10);
    gfx_line(30, 10, 30, 30);
    gfx_line(30, 30, 10, 30);
    gfx_line(10, 30, 10, 10);
    gfx_point(20, 20, 3);
    gfx_set_fill(solid_pattern, 6);
    gfx_flood_fill(15, 15, 1);
    // The outline runs from 10 to 30, which leaves 11 to 29 inside: 19 pixels each way.
    EXPECT_EQ(count_colour(11, 11, 29, 29, 6), 19 * 19);  // the notch is not a border: it is filled too
    // Four sides of 21 pixels share their four corners: 84 - 4 = 80. The fill painted over none of
    // them.
    EXPECT_EQ(count_colour(10, 10, 30, 30, 1), 80);
    EXPECT_EQ(count_colour(0, 0, 639, 399, 6), 19 * 19);
}

TEST_F(Graphics, FloodFillFillsACircleAndStartingOnTheBorderDoesNothing) {
    gfx_set_colour(4);
    gfx_circle(100, 100, 20);
    // A copy of the whole plane, so a change to even one pixel shows.
    const auto before = pc98().gfx.pixel;
    gfx_set_fill(solid_pattern, 5);
    gfx_flood_fill(120, 100, 4);  // on the outline
    EXPECT_EQ(pc98().gfx.pixel, before);
    gfx_flood_fill(100, 100, 4);
    EXPECT_EQ(pixel(100, 100), 5);
    // The top of the circle is at y = 80: 81 is the first row inside and 79 the first outside.
    EXPECT_EQ(pixel(100, 81), 5);
    EXPECT_EQ(pixel(100, 79), 0);
    EXPECT_EQ(pixel(121, 100), 0);
    EXPECT_EQ(count_colour(75, 75, 125, 125, 4), count_colour(0, 0, 639, 399, 4));
    const int filled = count_colour(0, 0, 639, 399, 5);
    // The disc's area is about 1257. The tolerance is one circumference, about 126, because the
    // outline pixels are not filled and the edge is stepped.
    EXPECT_NEAR(filled, 3.14159 * 20 * 20, 3.14159 * 2 * 20);
}

TEST_F(Graphics, FloodFillWithPatternOrTheSameColourEnds) {
    // A pattern whose pixels keep the colours already there, and one that paints the border colour:
    // both end and cover the region exactly once.
    gfx_set_colour(1);
    // Spans the full width and so splits the plane into two closed regions: 5 rows above and 394
    // below.
    gfx_line(0, 5, 639, 5);
    // Filling 0 over 0 leaves no visible trace, so a fill that judged by colour alone which pixels
    // are done would not end.
    gfx_set_fill(solid_pattern, 0);
    gfx_flood_fill(0, 0, 1);
    EXPECT_EQ(count_colour(0, 0, 639, 4, 0), 640 * 5);
    gfx_set_background(2);
    gfx_set_fill(checker_pattern, 1);
    gfx_flood_fill(300, 200, 1);
    EXPECT_EQ(count_colour(0, 6, 639, 399, 1) + count_colour(0, 6, 639, 399, 2), 640 * 394);
    EXPECT_EQ(count_colour(0, 0, 639, 4, 0), 640 * 5);
}

TEST_F(Graphics, StrokedTextStaysInItsCells) {
    // Small letters use the strokes of the capitals, and a character without a glyph gives a null
    // pointer.
    EXPECT_STREQ(stroke_glyph('a'), stroke_glyph('A'));
    EXPECT_EQ(stroke_glyph('@'), nullptr);
    for (unsigned char c : std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-.:/+="))
        EXPECT_NE(stroke_glyph(c), nullptr) << c;
    gfx_set_colour(3);
    const auto generation = pc98().gfx.generation;
    // Starting at row -4, the 16-pixel cells end at row 11 and their top four rows are cut off.
    // The columns run from 264 to 264 + 112 - 1 = 375.
    gfx_text(264, -4, "TALYXAN", 4, 1, 2);  // seven cells of 16 x 16 pixels
    EXPECT_GT(pc98().gfx.generation, generation);
    // Asks for more than ten pixels a letter on average, enough to show that strokes were drawn.
    EXPECT_GT(count_colour(264, 0, 264 + 7 * 16 - 1, 11, 3), 7 * 10);
    EXPECT_EQ(count_colour(0, 0, 639, 399, 3), count_colour(264, 0, 264 + 7 * 16 - 1, 11, 3));
    reset_pc98();
    gfx_set_colour(3);
    gfx_text(0, 0, "T", 1);
    // At size 1 the letter has to fit in 4 x 8 pixels.
    EXPECT_GT(count_colour(0, 0, 3, 7, 3), 3);
    EXPECT_EQ(count_colour(0, 0, 639, 399, 3), count_colour(0, 0, 3, 7, 3));
}

}  // namespace
}  // namespace talyx
