// Line modes, text attribute, console colour and the text cursor.
#include "console/platform.h"
#include "console/screen.h"

#include <string>

namespace talyx {

void set_line_mode(int mode) {
    // Any other value takes the layout it asks for: above 23 the 25-row display, else the 20-row one.
    if (mode != 19 && mode != 20 && mode != 24 && mode != 25) mode = mode > 23 ? 25 : 20;
    dos_console_write(mode <= 20 ? "\x1b[>3h" : "\x1b[>3l");
    dos_console_write(mode == 19 || mode == 24 ? "\x1b[>1l" : "\x1b[>1h");
    screen_lines = mode;
    message_row = (screen_lines + 1) / 5 * 5 - 2;
}

int pixel_rows_per_text_row() { return screen_lines >= 24 ? 16 : 20; }

void set_text_attr(std::uint8_t attr) { text_set_attr(attr); }

void set_console_colour(std::uint8_t attr) {
    static constexpr char digits[] = "04261537";
    std::string esc = "\x1b[3";
    esc += digits[attr_colour(attr)];
    esc += 'm';
    dos_console_write(esc);
}

void set_cursor(int type) { text_set_cursor_type(type); }
int cursor_type() { return pc98().text.cursor_type; }
void locate_cursor(int col, int row) { text_set_cursor(col, row); }
int cursor_col() { return pc98().text.cursor_col; }
int cursor_row() { return pc98().text.cursor_row; }

}  // namespace talyx
