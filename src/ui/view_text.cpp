/*
 * Shows a list block in a window until Esc is pressed. The loop redraws through draw_lines only
 * when the first visible line has changed, then waits for a key and moves that line by one within
 * the list. On leaving, the shade and the saved cells are popped and the earlier cursor type is
 * set again.
 */
#include "ui/view_text.h"

// The read-only text viewer: a window over a list of lines, scrolled one line at a time.
#include "machine/console_driver.h"
#include "ui/keys.h"
#include "ui/list_block.h"
#include "ui/menu.h"
#include "ui/screen.h"

namespace talyx {
namespace {

void draw_lines(int left, int top, int width, int height, const ListBlock& lines, int n, int first) {
    int bottom = top + height - 1;
    for (int r = 0; r < height; ++r) {
        int index = first + r;
        // Lines count from 1, and rows past line n get an empty text.
        std::string_view line = index <= n ? std::string_view(lines[static_cast<std::size_t>(index)]) : "";
        int row = top + r;
        // The last text row is also the window's bottom line, so it keeps the frame attribute.
        screen_rect(left, row, left + width - 1, row, rect_fill_attrs,
                    row == bottom ? COLOR(colour_hframe) : COLOR(colour_window));
        put_text(left + 1, row, fit_to_width(line, width - 1));
    }
}

}  // namespace

void view_text(int left, int top, int width, int height, const ListBlock& lines, std::string_view title) {
    int saved_cursor = cursor_type();
    set_cursor(0);
    int right = left + width - 1;
    int bottom = top + height - 1;
    open_window(left, top, right, bottom, title, "", 1);
    int n = list_count(lines);
    int first = 1;
    // Differs from any valid first line, so the first pass draws.
    int shown = 0;
    int code = 0;
    std::string key_text;
    std::uint8_t ch = 0;
    for (;;) {
        if (first != shown) {
            draw_lines(left, top, width, height, lines, n, first);
            shown = first;
        }
        read_key(code, key_text, ch);
        if (code == key::esc) break;
        if (code == key::up || code == key::roll_down || code == key::ctrl_e) {
            if (first > 1) --first;
        } else if (code == key::down || code == key::roll_up || code == key::ctrl_x) {
            if (first + height <= n) ++first;
        }
    }
    pop_shade();
    restore_area();
    set_cursor(saved_cursor);
}

}  // namespace talyx
