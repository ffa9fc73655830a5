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

}  // namespace

int AttributeEditorRun::after_line() const { return std::min(layout.left + name_width() + 7, 80); }

void AttributeEditorRun::draw_row(int item, int row) {
    const std::string line = item_list_line(item, fetch_text(store().item_names, item), name_width()) +
                             layout.view(fetch_text(*attributes, item));
    put_text(layout.left, row, fit_to_width(line, layout.right - layout.left + 1));
}

bool AttributeEditorRun::set_attribute(std::string_view attr) {
    if (!store_text(*attributes, list.current, attr)) return false;
    draw_row(list.current, list.row());
    return true;
}

void run_attribute_editor(const AttributeEditorLayout& layout, AttributeStep step) {
    ui().help_page = layout.help_page;
    const int count = item_count();
    if (count == 0) return;
    show_key_guide(layout.guide_kind, 1);
    open_window(layout.left, 10, layout.right, list_last_row, layout.title, "", 1);
    if (!layout.note.empty()) put_text(14, 11, layout.note);
    const int cursor = cursor_type();
    AttributeEditorRun run(layout);
    open_working_notice();
    const bool copied = copy_slots(store().attribute_strings, *run.attributes, 1, count);
    close_working_notice(0);
    ListMove move = ListMove::stop;
    if (copied) {
        ListEditor& list = run.list;
        list.view = {layout.left, layout.right, layout.first_row, list_last_row, count};
        list.settings.by_key = layout.by_key;
        list.settings.cursor_col = run.after_line();
        list.settings.flush_type_ahead = true;
        list.settings.shift_return = ShiftReturn::by_text;
        list.draw_row = [&run](int item, int row) { run.draw_row(item, row); };
        list.step = [&run, step](ListEditor&, const ListKey& key) { return step(run, key.code); };
        draw_list_rows(list.view, list.draw_row);
        move = run_list_editor(list);
    }
    if (move == ListMove::keep) {  // moving the copy into place needs no memory
        open_working_notice();
        swap_slots(*run.attributes, store().attribute_strings, 1, count);
        close_working_notice(0);
    }
    if (move == ListMove::stop) show_error(msg::out_of_memory, box_wait_key, "");
    set_cursor(cursor);
    close_window();
    show_key_guide(0, 1);
}

ListMove edit_item_field(AttributeEditorRun& run, const std::string& part, int room, int width_limit,
                         std::string (*with_part)(std::string_view attr, std::string_view part)) {
    const std::string attr = run.attribute();
    const int length = std::max(std::min(room - static_cast<int>(attr.size() - part.size()), width_limit), 1);
    const int col = run.after_line();
    std::string result;
    const std::string text =
        kept_unless_edited(part, edit_line(col, run.row(), part, length, 1, item_field_keys(), result), col, length);
    if (result_key_is(result, kt_escape)) return ListMove::leave;
    if (length < 2) put_text(col, run.row(), std::string(static_cast<std::size_t>(std::min(2, 81 - col)), ' '));
    else if (!run.set_attribute(with_part(attr, text))) return ListMove::stop;
    if (result_is_previous(result)) return ListMove::previous;
    if (result_is_next(result) || result_key_is(result, kt_return)) return ListMove::next;
    if (result_is_commit(result)) return ListMove::keep;
    return ListMove::stay;
}

}  // namespace talyx
