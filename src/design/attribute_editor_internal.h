#pragma once
// The common pattern of the attribute list editors (attribute_editor_*.cpp only).
#include <string>
#include <string_view>

#include "design/working_tables.h"
#include "ui/list_editor.h"

namespace talyx {

struct AttributeEditorLayout {
    int help_page = 0;
    int guide_kind = 0;
    int left = 0, right = 0;  // the window's columns; the list lines start at left
    int first_row = 10;       // the list's first row (the last is 23)
    std::string title;
    std::string note;                                      // shown at column 14, row 11 when not empty
    std::string (*view)(std::string_view attr) = nullptr;  // the rule shown after the list line
    bool by_key = true;                                    // key by key, or a field per item
};

inline constexpr int list_last_row = 23;

struct AttributeEditorRun {
    const AttributeEditorLayout& layout;
    WorkingTable attributes;  // items 1..item count
    ListEditor list;
    explicit AttributeEditorRun(const AttributeEditorLayout& l) : layout(l) {}
    int row() const { return list.row(); }
    // The column just after the list line (the cursor or the field), at most 80.
    int after_line() const;
    const std::string& attribute() const { return fetch_text(*attributes, list.current); }
    // Stores a new working attribute string for the current item and redraws its row.
    [[nodiscard]] bool set_attribute(std::string_view attr);
    void draw_row(int item, int row);
};

// One pass over the current item: a key the list did not take (its code), or the item's field (code 0).
using AttributeStep = ListMove (*)(AttributeEditorRun& run, int code);

// The common loop: help page, no items -> return; guide, window, working copy under the working notice,
// list, moves, commit (f10 or SHIFT+RETURN's key text) or leave, then the window closed and the guide
// cleared. Key by key the cursor waits after the list line and the type-ahead is flushed after each key.
// Message 13 on a shortage.
void run_attribute_editor(const AttributeEditorLayout& layout, AttributeStep step);

// The field of the allowed-characters and jump editors: length = room - (attribute length - part
// length), at most width_limit, at least 1; below 2 the field's place is blanked and nothing is stored.
ListMove edit_item_field(AttributeEditorRun& run, const std::string& part, int room, int width_limit,
                         std::string (*with_part)(std::string_view attr, std::string_view part));

}  // namespace talyx
