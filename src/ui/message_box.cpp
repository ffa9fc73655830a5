#include "ui/message_box.h"

// The message box: notices of about a second, boxes left open while work goes on, and key waits
// (y/n questions).
#include <algorithm>

#include "machine/console_driver.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/ui_state.h"

namespace talyx {
namespace {

// The box is columns 5-76 and rows y to y + 2.
int box_row() { return std::min(ui().message_row - 1, ui().screen_lines - 2); }

// The rows a box and its frame cover, columns 3-77 and rows y - 1 to y + 2, kept on the hidden page
// while the box is shown. A text longer than the box runs on past its frame (up to 80 bytes, into the
// next row): then the rows' whole width is kept, so that all of it goes when the box closes.
struct StashColumns {
    int left, right;
};
constexpr StashColumns box_columns{3, 77}, whole_width{1, 80};
// The columns kept for the box now shown or left open.
void set_stashed(StashColumns c) {
    ui().box_stash_left = c.left;
    ui().box_stash_right = c.right;
}

// The text starts at column 10; past column 77 it leaves the columns of the box.
bool runs_past_box(std::string_view text) { return 9 + static_cast<int>(text.size()) > box_columns.right; }

void stash_rows(int y, StashColumns c) { screen_rect(c.left, y - 1, c.right, y + 2, rect_to_hidden, 0); }
void unstash_rows(int y) { screen_rect(ui().box_stash_left, y - 1, ui().box_stash_right, y + 2, rect_from_hidden, 0); }

}  // namespace

void message_box(std::string_view text, char& key) {
    int y = box_row();
    if (ui().box_closed) {
        const StashColumns kept = runs_past_box(text) ? whole_width : box_columns;
        set_stashed(kept);
        stash_rows(y, kept);
    } else {
        // A box left open is replaced: its stash still holds the screen under both, its shade goes.
        erase_shade(5, ui().open_box_row + 2);
        ui().box_closed = true;
        y = ui().open_box_row;
        if (runs_past_box(text) && ui().box_stash_left != whole_width.left) {
            // The columns beside the first box are still as they were: keep them too.
            stash_rows(y, {whole_width.left, box_columns.left - 1});
            stash_rows(y, {box_columns.right + 1, whole_width.right});
            set_stashed(whole_width);
        }
    }
    draw_window(5, y, 76, y + 2, "", "", 1);
    push_shade(5, y, 76, y + 2);
    screen_rect(5, y + 1, 76, y + 1, rect_fill_attrs, COLOR(colour_message));
    put_text(10, y + 1, text);
    beep(50);

    int saved_cursor = cursor_type();
    if (key == 'W') {
        set_cursor(0);
        wait_seconds(1);
        set_cursor(saved_cursor);
    } else if (key == 'R') {
        ui().box_closed = false;
        ui().open_box_row = y;
        return;
    } else {
        locate_cursor(std::min(10 + static_cast<int>(text.size()) + 1, 80), y + 1);
        set_cursor(1);
        bool was_busy = ui().help_busy;
        ui().help_busy = true;
        key = static_cast<char>(wait_answer_key());
        ui().help_busy = was_busy;
        set_cursor(saved_cursor);
    }
    pop_shade();
    unstash_rows(y);
    redraw_shades();
}

void close_message_box() {
    if (ui().box_closed) return;
    ui().box_closed = true;
    unstash_rows(ui().open_box_row);
    erase_shade(5, ui().open_box_row + 2);
    redraw_shades();
}

}  // namespace talyx
