/*
 * Runs a scrolling list on the screen: a window of rows over numbered items, one of them current.
 * Each turn of run_list_editor scrolls the window until the current item shows, then gets a move
 * from key_pass or straight from the caller's step, and goes on until the move is neither
 * previous, next nor stay. Drawing, marking and highlighting are left to the caller's callbacks,
 * while the window position is kept in the ListView.
 */
#include "ui/list_editor.h"

#include "machine/console_driver.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace talyx {

namespace {

// Item numbers outside the list are skipped, so callers may pass every row of a window that the
// list does not fill.
void draw_item(const ListView& view, int item, const RowDrawer& draw) {
    if (draw && item >= 1 && item <= view.count) draw(item, view.row_of(item));
}

bool is_shift_return(const ListKey& key, ShiftReturn by) {
    const bool code = key.code == (key::shift | key::ret), text = key.text == kt_shift_return;
    switch (by) {
        case ShiftReturn::by_code: return code;
        case ShiftReturn::by_text: return text;
        default: return code || text;
    }
}

// The highlight is on only while a key is awaited. Without either setting below, a function key's
// letter stays in the type-ahead for the next read.
ListKey read_list_key(ListEditor& list, bool any_item) {
    const ListSettings& s = list.settings;
    if (any_item && s.cursor_col > 0) locate_cursor(s.cursor_col, list.row());
    if (any_item && list.highlight) list.highlight(list.current, true);
    set_cursor(s.show_cursor ? 1 : 0);
    ListKey key;
    std::uint8_t character = 0;
    read_key(key.code, key.text, character);
    if (any_item && list.highlight) list.highlight(list.current, false);
    if (s.flush_type_ahead) flush_keys();
    if (s.drop_function_letter) drop_function_key_letter(key.text);
    return key;
}

// The marks: f·1 and f·2 on the current item (then the next), f·6 and f·7 on all; false for other keys.
bool take_mark_key(ListEditor& list, int code) {
    const ListMarks marks = list.settings.marks;
    if (marks == ListMarks::none || !list.set_mark) return false;
    if (code == key::f1 || code == key::f1 + 1) {
        list.set_mark(list.current, code == key::f1);
        // Redrawn before current moves on, so that the new mark shows; on the last item current
        // stays.
        draw_item(list.view, list.current, list.draw_row);
        if (list.current < list.view.count) ++list.current;
        return true;
    }
    if (marks == ListMarks::all && (code == key::f1 + 5 || code == key::f1 + 6)) {
        // Marks items outside the window too; only the visible rows need drawing, as the others
        // are drawn when they scroll in.
        for (int item = 1; item <= list.view.count; ++item) list.set_mark(item, code == key::f1 + 5);
        draw_list_rows(list.view, list.draw_row);
        return true;
    }
    return false;
}

// One key of a key-by-key list: the loop's own keys, the marks, then the caller's step.
ListMove key_pass(ListEditor& list) {
    const bool any_item = list.view.count >= 1;
    const ListKey key = read_list_key(list, any_item);
    if (key.code == key::esc) return ListMove::leave;
    if (key.code == key::f1 + 9 || is_shift_return(key, list.settings.shift_return)) return ListMove::keep;
    // An empty list takes only the leaving keys above, so neither the marks nor the step see it
    // from here.
    if (!any_item) return ListMove::stay;
    if (key.code == key::up || key.code == key::ctrl_e) return ListMove::previous;
    if (key.code == key::down || key.code == key::ctrl_x) return ListMove::next;
    if (take_mark_key(list, key.code)) return ListMove::stay;
    return list.step ? list.step(list, key) : ListMove::stay;
}

}  // namespace

// Shifts the rows already on the screen and draws just the one uncovered. top changes first,
// because the item and its row are worked out from it.
void scroll_list(ListView& view, ScrollWay way, const RowDrawer& draw) {
    const bool on = way == ScrollWay::on;
    screen_rect(view.left, view.first_row, view.right, view.last_row, on ? rect_scroll_up : rect_scroll_down, 1);
    view.top += on ? 1 : -1;
    draw_item(view, on ? view.bottom_item() : view.top, draw);
}

// Moves the window only; current is left to the caller, and false means the list's end was already
// showing.
bool roll_list(ListView& view, ScrollWay way, const RowDrawer& draw) {
    const bool room = way == ScrollWay::on ? view.bottom_item() < view.count : view.top > 1;
    if (room) scroll_list(view, way, draw);
    return room;
}

void draw_list_rows(const ListView& view, const RowDrawer& draw) {
    for (int item = view.top; item <= view.bottom_item(); ++item) draw_item(view, item, draw);
}

// A key that stops the scrolling is used up, and the item at the window's edge is returned in
// place of the one asked for.
int scroll_to_item(ListView& view, int current, const RowDrawer& draw, bool stop_on_key) {
    while (current < view.top) {
        scroll_list(view, ScrollWay::back, draw);
        if (stop_on_key && poll_key() != 0) current = view.top;
    }
    while (current > view.bottom_item()) {
        scroll_list(view, ScrollWay::on, draw);
        if (stop_on_key && poll_key() != 0) current = view.bottom_item();
    }
    return current;
}

ListMove run_list_editor(ListEditor& list) {
    for (;;) {
        list.current = scroll_to_item(list.view, list.current, list.draw_row);
        if (list.settings.redraw_current) draw_item(list.view, list.current, list.draw_row);
        // Without by_key the step is called unchecked and with an empty key, so it must be set; it
        // is also called for an empty list.
        const ListMove move = list.settings.by_key ? key_pass(list) : list.step(list, ListKey{});
        switch (move) {
            case ListMove::previous:
                if (list.current > 1) --list.current;
                break;
            case ListMove::next:
                if (list.current < list.view.count) ++list.current;
                break;
            case ListMove::stay: break;
            // Leave and keep end the loop and tell the caller how the list was left.
            default: return move;
        }
    }
}

}  // namespace talyx
