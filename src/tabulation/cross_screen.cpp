/*
 * Runs the dialog in which cross sets are put together, writing each entry to the work file as
 * soon as it is complete. edit_cross_sets is the loop: it reads an item number, has ask_method,
 * ask_step and ask_rule fill in the rest, and writes the lines in the order parse_cross_script
 * takes them. ESC at a prompt or a failed write ends in drop_script, which deletes the file. Only
 * f10 ends in finish_script, whose stamp the job later compares before it reads the script.
 */
#include "tabulation/cross_screen.h"

#include <algorithm>

#include "datastore/store_state.h"
#include "dos/dos_files.h"
#include "program/messages.h"
#include "program/program_state.h"
#include "text/number_text.h"
#include "text/sjis.h"
#include "ui/choose_in_line.h"
#include "ui/keys.h"
#include "ui/line_editor.h"
#include "ui/list_editor.h"
#include "ui/menu.h"
#include "ui/screen.h"
#include "ui/ui_state.h"

namespace talyx {

namespace {

constexpr int left_col = 3, right_col = 78;
constexpr int item_top = 4;

// These rows must agree with the two windows run_cross_tabulation opens. At 25 screen lines the
// items take rows 4 to 14 and the entries rows 15 to 22.
int item_bottom() { return ui().screen_lines - 11; }
int entry_top() { return ui().screen_lines - 10; }
int entry_bottom() { return ui().screen_lines - 3; }

// Shared by the helpers during one edit_cross_sets; script stays open until finish_script or
// drop_script closes it.
struct EntryScreen {
    ListView items;  // the item window: the definition's items, scrolled by ROLL UP and ROLL DOWN
    DosFile script;
    std::string path;  // the work file
};

void show_item(int item, int row) {
    put_text(left_col, row,
             fit_to_width(int_text(item, 4) + ") " + fetch_text(store().item_names, item), right_col - left_col + 1));
}

// ROLL UP and down: one line, never past the last item or before the first.
void scroll_items(EntryScreen& s, bool up) { roll_list(s.items, up ? ScrollWay::on : ScrollWay::back, show_item); }

// Both ends are included: from column 33 to 78 that is 46 blanks.
void clear_columns(int from, int row) {
    put_text(from, row, std::string(static_cast<std::size_t>(right_col - from + 1), ' '));
}

const std::string& method_text(int method) {
    switch (method) {
        case cross_method::decompose: return sj("１字分解");
        case cross_method::rank: return sj("１字順位");
        case cross_method::as_is: return sj("無加工(そのまま)");
        // 22 columns wide: shown from column 33, it ends just before column 55, where ask_step
        // places its field.
        case cross_method::classes: return sj("階級化  刻み(/Base) = ");
        default: return sj("合計・平均");
    }
}

// Asks the method of an entry on row; 0 on ESC. The first entry of a set has no summary method.
int ask_method(int row, bool first_of_set) {
    put_text(24, row, sj("集計方法 "));
    // A summary needs an axis before it, as parse_cross_script drops a set that has none. The
    // number chosen is used as the method itself, so the menu order is tied to the cross_method
    // values.
    const std::string& methods = first_of_set ? sj("1)1字分解 2)1字順位 3)無加工 4)階級化")
                                              : sj("1)1字分解 2)1字順位 3)無加工 4)階級化 5)平均値");
    int choice = 1;
    std::string result;
    choose_in_line(33, row, methods, choice, "", result);
    if (result_key_is(result, kt_escape)) return 0;
    clear_columns(33, row);
    put_text(33, row, method_text(choice));
    return choice;
}

// The step/base text of a class-intervals entry, asked until its step is a number and not 0; false on ESC.
bool ask_step(int row, std::string& text) {
    ui().help_page = 41;
    for (;;) {
        std::string result;
        text = edit_line(55, row, "", 20, 1, "", result);
        if (result_key_is(result, kt_escape)) return false;
        double step = 0, base = 0;
        // Serves as a check only: the numbers are dropped and the text goes into the script, to be
        // read again by the same function. A refused text is asked for again from an empty field.
        if (read_step_base(text, step, base)) return true;
    }
}

// The empty-value rule of a summary entry; 0 on ESC.
int ask_rule(int row) {
    ui().help_page = 42;
    int choice = 1;
    std::string result;
    choose_in_line(45, row, sj("1)null=無効  2)null=0"), choice, "", result);
    if (result_key_is(result, kt_escape)) return 0;
    clear_columns(45, row);
    put_text(45, row, choice == 2 ? sj("null=0") : sj("null=無効"));
    return choice;
}

// Stops at the first failure, which may leave part of an entry in the file; the callers then drop
// the whole script.
bool write_lines(EntryScreen& s, std::initializer_list<std::string_view> lines) {
    for (std::string_view line : lines)
        if (file_write_line(s.script, line) != io::ok) return false;
    return true;
}

// Closes the script, opens it again and takes its date and time.
bool finish_script(EntryScreen& s, ScriptStamp& stamp) {
    // The script is closed before its time is taken, so that no later write of this screen can
    // change the stamp.
    if (file_close(s.script) != io::ok) return false;
    DosFile again;
    if (file_open(again, s.path, OpenMode::read) != io::ok) return false;
    const bool stamped = file_get_time(again, stamp.date, stamp.time) == io::ok;
    // The close stands first in the condition so that it also runs when the time could not be
    // read.
    return file_close(again) == io::ok && stamped;
}

// The way out without a script: the work file closed and deleted.
bool drop_script(EntryScreen& s, bool report) {
    // Closed before it is deleted. The result is always false, so that edit_cross_sets can return
    // it directly.
    close_quietly(s.script);
    ignore_status(dos_delete(s.path));
    if (report) show_error(msg::work_create_failed, box_notice, "");
    return false;
}

}  // namespace

const std::string& cross_entry_footer() {
    static const std::string footer =
        sj(" 項目を指定してください ") + "\x01" + sj("[f･5]次のセット [f･10]開始 [R.UP/DOWN]項目名ｽｸﾛｰﾙ ");
    return footer;
}

bool edit_cross_sets(ScriptStamp& stamp) {
    EntryScreen s;
    s.items = {left_col, right_col, item_top, item_bottom(), store().definition.item_count};
    s.path = program().env.work_file;
    draw_list_rows(s.items, show_item);

    if (file_create(s.script, s.path) != io::ok) return drop_script(s, true);

    // Further keys that end the item field, so that the loop can act on them.
    const std::string item_keys = exit_keys({kt_function, key_text_of(key::roll_up), key_text_of(key::roll_down),
                                             key_text_of(key::up), key_text_of(key::down)});
    // The entries' lines: when the row reaches the window's last row, the lines above it scroll up one.
    ListView lines{left_col, right_col, entry_top(), entry_bottom() - 1};
    // j is the entry's place in its set; the script holds neither number.
    int set_number = 1, j = 1, row = entry_top();
    for (;;) {
        // Set on every round, because ask_step and ask_rule leave their own help pages behind.
        ui().help_page = 40;
        if (row > lines.last_row) {
            scroll_list(lines, ScrollWay::on, nullptr);
            row = lines.last_row;
        }
        if (j == 1) put_text(left_col, row, int_text(set_number, 4) + "> ");
        put_text(8, row, sj("第") + int_text(j, 2) + sj(" 項目 = "));
        std::string result;
        const std::string text = edit_line(20, row, "", 4, 1, item_keys, result);
        if (result_key_is(result, kt_escape)) return drop_script(s, false);
        if (result_key_is(result, key_text_of(key::roll_up)) || result_key_is(result, key_text_of(key::down))) {
            // Row and j stay as they are, so the same entry is asked for again, with an empty
            // field.
            scroll_items(s, true);
            continue;
        }
        if (result_key_is(result, key_text_of(key::roll_down)) || result_key_is(result, key_text_of(key::up))) {
            scroll_items(s, false);
            continue;
        }
        if (result_function_key_is(result, 'E')) {  // f5: the next set
            // With no entry in the set yet, f5 does nothing, and the set number does not run
            // ahead.
            if (j > 1) {
                if (!write_lines(s, {script_next})) return drop_script(s, true);
                ++set_number;
                j = 1;
            }
            continue;
        }
        if (result_function_key_is(result, 'J')) {  // f10: done
            clear_columns(left_col, row);
            // An open set needs no script_next first: the parser closes it at script_end as well.
            if (!write_lines(s, {script_end}) || !finish_script(s, stamp)) return drop_script(s, true);
            return true;
        }
        if (!result_key_is(result, kt_return)) continue;

        const std::int32_t item = int_value(text, 0);
        if (item < 1 || item > s.items.count) continue;
        // A set takes 19 entries at most here; the 20th is turned away before its method is asked,
        // and f5 goes on to the next set.
        if (j == 20) {
            char mode = box_notice;
            message_box(sj("うっ、もう腹いっぱいじゃ。次にいったって。"), mode);
            continue;
        }
        const int method = ask_method(row, j == 1);
        // ESC inside an entry gives up every set entered so far, not just this entry.
        if (method == 0) return drop_script(s, false);
        std::string parameter;
        if (method == cross_method::classes && !ask_step(row, parameter)) return drop_script(s, false);
        if (method == cross_method::summary) {
            const int rule = ask_rule(row);
            if (rule == 0) return drop_script(s, false);
            parameter = std::to_string(rule);
        }
        // Item, method and, where there is one, the parameter each get a line: item 12 with choice
        // 3 and no parameter becomes "12", "3".
        const std::string item_line = std::to_string(item), method_line = std::to_string(method);
        bool written = write_lines(s, {item_line, method_line});
        if (written && !parameter.empty()) written = write_lines(s, {parameter});
        // A summary ends its set, since the parser refuses an entry after it; the user need not
        // press f5.
        if (written && method == cross_method::summary) written = write_lines(s, {script_next});
        if (!written) return drop_script(s, true);
        if (method == cross_method::summary) {
            ++set_number;
            j = 1;
        } else {
            ++j;
        }
        ++row;
    }
}

}  // namespace talyx
