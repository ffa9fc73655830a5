/*
 * Checks what the screen layer draws on the graphics plane by sampling single pixels: box shades,
 * the checkered backdrop, the title bar and its strips. The order of set-up matters: the screen is
 * reset to a line count, gfx_start opens the plane, the colours are stored, and only then is
 * anything drawn, since drawing uses the colours in force. Positions depend on the display height,
 * as a text row is 16 pixels high with 25 rows and 20 with 20 rows. The expected numbers are
 * therefore mostly tables with one line for each mode.
 */
#include "machine/console_driver.h"
#include "machine/graphics_plane.h"
#include "machine/machine.h"
#include "support/screen_test_support.h"
#include "text/sjis.h"
#include "ui/ui_state.h"

namespace talyx {
namespace {

// The helper returns void because ASSERT_EQ leaves a function by a plain return. Background,
// backdrop and shade get three different colours, so one pixel tells which of them was drawn last.
void fresh_plane(int lines) {
    fresh_screen(lines);
    ASSERT_EQ(gfx_start(), 0);
    COLOR(colour_gfx_background) = 8;
    COLOR(colour_backdrop) = 9;
    COLOR(colour_shade) = 3;
    draw_backdrop();
}

// The pattern alternates along both axes: (0, 0) has an even sum and shows background 8, while (1,
// 0) and (0, 1) show backdrop 9.
bool checker_at(int x, int y) { return pixel(x, y) == (((x + y) & 1) ? 9 : 8); }

TEST(Shades, BoxGeometryInBothLineModes) {
    struct Case {
        int lines, y1, y2;
    };
    // Box (10, 5)-(30, 14): x 8 * 10 - 13 .. 8 * 30 + 2, y (5 - 1) * h .. h * 14 - 1.
    const Case cases[] = {{25, 64, 223}, {24, 64, 223}, {20, 80, 279}, {19, 80, 279}};
    for (const Case& c : cases) {
        fresh_plane(c.lines);
        SCOPED_TRACE(c.lines);
        push_shade(10, 5, 30, 14);
        // Two opposite corners are checked from both sides: the corner pixel has the shade colour,
        // and the next pixel outward still shows the backdrop. This catches a box that is one
        // pixel too large or too small.
        EXPECT_EQ(pixel(67, c.y1), 3);
        EXPECT_EQ(pixel(242, c.y2), 3);
        EXPECT_TRUE(checker_at(66, c.y1));
        EXPECT_TRUE(checker_at(243, c.y2));
        EXPECT_TRUE(checker_at(67, c.y1 - 1));
        EXPECT_TRUE(checker_at(242, c.y2 + 1));
        pop_shade();  // drawn off: the backdrop pattern again
        // Both steps are odd, so the samples fall on even and odd positions and cover both colours
        // of the pattern.
        for (int y = c.y1; y <= c.y2; y += 7)
            for (int x = 67; x <= 242; x += 5) ASSERT_TRUE(checker_at(x, y)) << x << "," << y;
        EXPECT_EQ(shade_count(), 0);
    }
}

TEST(Shades, ANinthBoxDropsTheOldestWhichStaysDrawn) {
    fresh_plane(25);
    // The left columns run 10, 18, ... 74. The list holds 8 boxes with the newest at index 0, so
    // index 0 has left 74, index 7 has left 18, and the box at 10 has fallen out.
    for (int i = 1; i <= 9; ++i) push_shade(2 + 8 * i, 2, 6 + 8 * i, 3);
    EXPECT_EQ(shade_count(), 8);
    EXPECT_EQ(ui().shades[0].left, 74);
    EXPECT_EQ(ui().shades[7].left, 18);
    while (shade_count() > 0) pop_shade();
    // Popping erases only boxes still in the list, so the one at column 10 stays on the plane. Its
    // left edge is x 8 * 10 - 13 = 67, and row 2 starts at y 16.
    EXPECT_EQ(pixel(8 * 10 - 13, 16), 3);  // the dropped box
    EXPECT_TRUE(checker_at(8 * 18 - 13, 16));
    pop_shade();  // an empty list: nothing happens
    EXPECT_EQ(shade_count(), 0);
}

TEST(Shades, EraseTakesTheNewestMatchAndRedrawKeepsTheRest) {
    fresh_plane(25);
    push_shade(5, 10, 70, 12);
    push_shade(5, 11, 70, 14);
    push_shade(5, 10, 70, 12);
    // The box is looked up by left column and bottom row, newest first. Bottoms 12, 14, 12 become
    // 14, 12: the copy pushed last goes and the first one stays in the list.
    EXPECT_TRUE(erase_shade(5, 12));
    EXPECT_EQ(shade_count(), 2);
    EXPECT_EQ(ui().shades[0].bottom, 14);
    EXPECT_EQ(ui().shades[1].bottom, 12);
    EXPECT_TRUE(checker_at(100, 9 * 16));  // the erased box is off (row 10 is not under the other)
    // Erasing also wiped the pixels of the identical older box, which is still listed. Only the
    // redraw brings it back, so erasing a shade that overlaps others needs this call afterwards.
    redraw_shades();
    EXPECT_EQ(pixel(100, 9 * 16), 3);
    EXPECT_FALSE(erase_shade(6, 12));
    clear_shades();
    EXPECT_EQ(shade_count(), 0);
}

TEST(Backdrop, CheckerDownToTheSolidStrip) {
    struct Case {
        int lines, strip, strip_colour;
        int background;
    };
    // The strip takes colour 1 over background 8, but colour 0 when the background itself is 1.
    // Its first row is y 385 on the 25-row display and y 381 on the 20-row one.
    const Case cases[] = {{25, 385, 1, 8}, {24, 385, 1, 8}, {20, 381, 1, 8}, {19, 381, 0, 1}};
    for (const Case& c : cases) {
        fresh_screen(c.lines);
        COLOR(colour_gfx_background) = static_cast<std::uint8_t>(c.background);
        COLOR(colour_backdrop) = 9;
        draw_backdrop();
        SCOPED_TRACE(c.lines);
        EXPECT_EQ(pixel(0, 0), c.background);  // 0 bit of 55h
        EXPECT_EQ(pixel(1, 0), 9);
        // Two neighbours in a checker are one of each colour, so their sum is fixed whichever
        // comes first: here 8 + 9 = 17 or 1 + 9 = 10.
        EXPECT_EQ(pixel(0, c.strip - 1) + pixel(1, c.strip - 1), c.background + 9);
        for (int x = 0; x < 8; ++x) EXPECT_EQ(pixel(x, c.strip), c.strip_colour);
        EXPECT_EQ(pixel(639, 399), c.strip_colour);
    }
}

TEST(LineMode, EscapeStringsAndMessageRow) {
    struct Case {
        int mode, message_row, display_rows;
        bool fkey_line;
    };
    // Modes 19 and 24 leave the last row to the function-key line, so the display has one row more
    // than the mode's number. The message row is the same for both modes of a pair.
    const Case cases[] = {{19, 18, 20, true}, {20, 18, 20, false}, {24, 23, 25, true}, {25, 23, 25, false}};
    for (const Case& c : cases) {
        fresh_screen();
        set_line_mode(c.mode);
        EXPECT_EQ(ui().screen_lines, c.mode);
        EXPECT_EQ(ui().message_row, c.message_row);
        EXPECT_EQ(pc98().text.display_rows, c.display_rows);
        EXPECT_EQ(pc98().text.fkey_line_shown, c.fkey_line);
        EXPECT_EQ(pixel_rows_per_text_row(), c.display_rows == 25 ? 16 : 20);
    }
}

TEST(TitleBar, SubtitlePaddedAPairAtATime) {
    struct Case {
        std::size_t length, padded;
    };
    // Dashes are added one on each side while the text is shorter than 72, so an odd length ends
    // at 73: 39 bytes get 17 on each side. From 72 up nothing is added.
    const Case cases[] = {{0, 72}, {3, 73}, {39, 73}, {71, 73}, {72, 72}, {75, 75}};
    for (const Case& c : cases) {
        const std::string padded = pad_subtitle(std::string(c.length, 'a'));
        EXPECT_EQ(padded.size(), c.padded);
        const std::size_t dashes = (c.padded - c.length) / 2;
        EXPECT_EQ(padded, std::string(dashes, '-') + std::string(c.length, 'a') + std::string(dashes, '-'));
    }
}

TEST(TitleBar, RowsAndBandOnThe25RowDisplay) {
    fresh_screen(25);
    ASSERT_EQ(gfx_start(), 0);
    COLOR(colour_backdrop) = 9;
    draw_backdrop();
    // Filling the page with x shows which cells the title bar writes: the 73-byte subtitle covers
    // columns 5 to 77 and leaves 4 cells before it and 3 after it.
    screen_rect(1, 1, 80, 25, rect_fill_codes, 'x');
    const std::string subtitle = " questionaire analyzer ver3.40 1993.04 ";
    draw_title_bar("TALYXAN", subtitle, 0);
    EXPECT_EQ(row_text(25), "xxxx" + std::string(17, '-') + subtitle + std::string(17, '-') + "xxx");
    EXPECT_EQ(attr_at(5, 25), 0xA1);
    EXPECT_EQ(attr_at(77, 25), 0xA1);
    EXPECT_EQ(row_text(24), std::string(80, ' '));
    EXPECT_EQ(attr_at(1, 1), 0x21);
    EXPECT_EQ(attr_at(80, 1), 0x21);
    EXPECT_EQ(cursor_col(), 1);
    EXPECT_EQ(cursor_row(), 1);
    // White band from y 0 with the title in colour 1 inside x 264-376, the line across y 15,
    // the checker strip below it and the solid strip from y 384 (COLOR8 0: colour 0).
    EXPECT_EQ(pixel(10, 0), 15);
    EXPECT_EQ(pixel(10, 14), 15);
    int title_pixels = 0;
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 640; ++x)
            if (pixel(x, y) == 1) {
                ++title_pixels;
                // The permitted range is 112 pixels wide and centred: 264 + 112 + 264 = 640.
                EXPECT_TRUE(x >= 264 && x < 376) << x;
            }
    EXPECT_GT(title_pixels, 50);
    for (int x = 0; x < 640; x += 13) EXPECT_EQ(pixel(x, 15), 1);
    EXPECT_EQ(pixel(0, 16) + pixel(1, 16), 9);
    // The backdrop alone would still be checkered here, as its own strip starts at y 385; the
    // title bar draws the solid strip one row higher.
    EXPECT_EQ(pixel(1, 384), 0);
}

TEST(TitleBar, PlainBandOnThe20RowDisplayInEightColours) {
    fresh_screen(20);
    // The mode must be in the environment before gfx_start. It is removed straight afterwards, so
    // that later tests start in the default mode.
    setenv("TALYX_GFX_MODE", "0", 1);
    ASSERT_EQ(gfx_start(), 0);
    unsetenv("TALYX_GFX_MODE");
    COLOR(colour_gfx_background) = 2;
    COLOR(colour_backdrop) = 5;
    draw_backdrop();
    draw_title_bar("TALYXAN", "abc", 1);
    EXPECT_EQ(pixel(0, 14) + pixel(1, 14), 2 + 5);  // band 1 starts at y 15
    EXPECT_EQ(pixel(300, 15), 7);
    EXPECT_EQ(pixel(300, 16), 7);
    EXPECT_EQ(pixel(300, 17), 1);  // the line across y 17
    EXPECT_EQ(pixel(300, 379) + pixel(301, 379), 2 + 5);
    EXPECT_EQ(pixel(300, 380), 1);  // COLOR8 nonzero in mode 0: colour 1
    // The subtitle has 35 dashes on each side, 73 cells in all; the compared slice stops at column
    // 76 and so holds only 34 of the last ones.
    EXPECT_EQ(row_text(20, 5, 76), std::string(35, '-') + "abc" + std::string(34, '-'));
}

TEST(TitleBar, BandRulesForEachLineModeAndGraphicsMode) {
    struct Case {
        int lines, mode, background, band;
        int strip;  // colour from y f (380 or 384) to 399
    };
    // COLOR8 nonzero: colour 1 in mode 0, 8 in mode 1; COLOR8 0: colour 0.
    const Case cases[] = {
        {25, 1, 0, 0, 0}, {24, 1, 3, 1, 8}, {25, 0, 1, 0, 1}, {19, 1, 5, 0, 8}, {20, 0, 0, 1, 0}, {20, 1, 2, 1, 8},
    };
    for (const Case& c : cases) {
        fresh_screen(c.lines);
        setenv("TALYX_GFX_MODE", c.mode == 0 ? "0" : "1", 1);
        ASSERT_EQ(gfx_start(), 0);
        unsetenv("TALYX_GFX_MODE");
        SCOPED_TRACE(testing::Message() << c.lines << " lines, mode " << c.mode << ", band " << c.band);
        COLOR(colour_gfx_background) = static_cast<std::uint8_t>(c.background);
        COLOR(colour_backdrop) = 4;
        gfx_set_fill(solid_pattern, 6);  // a plane without backdrop shows what the title bar draws
        gfx_bar(0, 0, gfx_width - 1, gfx_height - 1);
        // There is no draw_backdrop call in this test, so the background is set by hand; the 0
        // bits of the checker strips are expected in this colour.
        gfx_set_background(c.background);
        draw_title_bar("", "", c.band);
        const bool rows25 = c.lines > 20;
        const int e = rows25 ? 15 : 17, f = rows25 ? 384 : 380, white = c.mode == 0 ? 7 : 15;
        const int checker = 4 + c.background;  // a 1 bit and a 0 bit side by side
        EXPECT_EQ(pixel(300, 14), c.band == 0 ? white : 6);
        // With band 1 on 25 rows the line at y 15 leaves no white above it, so y 14 keeps the fill
        // colour 6. On 20 rows y 16 is white for both bands.
        EXPECT_EQ(pixel(300, e - 1), c.band == 0 || !rows25 ? white : 6);
        EXPECT_EQ(pixel(300, e), 1);  // the line across y e
        if (rows25) {
            EXPECT_EQ(pixel(300, 16) + pixel(301, 16), checker);  // the strips at y 15-17 and 380-384
            EXPECT_EQ(pixel(300, 382) + pixel(301, 382), checker);
        } else {
            EXPECT_EQ(pixel(300, 16), white);
            EXPECT_EQ(pixel(300, 382), c.strip);
        }
        // Between the upper and lower parts the title bar must draw nothing: the fill colour is
        // still there at y 379, just above them.
        EXPECT_EQ(pixel(300, 379), 6);
        EXPECT_EQ(pixel(300, f), c.strip);
        EXPECT_EQ(pixel(639, 399), c.strip);
    }
}

}  // namespace
}  // namespace talyx
