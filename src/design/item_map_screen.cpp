/*
 * Lets the user type, for each new item, the number of the old item it takes its data from, with
 * the old items listed alongside. All changes go to a working copy in MapWork. The list editor
 * calls map_step for the current item; it runs the field, stores the number in the copy and
 * returns the move to make. The copy reaches the definition only when the list ends with keep. The
 * old names are read before any window opens, so a failure there has no window to close.
 */
#include "design/item_map_screen.h"

#include <algorithm>
#include <array>

#include "datastore/definition.h"
#include "datastore/store_state.h"
#include "design/design_keys.h"
#include "design/working_tables.h"
#include "jobkit/item_list_line.h"
#include "program/messages.h"
#include "program/program_state.h"
#include "text/number_text.h"
#include "text/sjis.h"
#include "text/text_utils.h"
#include "ui/keys.h"
#include "ui/line_editor.h"
#include "ui/list_editor.h"
#include "ui/menu.h"
#include "ui/screen.h"
#include "ui/ui_state.h"

namespace talyx {

namespace {

constexpr int first_row = 8, last_row = 23;
constexpr int left_right = 56, old_left = 59, old_right = 78;
constexpr int field_width = 3, old_name_bytes = 16;

struct MapWork {
    std::array<std::uint16_t, max_items + 1> map{};
    WorkingTable old_names;  // cut to 16 bytes, charged to the memory budget
    ListEditor list;         // the new items
    ListView old_list;       // the old items, moved by ROLL UP and ROLL DOWN alone
    int left = 18;
    int field_col = 0;
};

// A map entry as it is shown and typed: the 16-bit number read as signed.
std::string entry_text(std::uint16_t entry) { return std::to_string(static_cast<std::int16_t>(entry)); }

void draw_new_row(const MapWork& w, int item, int row) {
    const std::string line = item_list_line(item, fetch_text(store().item_names, item), store().definition.name_width) +
                             entry_text(w.map[static_cast<std::size_t>(item)]);
    // Both edge columns belong to the row, hence the + 1: from column 18 to 56 it is 39 columns
    // wide.
    put_text(w.left, row, fit_to_width(line, left_right - w.left + 1));
}

void draw_old_row(const MapWork& w, int item, int row) {
    put_text(old_left, row,
             fit_to_width(int_text(item, 3) + ")" + fetch_text(*w.old_names, item), old_right - old_left + 1));
}

// The old design's names from the target's file (its tables, title, cushion and separator untouched).
// false after a message.
bool read_old_names(MapWork& w) {
    DefinitionSummary old;
    if (!read_definition_summary(program().current_target, old)) {
        show_error(msg::job_failed, box_wait_key, program().current_target + sj(" は扱えません。"));
        return false;
    }
    // The summary counts its names from 0 and the working table from 1, so item 1 comes from
    // names[0].
    for (int i = 1; i <= old.item_count; ++i) {
        if (!store_text(*w.old_names, i, cut_text(old.names[static_cast<std::size_t>(i) - 1], old_name_bytes))) {
            show_error(msg::out_of_memory, box_wait_key, "");
            return false;
        }
    }
    w.old_list = {old_left, old_right, first_row, last_row, old.item_count};
    return true;
}

// Adds ROLL UP and ROLL DOWN to the keys that end the field, since map_step can act only on keys
// edit_line returns for. The list is built on the first call and reused.
const std::string& map_field_keys() {
    static const std::string list =
        item_field_keys() + exit_keys({key_text_of(key::roll_up), key_text_of(key::roll_down)});
    return list;
}

// The order of the tests matters: ESC and the two roll keys return before the number is stored,
// while every later return leaves the typed number in the working map, whichever way the list
// moves.
ListMove map_step(MapWork& w, ListEditor& list) {
    const std::size_t item = static_cast<std::size_t>(list.current);
    std::string result;
    const std::string text =
        edit_line(w.field_col, list.row(), entry_text(w.map[item]), field_width, 1, map_field_keys(), result);
    if (result_key_is(result, kt_escape)) return ListMove::leave;
    // ROLL UP and ROLL DOWN move the old list one item and drop what was typed.
    const auto draw_old = [&w](int old, int row) { draw_old_row(w, old, row); };
    if (result_key_is(result, key_text_of(key::roll_up))) {
        roll_list(w.old_list, ScrollWay::on, draw_old);
        return ListMove::stay;
    }
    if (result_key_is(result, key_text_of(key::roll_down))) {
        roll_list(w.old_list, ScrollWay::back, draw_old);
        return ListMove::stay;
    }
    const std::int32_t typed = std::clamp<std::int32_t>(int_value(text, 0), -32768, 32767);
    // A typed -1 is stored as 65535, which entry_text shows as -1 again.
    w.map[item] = static_cast<std::uint16_t>(static_cast<std::int16_t>(typed));
    if (result_is_previous(result)) return ListMove::previous;
    if (result_is_next(result)) return ListMove::next;
    if (result_is_commit(result)) return ListMove::keep;
    return ListMove::stay;  // RETURN and the other function keys stay on the item
}

}  // namespace

void edit_item_map() {
    ui().help_page = 20;
    const Definition& d = store().definition;
    const int count = d.item_count;
    if (count == 0) return;
    MapWork w;
    w.map = d.new_to_old;
    if (!read_old_names(w)) return;
    // Names wider than 29 push the window to the left: width 29 gives left 18 and width 40 gives
    // 7. In both cases the field starts at column 54 and its 3 columns end at 56, the window's
    // right edge. The lower bound 1 takes over above width 46.
    w.left = std::max(d.name_width <= 29 ? 18 : 47 - d.name_width, 1);
    w.field_col = std::min(w.left + d.name_width + 7, old_right);
    open_window(w.left, first_row, left_right, last_row, sj(" 新ファイル（元ﾌｧｲﾙの項目番号を指定）"), "", 1);
    open_window(old_left, first_row, old_right, last_row, sj(" 元ﾌｧｲﾙ [R.UP][R.DN]"), "", 1);
    w.list.view = {w.left, left_right, first_row, last_row, count};
    w.list.settings.by_key = false;
    // Both callbacks hold a reference to w and are stored inside w itself, so w must stay where it
    // is until the list editor has returned; a moved or copied MapWork would still call into the
    // old one.
    w.list.draw_row = [&w](int item, int row) { draw_new_row(w, item, row); };
    w.list.step = [&w](ListEditor& list, const ListKey&) { return map_step(w, list); };
    draw_list_rows(w.list.view, w.list.draw_row);
    // The list editor does not know the old list; after this first drawing only the roll keys in
    // map_step redraw it.
    draw_list_rows(w.old_list, [&w](int old, int row) { draw_old_row(w, old, row); });
    if (run_list_editor(w.list) == ListMove::keep) {
        Definition& target = store().definition;
        // Entry 0 is no item and stays as it is; the loop runs to max_items so that no entry
        // survives from a longer design.
        for (int i = 1; i <= max_items; ++i)
            target.new_to_old[static_cast<std::size_t>(i)] = i <= count ? w.map[static_cast<std::size_t>(i)] : 0;
    }
    close_window();
    close_window();
}

}  // namespace talyx
