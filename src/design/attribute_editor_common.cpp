#include <algorithm>

#include "datastore/store_state.h"
#include "design/attribute_editor_internal.h"
#include "design/attribute_editors.h"
#include "design/design_keys.h"
#include "design/field_text.h"
#include "jobkit/item_list_line.h"
#include "machine/console_driver.h"
#include "program/messages.h"
#include "ui/keys.h"
#include "ui/line_editor.h"
#include "ui/menu.h"
#include "ui/screen.h"
#include "ui/ui_state.h"

namespace talyx {

namespace {

int item_count() { return store().definition.item_count; }
int name_width() { return store().definition.name_width; }

void draw_list(ListEditorRun& run) {
    for (int row = run.layout.first_row; row <= list_last_row; ++row) {
        const int item = run.top + row - run.layout.first_row;
        if (item <= item_count()) run.draw_row(item);
    }
}

void scroll_to_current(ListEditorRun& run) {
    const ListEditorLayout& l = run.layout;
    const int rows = list_last_row - l.first_row + 1;
    if (run.current < run.top) {
        run.top = run.current;
        screen_rect(l.left, l.first_row, l.right, list_last_row, rect_scroll_down, 1);
    } else if (run.current > run.top + rows - 1) {
        run.top = run.current - rows + 1;
        screen_rect(l.left, l.first_row, l.right, list_last_row, rect_scroll_up, 1);
    }
}

}  // namespace

int ListEditorRun::after_line() const { return std::min(layout.left + name_width() + 7, 80); }

void ListEditorRun::draw_row(int item) {
    const std::string line = item_list_line(item, fetch_text(store().item_names, item), name_width()) +
                             layout.view(fetch_text(*attributes, item));
    put_text(layout.left, item - top + layout.first_row, fit_to_width(line, layout.right - layout.left + 1));
}

bool ListEditorRun::set_attribute(std::string_view attr) {
    if (!store_text(*attributes, current, attr)) return false;
    draw_row(current);
    return true;
}

void run_list_editor(const ListEditorLayout& layout, ItemStep step) {
    ui().help_page = layout.help_page;
    const int count = item_count();
    if (count == 0) return;
    show_key_guide(layout.guide_kind, 1);
    open_window(layout.left, 10, layout.right, list_last_row, layout.title, "", 1);
    if (!layout.note.empty()) put_text(14, 11, layout.note);
    const int cursor = cursor_type();
    ListEditorRun run(layout);
    open_working_notice();
    bool ok = copy_slots(store().attribute_strings, *run.attributes, 1, count);
    close_working_notice(0);
    if (ok) draw_list(run);
    while (ok) {
        scroll_to_current(run);
        run.draw_row(run.current);
        const EditorMove move = step(run);
        if (move == EditorMove::previous && run.current > 1) --run.current;
        if (move == EditorMove::next && run.current < count) ++run.current;
        if (move == EditorMove::short_of_memory) ok = false;
        if (move == EditorMove::leave) break;
        if (move == EditorMove::commit) {  // moving the copy into place needs no memory
            open_working_notice();
            swap_slots(*run.attributes, store().attribute_strings, 1, count);
            close_working_notice(0);
            break;
        }
    }
    if (!ok) show_error(msg::out_of_memory, box_wait_key, "");
    set_cursor(cursor);
    close_window();
    show_key_guide(0, 1);
}

EditorMove read_item_key(ListEditorRun& run, int& code) {
    locate_cursor(run.after_line(), run.row());
    set_cursor(1);
    std::string text;
    std::uint8_t character = 0;
    read_key(code, text, character);
    flush_keys();
    if (code == key::up || code == key::ctrl_e) return EditorMove::previous;
    if (code == key::down || code == key::ctrl_x) return EditorMove::next;
    if (code == key::f1 + 9 || text == kt_shift_return) return EditorMove::commit;
    if (code == key::esc) return EditorMove::leave;
    return EditorMove::stay;
}

EditorMove edit_item_field(ListEditorRun& run, const std::string& part, int room, int width_limit,
                           std::string (*with_part)(std::string_view attr, std::string_view part)) {
    const std::string attr = run.attribute();
    const int length = std::max(std::min(room - static_cast<int>(attr.size() - part.size()), width_limit), 1);
    const int col = run.after_line();
    std::string result;
    const std::string text =
        kept_unless_edited(part, edit_line(col, run.row(), part, length, 1, item_field_keys(), result), col, length);
    if (result_key_is(result, kt_escape)) return EditorMove::leave;
    if (length < 2) put_text(col, run.row(), std::string(static_cast<std::size_t>(std::min(2, 81 - col)), ' '));
    else if (!run.set_attribute(with_part(attr, text))) return EditorMove::short_of_memory;
    if (result_is_previous(result)) return EditorMove::previous;
    if (result_is_next(result) || result_key_is(result, kt_return)) return EditorMove::next;
    if (result_is_commit(result)) return EditorMove::commit;
    return EditorMove::stay;
}

}  // namespace talyx
