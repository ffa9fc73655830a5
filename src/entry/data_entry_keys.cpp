// The keys that end a value field of the entry screen.
#include "entry/data_entry_form.h"
#include "ui/keys.h"

namespace talyx {

namespace {

bool is_key(std::string_view result, int code) { return result_key_is(result, key_text_of(code)); }

// The steps of the function keys f1 .. f10 (f8 has none: the field is edited again).
constexpr NextStep function_steps[10] = {
    NextStep::previous_id, NextStep::next_id,       NextStep::any_id, NextStep::insert,           NextStep::remove,
    NextStep::search,      NextStep::repeat_search, NextStep::stay,   NextStep::external_program, NextStep::end};

}  // namespace

// Apart from RETURN on the last item, only current_item moves here; scroll_to_current brings
// top_item after it. The arrow keys stop at 1 and item_count instead of wrapping.
NextStep entry_key_step(std::string_view result, EntryState& state, int item_count) {
    int& item = state.current_item;
    if (result_key_is(result, kt_return)) {
        // With 5 items, RETURN on item 4 goes to item 5 and stays in the record; on item 5 it goes
        // back to item 1 and asks for the next ID.
        if (item < item_count) {
            ++item;
            return NextStep::stay;
        }
        state.top_item = item = 1;
        return NextStep::next_id;
    }
    if (result_key_is(result, kt_escape)) return NextStep::end;
    if (is_key(result, key::down) || is_key(result, key::ctrl_x)) {
        if (item < item_count) ++item;
    } else if (is_key(result, key::up) || is_key(result, key::ctrl_e)) {
        if (item > 1) --item;
    } else if (is_key(result, key::home)) {
        item = 1;
    } else if (is_key(result, key::shift_home)) {
        item = item_count;
    } else if (is_key(result, key::roll_up)) {
        return NextStep::next_id;
    } else if (is_key(result, key::roll_down)) {
        return NextStep::previous_id;
    } else {
        // The key's letter is the table index: f3 is 'C', so f = 2 gives any_id. A key that
        // matches nothing falls through to stay, and the field is edited again.
        for (int f = 0; f < 10; ++f)
            if (result_function_key_is(result, static_cast<char>('A' + f))) return function_steps[f];
    }
    return NextStep::stay;
}

}  // namespace talyx
