#pragma once
// The form of the data entry screen: its layout, item rows, value fields and keys, and the pass over the
// fields of one record. The entry screen and the verification form (src/verify/) both work with it.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "entry/data_entry.h"

namespace talyx {

// The frame of a form: the window's title, the key guide's kind and the data set named on row 2.
struct FormFrame {
    std::string title;
    int key_guide = 9;
    std::string target;  // its definition's path
    std::string target_title;
};
// Draws the frame as entry_screen_setup does, with frame's texts (the frame's shades off first).
void draw_form_frame(EntryState& state, const FormFrame& frame);
// The background's shade off and the key guide emptied, as the form leaves.
void leave_form(const EntryState& state);
// "[ ID = n ]" on row 2.
void draw_id_label(std::int32_t id);

// Where the form stands on the screen: list rows first_row .. last_row inside the frame, the value of
// an item from value_col, field_width bytes wide (at least 1, never past column 78).
struct EntryLayout {
    int first_row = 3;
    int last_row = 23;
    int value_col = 0;
    int field_width = 0;
};
EntryLayout entry_layout();

// The list row of an item: its list line cut at the value column, then its value cut to the field width.
void draw_item_row(const EntryLayout& layout, int item, int row);
// Blanks the list area and draws the rows from the top item on.
void draw_item_rows(const EntryLayout& layout, const EntryState& state);
// Scrolls the list one row at a time until the current item's row is inside it; a key typed meanwhile
// stops the scrolling on the item at the edge.
void scroll_to_current(const EntryLayout& layout, EntryState& state);

// A value of item typed at (col, row) under the item's rules: its input mode while it is typed, and a
// text holding the separator refused (separator_refused: the warning and its message were given; nothing
// is to be stored). The allowed characters are the caller's to test.
std::string type_item_value(int item, int col, int row, int width, std::string_view initial,
                            std::string_view exit_key_list, std::string& key_result, bool& separator_refused);

// How editing one value ended.
enum class FieldEnd { accepted, edit_again, out_of_memory };
// Edits the current item's value with its rules (sound, input mode, separator, allowed characters,
// jump on RETURN); key_result receives the ending key as edit_line gives it.
[[nodiscard]] FieldEnd edit_current_value(const EntryLayout& layout, EntryState& state, std::string& key_result);

// What the key that ended a field does: moves the current (and top) item, or names the step to take.
NextStep entry_key_step(std::string_view key_result, EntryState& state, int item_count);

// How a form on these fields takes part in the pass (the entry screen takes none of them).
struct FieldPassHooks {
    // After the field of item was left with key_result (its value accepted, the jump taken): false takes
    // no step, and the field of state.current_item is edited next (the hook sets it).
    std::function<bool(int item, std::string_view key_result, EntryState& state)> field_left;
    // The step of the key that left a field; entry_key_step when not given.
    std::function<NextStep(std::string_view key_result, EntryState& state)> key_step;
};
// Edits the fields of the record on screen, one after another, until a key leaves the record (step).
// false when the job must end at once (memory ran short while a value was stored).
[[nodiscard]] bool edit_record_fields(const EntryLayout& layout, EntryState& state, NextStep& step,
                                      const FieldPassHooks& hooks = {});

// Writes the record on screen when it was changed (a new record only when a value is not empty).
// false when the save failed: the user has been told once, and the record stays changed. read_follows: the
// next record is read at once (step_reads_at_once), so the save leaves the data set open for that read.
[[nodiscard]] bool write_changed_record(EntryState& state, bool read_follows = false);
// Whether the step reads the record it goes to at once, with nothing between: the next ID (f2, ROLL UP,
// RETURN on the last item) and the previous one above ID 1 (f1, ROLL DOWN).
bool step_reads_at_once(NextStep step, const EntryState& state);

}  // namespace talyx
