// Line modes, text attribute, console colour and the text cursor.
#include <string>

#include "machine/console_driver.h"
#include "machine/text_display.h"
#include "ui/screen.h"
#include "ui/ui_state.h"

namespace talyx {

void set_line_mode(int mode) {
    // Any other value takes the layout it asks for: above 23 the 25-row display, else the 20-row one.
    if (mode != 19 && mode != 20 && mode != 24 && mode != 25) mode = mode > 23 ? 25 : 20;
    console_write(mode <= 20 ? "\x1b[>3h" : "\x1b[>3l");
    console_write(mode == 19 || mode == 24 ? "\x1b[>1l" : "\x1b[>1h");
    ui().screen_lines = mode;
    ui().message_row = (ui().screen_lines + 1) / 5 * 5 - 2;
}

int pixel_rows_per_text_row() { return ui().screen_lines >= 24 ? 16 : 20; }

void set_console_colour(std::uint8_t attr) {
    static constexpr char digits[] = "04261537";
    std::string esc = "\x1b[3";
    esc += digits[attr_colour(attr)];
    esc += 'm';
    console_write(esc);
}

}  // namespace talyx
