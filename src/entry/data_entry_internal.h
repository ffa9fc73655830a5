#pragma once
// The parts of the data entry screen, for its own files and its tests.
#include <string>
#include <string_view>

#include "entry/data_entry.h"

namespace talyx {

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

// How editing one value ended.
enum class FieldEnd { accepted, edit_again, out_of_memory };
// Edits the current item's value with its rules (sound, input mode, separator, allowed characters,
// jump on RETURN); key_result receives the ending key as edit_line gives it.
[[nodiscard]] FieldEnd edit_current_value(const EntryLayout& layout, EntryState& state, std::string& key_result);

// What the key that ended a field does: moves the current (and top) item, or names the step to take.
NextStep entry_key_step(std::string_view key_result, EntryState& state, int item_count);

// Writes the record on screen when it was changed (a new record only when a value is not empty).
// false when the save failed: the user has been told once, and the record stays changed.
[[nodiscard]] bool write_changed_record(EntryState& state);

}  // namespace talyx
