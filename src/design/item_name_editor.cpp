/*
 * Edits the item names of the definition on working copies of the names, the attribute strings and
 * the new-to-old map. The list editor calls name_step for the current row; it stores the typed
 * name first and then moves, deletes a line, inserts one or commits. Only commit writes to the
 * definition, by swapping the finished tables in. A memory shortage at any step travels up as
 * ListMove::stop, and edit_item_names turns it into the message.
 */
#include "design/item_name_editor.h"

#include <algorithm>
#include <array>

#include "datastore/attribute_string.h"
#include "datastore/store_state.h"
#include "design/design_keys.h"
#include "design/field_text.h"
#include "design/working_tables.h"
#include "jobkit/item_list_line.h"
#include "program/messages.h"
#include "text/number_text.h"
#include "text/sjis.h"
#include "ui/keys.h"
#include "ui/line_editor.h"
#include "ui/list_editor.h"
#include "ui/menu.h"
#include "ui/screen.h"
#include "ui/ui_state.h"

namespace talyx {

namespace {

constexpr int left = 14, right = 65, first_row = 10, last_row = 23;
// The number label takes 6 columns (4 for the number, 2 for "] "), so a row starting at column 14
// has its name at 20; this must change together with number_label.
constexpr int name_col = 20, name_width = 44;
constexpr int help = 23, guide_kind = 2;

// The three tables share the item number as index, so whatever moves a line must move all of them
// alike, or names lose their attributes and data source.
struct NameWork {
    WorkingTable names, attributes;
    std::array<std::uint16_t, max_items + 1> map{};
    ListEditor list;
    int current() const { return list.current; }
};

std::string number_label(int item) { return int_text(item, 4) + "] "; }

void draw_row(NameWork& w, int item, int row) {
    put_text(left, row, fit_to_width(number_label(item) + fetch_text(*w.names, item), right - left + 1));
}

bool copy_in(NameWork& w) {
    open_working_notice();
    // A shortage in the names skips the attributes; the notice is still closed below before the
    // result goes back.
    const bool ok = copy_slots(store().item_names, *w.names, 1, max_items) &&
                    copy_slots(store().attribute_strings, *w.attributes, 1, max_items);
    w.map = store().definition.new_to_old;
    close_working_notice(0);
    return ok;
}

// Items current..511 take the items below them; item 512 becomes empty with map entry 0.
void delete_line(NameWork& w) {
    // The deleted texts are swapped upward one slot at a time until they reach the last slot,
    // where they are freed. Swapping stores no new text, so deleting has no shortage to report.
    for (int i = w.current(); i < max_items; ++i) {
        swap_slot(*w.names, i, i + 1);
        swap_slot(*w.attributes, i, i + 1);
        w.map[static_cast<std::size_t>(i)] = w.map[static_cast<std::size_t>(i) + 1];
    }
    free_slot(*w.names, max_items);
    free_slot(*w.attributes, max_items);
    w.map[max_items] = 0;
}

// Items 512 down to current + 1 take the items above them (item 512's name is lost); the current item
// becomes "･" with the default attribute and map entry 0. false when memory ran short.
bool insert_line(NameWork& w) {
    free_slot(*w.names, max_items);
    free_slot(*w.attributes, max_items);
    // Runs from the top down so that each map entry is copied before it is overwritten. The slot
    // freed above travels down to the current item: inserting at 510 swaps 512 with 511, then 511
    // with 510.
    for (int i = max_items; i > w.current(); --i) {
        swap_slot(*w.names, i, i - 1);
        swap_slot(*w.attributes, i, i - 1);
        w.map[static_cast<std::size_t>(i)] = w.map[static_cast<std::size_t>(i) - 1];
    }
    w.map[static_cast<std::size_t>(w.current())] = 0;
    return store_text(*w.names, w.current(), std::string(1, middle_dot)) &&
           store_text(*w.attributes, w.current(), default_attribute());
}

// Moves the working tables into the definition. Everything that needs memory happens before the move,
// so a shortage leaves the definition as it was. false after a shortage.
bool commit(NameWork& w) {
    open_working_notice();
    int count = 0;
    // Searches down from the last item and stops at the first name found, so empty names between
    // filled ones stay inside the count; with no name at all the count is 0.
    for (int i = max_items; i >= 1 && count == 0; --i)
        if (!fetch_text(*w.names, i).empty()) count = i;
    bool ok = true;
    std::size_t longest = 0;
    for (int i = 1; i <= count && ok; ++i) {
        longest = std::max(longest, fetch_text(*w.names, i).size());
        // Covers items in gaps that the user never visited. This is the only step here that stores
        // new text, and so it comes before anything is freed or swapped.
        if (fetch_text(*w.attributes, i).empty()) ok = store_text(*w.attributes, i, default_attribute());
    }
    if (ok) {
        for (int i = count + 1; i <= max_items; ++i) {
            free_slot(*w.names, i);
            free_slot(*w.attributes, i);
            w.map[static_cast<std::size_t>(i)] = 0;
        }
        // From here on nothing can fail. The definition's former texts end up in the working
        // tables.
        swap_slots(*w.names, store().item_names, 1, max_items);
        swap_slots(*w.attributes, store().attribute_strings, 1, max_items);
        Definition& d = store().definition;
        d.new_to_old = w.map;
        d.item_count = static_cast<std::int16_t>(count);
        // The width is counted in bytes: a longest name of 12 gives 13. The cap keeps the value
        // within the 8-bit field.
        d.name_width = static_cast<std::uint8_t>(count == 0 ? 0 : std::min<std::size_t>(longest + 1, 255));
    }
    close_working_notice(0);
    return ok;
}

// One pass over the current item's name field; a shortage (also in a commit) stops the list.
ListMove name_step(NameWork& w, ListEditor& list) {
    const int row = list.row();
    put_text(left, row, number_label(list.current));
    std::string result;
    const std::string before = fetch_text(*w.names, list.current);
    const std::string name = kept_unless_edited(
        before, edit_line(name_col, row, before, name_width, 1, item_field_keys(), result), name_col, name_width);
    if (result_key_is(result, kt_escape)) return ListMove::leave;
    // Stored before the key is looked at, so delete, insert and commit all work on what was just
    // typed; only ESC above drops it.
    bool ok = store_text(*w.names, list.current, name);
    draw_row(w, list.current, row);  // the field may have left the end of a longer name shown
    if (ok && fetch_text(*w.attributes, list.current).empty())
        ok = store_text(*w.attributes, list.current, default_attribute());
    if (!ok) return ListMove::stop;
    if (result_is_previous(result)) return ListMove::previous;
    // An empty name holds the bar on its row when going forward, while going back is still
    // allowed.
    if (result_is_next(result) || result_key_is(result, kt_return))
        return name.empty() ? ListMove::stay : ListMove::next;
    if (result_function_key_is(result, 'A')) {
        delete_line(w);
        // Every row from the current one down now shows another item, so the whole view is drawn
        // again.
        draw_list_rows(list.view, list.draw_row);
        return ListMove::stay;
    }
    if (result_function_key_is(result, 'B')) {
        ok = insert_line(w);
        draw_list_rows(list.view, list.draw_row);
        return ok ? ListMove::stay : ListMove::stop;
    }
    if (result_is_commit(result)) return commit(w) ? ListMove::keep : ListMove::stop;
    return ListMove::stay;
}

}  // namespace

void edit_item_names() {
    ui().help_page = help;
    show_key_guide(guide_kind, 1);
    open_window(left, first_row, right, last_row, sj(" 項目名入力   終了は [SHIFT][<") + "\x86\xBA" + sj("] / [f･10] "),
                "", 1);
    NameWork w;
    // The list covers all items up to max_items, not just the named ones, so that new names can be
    // typed after the last.
    w.list.view = {left, right, first_row, last_row, max_items};
    w.list.settings.by_key = false;
    w.list.settings.redraw_current = false;
    w.list.draw_row = [&w](int item, int row) { draw_row(w, item, row); };
    w.list.step = [&w](ListEditor& list, const ListKey&) { return name_step(w, list); };
    bool ok = copy_in(w);
    if (ok) draw_list_rows(w.list.view, w.list.draw_row);
    // Leaving with ESC and a finished commit both count as success here; only stop brings up the
    // memory message.
    if (ok) ok = run_list_editor(w.list) != ListMove::stop;
    if (!ok) show_error(msg::out_of_memory, box_wait_key, "");
    close_window();
    show_key_guide(0, 1);
}

}  // namespace talyx
