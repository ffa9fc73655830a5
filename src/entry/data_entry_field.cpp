// One value field of the entry screen and the item's rules around it, and the pass over a record's fields.
#include "datastore/attribute_string.h"
#include "datastore/store_state.h"
#include "entry/data_entry_form.h"
#include "program/environment.h"
#include "program/messages.h"
#include "program/program_state.h"
#include "text/sjis.h"
#include "text/text_utils.h"
#include "ui/keys.h"
#include "ui/line_editor.h"
#include "ui/message_box.h"

namespace talyx {

namespace {

const std::string& field_exit_keys() {
    static const std::string list =
        exit_keys({key_text_of(key::ctrl_e), key_text_of(key::up), key_text_of(key::ctrl_x), key_text_of(key::down),
                   key_text_of(key::roll_up), key_text_of(key::roll_down), key_text_of(key::home),
                   key_text_of(key::shift_home), kt_function});
    return list;
}

// The stored value as the field shows it: cut to the width, trailing blanks trimmed. A field ended on
// exactly that text was not edited, whatever the stored value holds beyond it.
std::string as_field_shows(std::string_view value, int width) {
    return trim_text(cut_text(value, static_cast<std::size_t>(width)), true);
}

}  // namespace

std::string type_item_value(int item, int col, int row, int width, std::string_view initial,
                            std::string_view exit_key_list, std::string& key_result, bool& separator_refused) {
    const std::string& attributes = fetch_text(store().attribute_strings, item);
    const char mode = input_mode_of(attributes);
    if (mode == 'R') set_input_mode(1);
    if (mode == 'K') set_input_mode(2);
    if (mode == 'h') set_input_mode(3);
    std::string text = edit_line(col, row, initial, width, 1, exit_key_list, key_result);
    if (mode != 'N') set_input_mode(5);
    // The record reader splits at every separator byte, so the test is byte for byte (second bytes too).
    separator_refused = text.find(static_cast<char>(program().env.separator)) != std::string::npos;
    if (separator_refused) {
        beep(-300);
        char box = box_notice;
        message_box(sj("項目間分離記号が含まれてはいけません"), box);
    }
    return text;
}

FieldEnd edit_current_value(const EntryLayout& layout, EntryState& state, std::string& key_result) {
    const int item = state.current_item;
    const int row = item - state.top_item + layout.first_row;
    const std::string attributes = fetch_text(store().attribute_strings, item);
    if (sounds_warning(attributes)) beep(-30);

    const std::string stored = fetch_text(store().record_values, item);
    bool separator_refused = false;
    std::string text = type_item_value(item, layout.value_col, row, layout.field_width, stored, field_exit_keys(),
                                       key_result, separator_refused);
    if (separator_refused) return FieldEnd::edit_again;
    if (text == as_field_shows(stored, layout.field_width)) text = stored;

    // The allowed characters are tested only on a changed value: ending the field again on the same
    // text accepts it.
    bool valid = true;
    if (text != stored) {
        valid = characters_allowed(text, allowed_characters(attributes));
        if (!store_text(store().record_values, item, text)) {
            show_error(msg::out_of_memory, box_wait_key, "");
            return FieldEnd::out_of_memory;
        }
        state.changed = true;
    }
    if (!valid) {
        beep(-300);
        return FieldEnd::edit_again;
    }
    if (result_key_is(key_result, kt_return)) {
        const int target = jump_target(jump_specification(attributes), text, store().definition.item_count);
        if (target > 0) state.current_item = target - 1;  // the RETURN step lands on the target
    }
    return FieldEnd::accepted;
}

bool edit_record_fields(const EntryLayout& layout, EntryState& state, NextStep& step, const FieldPassHooks& hooks) {
    step = NextStep::stay;
    while (step == NextStep::stay) {
        scroll_to_current(layout, state);
        const int item = state.current_item;
        std::string key_result;
        const FieldEnd end = edit_current_value(layout, state, key_result);
        if (end == FieldEnd::out_of_memory) return false;
        if (end != FieldEnd::accepted) continue;
        if (hooks.field_left && !hooks.field_left(item, key_result, state)) continue;
        step = hooks.key_step ? hooks.key_step(key_result, state)
                              : entry_key_step(key_result, state, store().definition.item_count);
    }
    return true;
}

}  // namespace talyx
