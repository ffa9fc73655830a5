#pragma once
// The drawing layer under every screen: cells, colour slots, string output, rectangle operations,
// saved areas, window frames, shade boxes, backdrop, title bar, line modes, key guide and clock.
// Columns are 1-80, rows 1 to screen_lines.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "ui/ui_state.h"

namespace talyx {

// Colour slots COLOR0 .. COLORD (indexes 0-13).
enum ColourSlot : int {
    colour_text = 0,
    colour_title = 1,
    colour_window = 2,
    colour_vframe = 3,
    colour_hframe = 4,
    colour_message = 5,
    colour_cursor_bar = 6,
    colour_chosen = 7,
    colour_gfx_background = 8,
    colour_backdrop = 9,
    colour_shade = 10,
    colour_dos_text = 11,
    colour_dos_background = 12,
    colour_dos_backdrop = 13
};
inline std::uint8_t& COLOR(int slot) { return ui().colour_slot[static_cast<std::size_t>(slot)]; }
// Sets the defaults of every slot from the start-up attribute A (reverse form R, title form H).
void set_default_colours(std::uint8_t startup_attr);

// String output into cells (attributes left as they are). At most 80 bytes.
void put_text(int col, int row, std::string_view text);
// put_text, then every cell written gets the attribute attr.
void put_text_attr(int col, int row, std::string_view text, std::uint8_t attr);
// Text-window output at (col, row): the cells get the current text attribute (set_text_attr: colour,
// reverse and underline, always shown) and the cursor ends after the text.
void write_text(int col, int row, std::string_view text);

// Rectangle operations, inclusive: scroll up or down value rows, shift left or right value columns, fill
// the character words or the attributes with value, copy to the hidden page and back from it.
enum RectOp : int {
    rect_scroll_up = 1,
    rect_scroll_down,
    rect_shift_left,
    rect_shift_right,
    rect_fill_codes,
    rect_fill_attrs,
    rect_to_hidden,
    rect_from_hidden
};
void screen_rect(int left, int top, int right, int bottom, RectOp op, int value);

// Saved-area stack (at most ten records, 4,000 cells).
void save_area(int left, int top, int right, int bottom);
void save_window_area(int left, int top, int right, int bottom);
void restore_area();
int saved_area_depth();  // 1 when nothing is saved

// Window frame: style 0 frame only, 1 and 2 also blank and colour the inside.
void draw_window(int left, int top, int right, int bottom, std::string_view title, std::string_view footer, int style);

// A window over what it covers: save_window_area, draw_window and push_shade with the same corners.
void open_window(int left, int top, int right, int bottom, std::string_view title, std::string_view footer, int style);
// Closes the newest window open_window opened: pop_shade, redraw_shades, restore_area.
void close_window();

// Shade boxes on the graphics plane under open windows (at most eight, newest first).
void push_shade(int left, int top, int right, int bottom);
void pop_shade();
void redraw_shades();
void clear_shades();
// Removes the newest box with this left and bottom from the list and draws it off; false when none.
bool erase_shade(int left, int bottom);
int shade_count();  // boxes in the list (0-8)

void draw_backdrop();
void draw_title_bar(std::string_view title, std::string_view subtitle, int band);
void clear_body(int keep);  // blank rows 2 .. screen_lines - 1; cursor to (1, 2)

void set_line_mode(int mode);  // 19, 20, 24 or 25
void set_console_colour(std::uint8_t attr);

// Function-key guide: kind 0 empties the row, kinds 2-16 draw their labels.
void show_key_guide(int kind, int from_bottom);
// Pixel rows per text row on the graphics plane: 16 on the 25-row display, 20 on the 20-row display.
int pixel_rows_per_text_row();

// Clock at (72, 1), redrawn when the second changed (while ui().clock_on).
void show_clock();

}  // namespace talyx
