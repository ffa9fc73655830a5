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
#include "ui/menu.h"
#include "ui/screen.h"
#include "ui/ui_state.h"

namespace talyx {

namespace {

constexpr int left = 2, right = 79, first_row = 8, last_row = 24;
constexpr int rows = last_row - first_row + 1;

struct Trial {
    int count = 0;
    int width = 0;
    int current = 1, top = 1;
};

std::string list_line(const Trial& t, int item) {
    return item_list_line(item, fetch_text(store().item_names, item), t.width);
}

void draw_row(const Trial& t, int item) {
    const std::string line = list_line(t, item) + fetch_text(store().record_values, item);
    put_text(left, item - t.top + first_row, fit_to_width(line, right - left + 1));
}

void scroll_to_current(Trial& t) {
    while (t.current < t.top) {
        --t.top;
        screen_rect(left, first_row, right, last_row, rect_scroll_down, 1);
        draw_row(t, t.top);
    }
    while (t.current > t.top + rows - 1) {
        ++t.top;
        screen_rect(left, first_row, right, last_row, rect_scroll_up, 1);
        if (t.top + rows - 1 <= t.count) draw_row(t, t.top + rows - 1);
    }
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

}  // namespace

void run_trial_input() {
    ui().help_page = 29;
    Trial t;
    t.count = store().definition.item_count;
    t.width = store().definition.name_width;
    if (t.count == 0) return;
    open_window(left, first_row, right, last_row, sj(" 試行入力 : データを入れてみてください "), "", 1);
    release_table(store().record_values);
    for (int i = 1; i <= rows && i <= t.count; ++i) draw_row(t, i);
    // "$" is no exit key: it can be typed into a value, as in real entry.
    const std::string keys = exit_keys({kt_ctrl_e, kt_ctrl_x, key_text_of(key::up), key_text_of(key::down)});
    const int col = std::min(t.width + 9, 80);
    for (;;) {
        scroll_to_current(t);
        const int row = t.current - t.top + first_row;
        const std::string& attr = fetch_text(store().attribute_strings, t.current);
        put_text(left, row, fit_to_width(list_line(t, t.current), std::max(0, col - left)));
        if (sounds_warning(attr)) beep(-30);
        const char mode = input_mode_of(attr);
        if (front_end_mode(mode) != 0) set_input_mode(front_end_mode(mode));
        std::string result;
        const std::string value = edit_line(col, row, fetch_text(store().record_values, t.current),
                                            std::max(70 - t.width, 1), 1, keys, result);
        if (mode != 'N') set_input_mode(5);
        const std::string allowed = allowed_characters(attr);
        const bool valid = value == fetch_text(store().record_values, t.current) || characters_allowed(value, allowed);
        if (!store_text(store().record_values, t.current, value)) {
            show_error(msg::out_of_memory, box_wait_key, "");
            break;
        }
        if (!valid) {
            beep(-300);
            continue;
        }
        const std::string spec = jump_specification(attr);
        if (!spec.empty() && result_key_is(result, kt_return)) {
            const int target = jump_target(spec, value, t.count);
            if (target != 0) t.current = target - 1;
        }
        if (result_key_is(result, kt_escape)) break;
        if (result_is_previous(result)) {
            if (t.current > 1) --t.current;
        } else if (t.current < t.count) {  // RETURN, down and CTRL+X
            ++t.current;
        }
    }
    release_table(store().record_values);
    close_window();
}

}  // namespace talyx
