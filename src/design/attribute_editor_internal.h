#pragma once
// The common pattern of the attribute list editors (attribute_editor_*.cpp only).
#include <string>
#include <string_view>

#include "design/working_tables.h"

namespace talyx {

struct ListEditorLayout {
    int help_page = 0;
    int guide_kind = 0;
    int left = 0, right = 0;  // the window's columns; the list lines start at left
    int first_row = 10;       // the list's first row (the last is 23)
    std::string title;
    std::string note;                                      // shown at column 14, row 11 when not empty
    std::string (*view)(std::string_view attr) = nullptr;  // the rule shown after the list line
};

inline constexpr int list_last_row = 23;

enum class EditorMove { stay, previous, next, commit, leave, short_of_memory };

struct ListEditorRun {
    const ListEditorLayout& layout;
    WorkingTable attributes;  // items 1..item count
    int current = 1;
    int top = 1;
    explicit ListEditorRun(const ListEditorLayout& l) : layout(l) {}
    int row() const { return current - top + layout.first_row; }
    // The column just after the list line (the cursor or the field), at most 80.
    int after_line() const;
    const std::string& attribute() const { return fetch_text(*attributes, current); }
    // Stores a new working attribute string for the current item and redraws its row.
    [[nodiscard]] bool set_attribute(std::string_view attr);
    void draw_row(int item);
};

// One pass over the current item: reads its key or field and says where to go.
using ItemStep = EditorMove (*)(ListEditorRun& run);

// The common loop: help page, no items -> return; guide, window, working copy under the working notice,
// list, moves, commit or leave, then the window closed and the guide cleared. Message 13 on a shortage.
void run_list_editor(const ListEditorLayout& layout, ItemStep step);

// Reads one key for the key-by-key editors (type-ahead flushed) with the cursor after the list line,
// and gives the common moves; other keys come back in code with EditorMove::stay.
EditorMove read_item_key(ListEditorRun& run, int& code);

// The field of the allowed-characters and jump editors: length = room - (attribute length - part
// length), at most width_limit, at least 1; below 2 the field's place is blanked and nothing is stored.
EditorMove edit_item_field(ListEditorRun& run, const std::string& part, int room, int width_limit,
                           std::string (*with_part)(std::string_view attr, std::string_view part));

}  // namespace talyx
