// The item list of the entry screen: one row per item, its list line and its value, scrolled a row at
// a time.
#include <algorithm>

#include "datastore/store_state.h"
#include "entry/data_entry_form.h"
#include "jobkit/item_list_line.h"
#include "text/text_utils.h"
#include "ui/list_editor.h"
#include "ui/screen.h"
#include "ui/ui_state.h"

namespace talyx {

namespace {

// Draws the item list and keeps the current item in view. entry_layout derives rows and columns
// from the screen height and the name width, and the drawing functions map rows to items through
// top_item. scroll_to_current changes top_item and draws just the row that appears, so the other
// rows must already show the list as it stood.
constexpr int frame_left = 2, frame_right = 79;

// With top_item 5 and first_row 3, row 6 shows item 8. The result can lie past the last item.
int item_on_row(const EntryLayout& layout, const EntryState& state, int row) {
    return state.top_item + row - layout.first_row;
}

}  // namespace

EntryLayout entry_layout() {
    EntryLayout layout;
    layout.last_row = ui().screen_lines - 2;
    // A name column too wide for the row still leaves a field of one byte before the frame's right edge.
    const int name_width = store().definition.name_width;
    // A name width of 20 gives column 29 and 50 bytes, ending at column 78; a width of 75 gives
    // column 78 and 1 byte.
    layout.value_col = std::clamp(name_width + 9, 9, frame_right - 1);
    layout.field_width = std::clamp(70 - name_width, 1, frame_right - layout.value_col);
    return layout;
}

void draw_item_row(const EntryLayout& layout, int item, int row) {
    // Rows past the last item are skipped and keep the blanks draw_item_rows put there.
    if (item < 1 || item > store().definition.item_count) return;
    const std::size_t line_room = static_cast<std::size_t>(layout.value_col - frame_left);
    const std::string line = item_list_line(item, fetch_text(store().item_names, item), store().definition.name_width);
    put_text(frame_left, row, cut_text(line, line_room));
    const std::string& value = fetch_text(store().record_values, item);
    put_text(layout.value_col, row, cut_text(value, static_cast<std::size_t>(layout.field_width)));
}

void draw_item_rows(const EntryLayout& layout, const EntryState& state) {
    screen_rect(frame_left, layout.first_row, frame_right, layout.last_row, rect_fill_codes, ' ');
    for (int row = layout.first_row; row <= layout.last_row; ++row)
        draw_item_row(layout, item_on_row(layout, state, row), row);
}

void scroll_to_current(const EntryLayout& layout, EntryState& state) {
    ListView view{frame_left,    frame_right, layout.first_row, layout.last_row, store().definition.item_count,
                  state.top_item};
    const RowDrawer draw = [&layout](int item, int row) { draw_item_row(layout, item, row); };
    state.current_item = scroll_to_item(view, state.current_item, draw, true);
    state.top_item = view.top;
}

}  // namespace talyx
