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
#include "ui/list_editor.h"
#include "ui/screen.h"
#include "ui/ui_state.h"

namespace talyx {

namespace {

// Lets the user mark the items of an interchange job, and for CSV export also set their type, in a
// scrolling list. select_items works on a copy of the caller's flags and hands the generic list
// editor callbacks that draw, mark, highlight and step through that copy. Each edit changes one
// flag bit, and the copy is written back only on confirmation. stored_flags separately turns the
// digit kept in an attribute string into the same bits.
constexpr int list_left = 10, list_right = 72, list_top = 14;

// Filled once by select_items and then shared by the callbacks. Outside CSV export there is no
// type column, so both columns are equal.
struct SelectionView {
    int mode = 1;
    int type_col = 0;  // column of the type (mode 1) or the mark
    int mark_col = 0;
};

std::string type_text(std::uint8_t f) { return sj((f & item_flag::character_type) ? "文字型" : "数値型"); }
std::string mark_text(int mode, std::uint8_t f) {
    const bool on = (f & item_flag::selected) != 0;
    if (mode == selection_mode::csv_export) return sj(on ? " ○ " : " × ");
    return sj(on ? "○" : "×");
}

void draw_row(const SelectionView& v, const ItemFlags& flags, int item, int row) {
    // Blanks the whole row first, so a shorter line leaves no remains of the item shown there
    // before scrolling.
    screen_rect(list_left, row, list_right, row, rect_fill_codes, 32);
    put_text(list_left, row, item_list_line(item, fetch_text(store().item_names, item), store().definition.name_width));
    const std::uint8_t f = flags[static_cast<std::size_t>(item)];
    if (v.mode == selection_mode::csv_export) put_text(v.type_col, row, type_text(f));
    put_text(v.mark_col, row, mark_text(v.mode, f));
}

// The type and mark of the current item in reverse while a key is awaited.
void highlight(const SelectionView& v, int row, bool on) {
    const std::uint8_t attr =
        on ? static_cast<std::uint8_t>(COLOR(colour_window) | attr_reverse) : COLOR(colour_window);
    const int from = v.mode == selection_mode::csv_export ? v.type_col : v.mark_col;
    // Both marks of a mode are equally wide, so the flags passed here do not matter; the end is
    // held inside the window.
    const int to = v.mark_col + static_cast<int>(mark_text(v.mode, 0).size()) - 1;
    screen_rect(from, row, std::min(to, list_right), row, rect_fill_attrs, attr);
}

// Touches only the given bit: clearing character_type in 3 leaves 2, still selected.
void set_flag(std::uint8_t& f, std::uint8_t flag, bool on) {
    f = on ? static_cast<std::uint8_t>(f | flag) : static_cast<std::uint8_t>(f & ~flag);
}

// f4 and f5: the character or numeric type of the current item (CSV export only), then the next item.
ListMove type_step(const SelectionView& v, ItemFlags& work, ListEditor& list, int code) {
    if (code != key::f1 + 3 && code != key::f1 + 4) return ListMove::stay;
    if (v.mode == selection_mode::csv_export) {
        set_flag(work[static_cast<std::size_t>(list.current)], item_flag::character_type, code == key::f1 + 3);
        list.draw_row(list.current, list.row());
    }
    // In the other modes the two keys change nothing but still move on.
    return ListMove::next;
}

int guide_kind(int mode) {
    if (mode == selection_mode::csv_export) return 10;
    if (mode == selection_mode::csv_import) return 13;
    return 14;
}

}  // namespace

std::uint8_t stored_flags(std::string_view attributes) {
    const char d = csv_flag(attributes);
    // The digit is the flag byte itself: "2" is selected and numeric, "3" selected and character
    // type.
    return (d >= '0' && d <= '3') ? static_cast<std::uint8_t>(d - '0') : 0;
}

bool select_items(int mode, ItemFlags& flags) {
    ItemFlags work = flags;
    SelectionView v;
    v.mode = mode;
    // With a name width of 20 the type starts at column 37 and, in CSV export, the mark at 43,
    // right after the six columns of the type text.
    v.type_col = list_left + store().definition.name_width + 7;
    v.mark_col = mode == selection_mode::csv_export ? v.type_col + 6 : v.type_col;
    // Keeps at least one row on a short screen; 25 lines give 9 rows, 14 to 22.
    const int rows = std::max(1, ui().screen_lines - 3 - list_top + 1);
    show_key_guide(guide_kind(mode), 1);
    open_window(list_left, list_top, list_right, list_top + rows - 1, "", "", 1);
    ListEditor list;
    list.view = {list_left, list_right, list_top, list_top + rows - 1, store().definition.item_count};
    list.settings.redraw_current = false;
    list.settings.show_cursor = false;
    list.settings.flush_type_ahead = true;
    list.settings.shift_return = ShiftReturn::by_code_or_text;
    list.settings.marks = mode == selection_mode::csv_import ? ListMarks::rows : ListMarks::all;
    list.draw_row = [&v, &work](int item, int row) { draw_row(v, work, item, row); };
    list.set_mark = [&work](int item, bool on) {
        set_flag(work[static_cast<std::size_t>(item)], item_flag::selected, on);
    };
    // The callbacks refer to locals of this function, list included, so they must not outlive the
    // run_list_editor call below.
    list.highlight = [&v, &list](int item, bool on) { highlight(v, list.view.row_of(item), on); };
    list.step = [&v, &work](ListEditor& l, const ListKey& key) { return type_step(v, work, l, key.code); };
    draw_list_rows(list.view, list.draw_row);
    const bool confirmed = run_list_editor(list) == ListMove::keep;
    close_window();
    show_key_guide(0, 1);
    if (confirmed) flags = work;
    return confirmed;
}

}  // namespace talyx
