// The item-selection screen: one row per item (its list line, then its type and mark), scrolling like
// the attribute editors, function keys to mark items.
#include "maintenance/item_selection.h"

#include "datastore/attribute_string.h"
#include "datastore/definition.h"
#include "datastore/item_tables.h"
#include "datastore/store_state.h"
#include "jobkit/csv_format.h"
#include "jobkit/item_list_line.h"
#include "machine/console_driver.h"
#include "machine/text_display.h"
#include "text/number_text.h"
#include "text/sjis.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/ui_state.h"

namespace talyx {

namespace {

constexpr int list_left = 10, list_right = 72, list_top = 14;

struct SelectionView {
    int mode = 1;
    int items = 0;
    int top = 1;  // the item on the first row
    int rows = 1;
    int type_col = 0;  // column of the type (mode 1) or the mark
    int mark_col = 0;
};

std::string type_text(std::uint8_t f) { return sj((f & item_flag::character_type) ? "文字型" : "数値型"); }
std::string mark_text(int mode, std::uint8_t f) {
    const bool on = (f & item_flag::selected) != 0;
    if (mode == selection_mode::csv_export) return sj(on ? " ○ " : " × ");
    return sj(on ? "○" : "×");
}

void draw_row(const SelectionView& v, const ItemFlags& flags, int item) {
    const int row = list_top + item - v.top;
    if (row < list_top || row >= list_top + v.rows) return;
    screen_rect(list_left, row, list_right, row, rect_fill_codes, 32);
    if (item < 1 || item > v.items) return;
    put_text(list_left, row, item_list_line(item, fetch_text(store().item_names, item), store().definition.name_width));
    const std::uint8_t f = flags[static_cast<std::size_t>(item)];
    if (v.mode == selection_mode::csv_export) put_text(v.type_col, row, type_text(f));
    put_text(v.mark_col, row, mark_text(v.mode, f));
}

void draw_rows(const SelectionView& v, const ItemFlags& flags) {
    for (int r = 0; r < v.rows; ++r) draw_row(v, flags, v.top + r);
}

// The type and mark of the current item in reverse while a key is awaited.
void highlight(const SelectionView& v, int item, bool on) {
    const int row = list_top + item - v.top;
    const std::uint8_t attr =
        on ? static_cast<std::uint8_t>(COLOR(colour_window) | attr_reverse) : COLOR(colour_window);
    const int from = v.mode == selection_mode::csv_export ? v.type_col : v.mark_col;
    const int to = v.mark_col + static_cast<int>(mark_text(v.mode, 0).size()) - 1;
    screen_rect(from, row, std::min(to, list_right), row, rect_fill_attrs, attr);
}

int guide_kind(int mode) {
    if (mode == selection_mode::csv_export) return 10;
    if (mode == selection_mode::csv_import) return 13;
    return 14;
}

}  // namespace

std::uint8_t stored_flags(std::string_view attributes) {
    const char d = csv_flag(attributes);
    return (d >= '0' && d <= '3') ? static_cast<std::uint8_t>(d - '0') : 0;
}

bool select_items(int mode, ItemFlags& flags) {
    ItemFlags work = flags;
    SelectionView v;
    v.mode = mode;
    v.items = store().definition.item_count;
    v.rows = std::max(1, ui().screen_lines - 3 - list_top + 1);
    v.type_col = list_left + store().definition.name_width + 7;
    v.mark_col = mode == selection_mode::csv_export ? v.type_col + 6 : v.type_col;
    show_key_guide(guide_kind(mode), 1);
    open_window(list_left, list_top, list_right, list_top + v.rows - 1, "", "", 1);
    draw_rows(v, work);
    int current = 1;
    bool confirmed = false;
    const bool types = mode == selection_mode::csv_export;
    const bool all_keys = mode != selection_mode::csv_import;
    for (;;) {
        if (v.items == 0) current = 0;
        // Keep the current item on screen: one row of scrolling at a time, as the attribute editors do.
        if (current >= 1 && current < v.top) {
            v.top = current;
            screen_rect(list_left, list_top, list_right, list_top + v.rows - 1, rect_scroll_down, 1);
            draw_row(v, work, current);
        } else if (current >= v.top + v.rows) {
            v.top = current - v.rows + 1;
            screen_rect(list_left, list_top, list_right, list_top + v.rows - 1, rect_scroll_up, 1);
            draw_row(v, work, current);
        }
        if (current >= 1) highlight(v, current, true);
        int code = 0;
        std::string key_text;
        std::uint8_t ch = 0;
        set_cursor(0);
        read_key(code, key_text, ch);
        if (current >= 1) highlight(v, current, false);
        flush_keys();
        auto& f = work[static_cast<std::size_t>(std::max(current, 0))];
        auto next = [&] {
            if (current < v.items) ++current;
        };
        auto redraw_current = [&] {
            if (current >= 1) draw_row(v, work, current);
        };
        if (code == key::esc) break;
        if (code == key::f1 + 9 || (code == key::ret + key::shift) || key_text == kt_shift_return) {
            confirmed = true;
            break;
        }
        if (code == key::up || code == key::ctrl_e) {
            if (current > 1) --current;
        } else if (code == key::down || code == key::ctrl_x) {
            next();
        } else if (current >= 1 && code == key::f1) {
            f = static_cast<std::uint8_t>(f | item_flag::selected);
            redraw_current();
            next();
        } else if (current >= 1 && code == key::f1 + 1) {
            f = static_cast<std::uint8_t>(f & ~item_flag::selected);
            redraw_current();
            next();
        } else if (current >= 1 && (code == key::f1 + 3 || code == key::f1 + 4)) {
            if (types) {
                if (code == key::f1 + 3) f = static_cast<std::uint8_t>(f | item_flag::character_type);
                else f = static_cast<std::uint8_t>(f & ~item_flag::character_type);
                redraw_current();
            }
            next();
        } else if (all_keys && (code == key::f1 + 5 || code == key::f1 + 6)) {
            for (int i = 1; i <= v.items; ++i) {
                auto& g = work[static_cast<std::size_t>(i)];
                g = code == key::f1 + 5 ? static_cast<std::uint8_t>(g | item_flag::selected)
                                        : static_cast<std::uint8_t>(g & ~item_flag::selected);
            }
            draw_rows(v, work);
        }
    }
    close_window();
    show_key_guide(0, 1);
    if (confirmed) flags = work;
    return confirmed;
}

}  // namespace talyx
