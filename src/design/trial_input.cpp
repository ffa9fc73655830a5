/*
 * Plays the entry form over the record value table so that a design can be tried out.
 * run_trial_input draws the rows and hands the list editor a step callback; trial_step edits one
 * value, stores it and answers with the move that decides which item comes next. The callbacks
 * borrow the local Trial, key list and column, so they are good only while run_trial_input is
 * still running.
 */
#include "design/trial_input.h"

#include <algorithm>

#include "datastore/attribute_string.h"
#include "datastore/store_state.h"
#include "design/design_keys.h"
#include "jobkit/item_list_line.h"
#include "program/messages.h"
#include "text/sjis.h"
#include "ui/keys.h"
#include "ui/line_editor.h"
#include "ui/list_editor.h"
#include "ui/menu.h"
#include "ui/screen.h"
#include "ui/ui_state.h"

namespace talyx {

namespace {

constexpr int left = 2, right = 79, first_row = 8, last_row = 24;

// Taken from the definition once per run, so the form's layout stays fixed while values are
// edited.
struct Trial {
    int count = 0;
    int width = 0;
};

std::string list_line(const Trial& t, int item) {
    return item_list_line(item, fetch_text(store().item_names, item), t.width);
}

void draw_row(const Trial& t, int item, int row) {
    const std::string line = list_line(t, item) + fetch_text(store().record_values, item);
    put_text(left, row, fit_to_width(line, right - left + 1));
}

// The front end's mode for an item's input mode, 0 for normal input.
int front_end_mode(char mode) {
    switch (mode) {
        case 'R': return 1;
        case 'K': return 2;
        case 'h': return 3;
        default: return 0;
    }
}

// One pass over the current item's value: a value refused by the allowed characters is edited again;
// RETURN after a matching jump lands on its target; a memory shortage shows message 13 and stops.
ListMove trial_step(const Trial& t, ListEditor& list, const std::string& keys, int col) {
    const int row = list.row();
    const std::string& attr = fetch_text(store().attribute_strings, list.current);
    // A name width of 20 puts col at 29 and this text in 27 columns, 2 to 28, so it stops just
    // short of the value.
    put_text(left, row, fit_to_width(list_line(t, list.current), std::max(0, col - left)));
    if (sounds_warning(attr)) beep(-30);
    const char mode = input_mode_of(attr);
    if (front_end_mode(mode) != 0) set_input_mode(front_end_mode(mode));
    std::string result;
    const std::string value = edit_line(col, row, fetch_text(store().record_values, list.current),
                                        std::max(70 - t.width, 1), 1, keys, result);
    if (mode != 'N') set_input_mode(5);
    const std::string allowed = allowed_characters(attr);
    // Compared before the store below, which overwrites the old value.
    const bool valid = value == fetch_text(store().record_values, list.current) || characters_allowed(value, allowed);
    // A refused value is stored too, so the next pass opens the editor on what was typed.
    if (!store_text(store().record_values, list.current, value)) {
        show_error(msg::out_of_memory, box_wait_key, "");
        return ListMove::stop;
    }
    if (!valid) {
        beep(-300);
        return ListMove::stay;
    }
    const std::string spec = jump_specification(attr);
    if (!spec.empty() && result_key_is(result, kt_return)) {
        const int target = jump_target(spec, value, t.count);
        // The move to the next item adds one, so a jump to item 7 sets current to 6 here.
        if (target != 0) list.current = target - 1;
    }
    // The leaving key counts only once the value has passed; after a refused one, even ESC has
    // already returned stay above.
    if (result_key_is(result, kt_escape)) return ListMove::leave;
    if (result_is_previous(result)) return ListMove::previous;
    return ListMove::next;  // RETURN, down and CTRL+X
}

}  // namespace

void run_trial_input() {
    ui().help_page = 29;
    Trial t;
    t.count = store().definition.item_count;
    t.width = store().definition.name_width;
    // Leaves before the window opens, so there is none to close.
    if (t.count == 0) return;
    open_window(left, first_row, right, last_row, sj(" 試行入力 : データを入れてみてください "), "", 1);
    release_table(store().record_values);
    ListEditor list;
    list.view = {left, right, first_row, last_row, t.count};
    list.settings.by_key = false;
    list.settings.redraw_current = false;
    list.draw_row = [&t](int item, int row) { draw_row(t, item, row); };
    draw_list_rows(list.view, list.draw_row);
    // "$" is no exit key: it can be typed into a value, as in real entry.
    const std::string keys = exit_keys({kt_ctrl_e, kt_ctrl_x, key_text_of(key::up), key_text_of(key::down)});
    const int col = std::min(t.width + 9, 80);
    list.step = [&](ListEditor& l, const ListKey&) { return trial_step(t, l, keys, col); };
    run_list_editor(list);
    release_table(store().record_values);
    close_window();
}

}  // namespace talyx
