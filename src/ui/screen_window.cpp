// Window frames drawn with cell attributes: underlines for the horizontal lines, the vertical-line
// bit for the sides.
#include "machine/console_driver.h"
#include "machine/machine.h"
#include "machine/text_display.h"
#include "ui/screen.h"
#include "ui/screen_internal.h"

namespace talyx {

namespace {

std::uint8_t& attr_at(int col, int row) {
    return pc98().text.page[0].attr[static_cast<std::size_t>(cell_index(col, row))];
}

bool on_page(int col, int row) { return col >= 1 && col <= text_cols && row >= 1 && row <= text_rows; }

// Drops cells off the page, since attr_at does no check: a window with left 1 has its left side in
// column 0.
void set_attr(int col, int row, std::uint8_t a) {
    if (on_page(col, row)) attr_at(col, row) = a;
}

}  // namespace

// The frame lies outside the given area on the left, top and right, but its bottom line is the row
// bottom itself. Styles other than 1 and 2 draw the frame over the present contents without
// clearing them.
void draw_window(int left, int top, int right, int bottom, std::string_view title, std::string_view footer, int style) {
    const int l = left - 1, t = top - 1, r = right + 1;
    const int saved_col = cursor_col(), saved_row = cursor_row();

    if (style == 1 || style == 2) {
        // Style 1 also blanks the column left of the frame, if the page has one.
        const int first = style == 1 && l > 1 ? l - 1 : l;
        screen_rect(first, title.empty() ? top : t, r, bottom, rect_fill_codes, 32);
        screen_rect(first, top, right, bottom, rect_fill_attrs, COLOR(colour_window));
    }
    const auto vframe = COLOR(colour_vframe);
    const auto hframe = COLOR(colour_hframe);
    const auto corner = static_cast<std::uint8_t>(vframe + 8);
    // A cell that already carries a vertical line becomes a corner, so that a line ending here
    // from above is not cut.
    for (int c = l; c <= right; ++c)
        if (on_page(c, t)) attr_at(c, t) = (attr_at(c, t) & attr_vline) ? corner : hframe;
    for (int c = l; c <= right; ++c) set_attr(c, bottom, hframe);
    for (int row = top; row <= bottom; ++row) {
        set_attr(l, row, vframe);
        set_attr(r, row, vframe);
    }
    // Comes after the side loop, which has just overwritten this cell of the bottom line with the
    // plain side attribute.
    set_attr(l, bottom, corner);

    const auto text_attr = text_window_attr(COLOR(colour_title));
    if (!title.empty()) put_text_attr(left, t, title, text_attr);
    if (!footer.empty()) {
        put_text_attr(left, bottom, footer, text_attr);
        const std::size_t n = footer.size() < 80 ? footer.size() : 80;
        // Each 01h byte becomes a blank with the line attribute, so the bottom line shows between
        // the labels.
        for (std::size_t i = 0; i < n; ++i)
            if (footer[i] == '\x01') put_text_attr(left + static_cast<int>(i), bottom, " ", hframe);
    }
    set_text_attr(COLOR(colour_text));
    locate_cursor(saved_col, saved_row);
    text_touched();
}

// The save must come first, because draw_window overwrites the cells that restore_area brings
// back.
void open_window(int left, int top, int right, int bottom, std::string_view title, std::string_view footer, int style) {
    save_window_area(left, top, right, bottom);
    draw_window(left, top, right, bottom, title, footer, style);
    push_shade(left, top, right, bottom);
}

// Undoes the newest open_window, so windows must close in reverse order. The remaining shades are
// redrawn after the pop, which may have painted over them.
void close_window() {
    pop_shade();
    redraw_shades();
    restore_area();
}

}  // namespace talyx
