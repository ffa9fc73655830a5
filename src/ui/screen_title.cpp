// The patterned backdrop and the title bar on the graphics plane and the top and bottom rows.
#include <string>

#include "machine/console_driver.h"
#include "machine/graphics.h"
#include "machine/graphics_plane.h"
#include "machine/machine.h"
#include "machine/text_display.h"
#include "ui/screen.h"
#include "ui/screen_internal.h"
#include "ui/ui_state.h"

namespace talyx {

namespace {

void fill_rows(const std::array<std::uint8_t, 8>& pattern, int colour, int y1, int y2) {
    gfx_set_fill(pattern, colour);
    gfx_bar(0, y1, gfx_width - 1, y2);
}

}  // namespace

void draw_backdrop() {
    gfx_viewport(0, 0, gfx_width - 1, gfx_height - 1);
    gfx_set_background(COLOR(colour_gfx_background));
    const int s = ui().screen_lines >= 24 ? 385 : 381;
    fill_rows(checker_pattern, COLOR(colour_backdrop), 0, s);
    // Starts on row s again, so the last patterned row turns solid.
    fill_rows(solid_pattern, COLOR(colour_gfx_background) >= 2 ? 1 : 0, s, gfx_height - 1);
}

// Adds a dash on both sides until there are at least 72 bytes: 70 bytes become 72, 71 become 73,
// and longer text comes back unchanged.
std::string pad_subtitle(std::string_view subtitle) {
    std::string s(subtitle);
    while (s.size() < 72) s = "-" + s + "-";
    return s;
}

void draw_title_bar(std::string_view title, std::string_view subtitle, int band) {
    clear_body(1);
    gfx_set_colour(1);
    const bool rows20 = ui().screen_lines <= 20;
    const int f = rows20 ? 380 : 384;
    const int e = rows20 ? 17 : 15;
    const int mode = gfx_mode();
    // In the 20-row layout the bar reaches down to 17 and the lower strip starts at 380. Here they
    // end at 15 and start at 384, so the rows between get the pattern again; the solid fills below
    // must follow, as they take over rows 15 and 384.
    if (ui().screen_lines > 20) {
        fill_rows(checker_pattern, COLOR(colour_backdrop), 380, 384);
        fill_rows(checker_pattern, COLOR(colour_backdrop), 15, 17);
    }
    const int low = COLOR(colour_gfx_background) == 0 ? 0 : mode == 0 ? 1 : 8;
    fill_rows(solid_pattern, low, f, gfx_height - 1);
    // A nonzero band leaves rows 0-14 as they are and fills only from 15 to e; the title text is
    // then left out too.
    fill_rows(solid_pattern, mode == 0 ? 7 : 15, band == 0 ? 0 : 15, e);
    gfx_line(0, e, gfx_width - 1, e);
    // Starts 8 pixels left of the centre for each byte: a title of 10 bytes begins at x 240.
    if (band == 0) gfx_text(320 - 8 * static_cast<int>(title.size()), -4, title, 4, 1, 2);

    set_cell_attrs(1, 1, text_cols, 0x21);
    put_text_attr(5, ui().screen_lines, pad_subtitle(subtitle), text_window_attr(0xA1));
    set_text_attr(COLOR(colour_text));
    locate_cursor(1, 1);
    text_touched();
}

}  // namespace talyx
