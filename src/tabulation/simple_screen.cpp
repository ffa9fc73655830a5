/*
 * Runs the dialogue of the simple tabulation: method, ID range, output and items are asked in
 * turn, and the answers gather in one SimpleTally that is handed to run_simple_tally after
 * confirmation. run_simple_tabulation drives the steps and stops asking at the first one that
 * fails. The item marks are a vector indexed by item number, filled by select_items and then read
 * by show_selection_summary and the final check.
 */
#include "tabulation/simple_screen.h"

#include <algorithm>
#include <string>

#include "datastore/definition.h"
#include "datastore/item_tables.h"
#include "datastore/store_state.h"
#include "jobkit/data_set_job.h"
#include "jobkit/item_list_line.h"
#include "jobkit/tab_number.h"
#include "jobkit/tab_output.h"
#include "machine/console_driver.h"
#include "program/messages.h"
#include "program/program_state.h"
#include "tabulation/simple_tally.h"
#include "tabulation/start_prompt.h"
#include "text/sjis.h"
#include "text/text_utils.h"
#include "ui/choose_in_line.h"
#include "ui/keys.h"
#include "ui/line_editor.h"
#include "ui/list_editor.h"
#include "ui/screen.h"
#include "ui/ui_state.h"

namespace talyx {

namespace {

constexpr int list_left = 15, list_right = 72, list_top = 8;

// The method prompt on row 7: false on ESC or when the step is no number, 0 or negative.
bool ask_method(SimpleTally& job) {
    put_text(7, 7, sj("集計方法 "));
    int choice = 1;
    std::string result;
    choose_in_line(16, 7, sj("1)１字分解 2)１字順位 3)無加工 4)数値:階級化 5)合計平均"), choice, "", result);
    if (result_key_is(result, kt_escape)) return false;
    // The clamp keeps the cast within the five methods: a choice of 0 becomes 1, and 9 becomes 5.
    job.method = static_cast<TallyMethod>(std::clamp(choice, 1, 5));
    if (job.method == TallyMethod::classes) {
        ui().help_page = 41;
        put_text_attr(16, 7, sj(" 数値:階級化処理  いくら刻み(/Base) ? ") + std::string(20, ' '), COLOR(colour_text));
        const std::string typed = edit_line(54, 7, "", 16, 1, "", result);
        if (result_key_is(result, kt_escape)) return false;
        if (!read_class_step(typed, job.step, job.base)) return false;
    } else if (job.method == TallyMethod::sums) {
        ui().help_page = 42;
        // Rule 1 is preset because the chooser starts from this value; afterwards anything but 2
        // counts as 1.
        job.null_rule = 1;
        put_text_attr(16, 7, sj(" 数値:合計平均  ") + std::string(40, ' '), COLOR(colour_text));
        choose_in_line(31, 7, sj("1)null=無効  2)null=0"), job.null_rule, "", result);
        if (result_key_is(result, kt_escape)) return false;
        job.null_rule = job.null_rule == 2 ? 2 : 1;
    }
    return true;
}

// Where the mark of an item line stands: after the list line, kept inside the window for wide names.
int mark_col() { return std::min(list_left + 7 + static_cast<int>(store().definition.name_width), list_right - 1); }

// The list line is cut or filled to exactly the width before the mark, so the marks stand in one
// column and a redraw covers the old text. With a name width of 20 the mark stands in column 42,
// after 27 bytes of line.
void draw_item(int item, int row, const std::vector<char>& marks) {
    const int width = mark_col() - list_left;
    std::string line = item_list_line(item, fetch_text(store().item_names, item), store().definition.name_width);
    line = line.size() > static_cast<std::size_t>(width) ? cut_text(line, static_cast<std::size_t>(width)) : line;
    line.append(static_cast<std::size_t>(width) - line.size(), ' ');
    put_text(list_left, row, line + (marks[static_cast<std::size_t>(item)] != 0 ? sj("○") : sj("×")));
}

}  // namespace

// "10/5" gives step 10 and base 5, while "10" and "10/x" both give base 0. Only a bad step refuses
// the input; step may have been overwritten by then, so the results count only on true.
bool read_class_step(std::string_view typed, double& step, double& base) {
    const std::size_t slash = typed.find('/');
    const std::string_view step_text = slash == std::string::npos ? typed.substr(0, 19) : typed.substr(0, slash);
    const std::string_view base_text = slash == std::string::npos ? std::string_view() : typed.substr(slash + 1);
    if (!tab_number(step_text, step) || step <= 0) return false;  // a negative step is refused as 0 is
    if (!tab_number(base_text, base)) base = 0;
    return true;
}

bool select_items(std::vector<char>& marks) {
    const int n = store().definition.item_count;
    // Item numbers start at 1, so there is one element more than items and element 0 stays 0.
    marks.assign(static_cast<std::size_t>(n) + 1, 0);
    ui().help_page = 45;
    put_text(7, 13, sj("集計項目"));
    show_key_guide(11, 1);
    const int bottom = ui().screen_lines - 3;
    open_window(list_left, list_top, list_right, bottom, sj(" 集計する項目を指定してください "), "", 1);
    ListEditor list;
    list.view = {list_left, list_right, list_top, bottom, n};
    list.settings.cursor_col = mark_col();
    list.settings.drop_function_letter = true;
    list.settings.marks = ListMarks::all;
    // Both callbacks hold marks by reference: set_mark changes the vector and draw_item shows its
    // current state. Marks set before the editor is left stay in the vector even when false is
    // returned.
    list.draw_row = [&marks](int item, int row) { draw_item(item, row, marks); };
    list.set_mark = [&marks](int item, bool on) { marks[static_cast<std::size_t>(item)] = on ? 1 : 0; };
    draw_list_rows(list.view, list.draw_row);
    const bool finished = run_list_editor(list) == ListMove::keep;
    set_cursor(0);
    close_window();
    show_key_guide(0, 1);
    return finished;
}

void show_selection_summary(const std::vector<char>& marks) {
    int col = 16, row = 13;
    const int last_rows = ui().screen_lines - 7;
    for (std::size_t i = 1; i < marks.size(); ++i) {
        if (marks[i] == 0) continue;
        if (col > 68) {
            col = 16;
            ++row;
        }
        // Once the row is past last_rows, the numbers end at column 61 or later. col no longer
        // moves from there, so each further marked item writes the same note in the same place.
        // With 25 screen lines last_rows is 18, and row 19 is the one that ends this way.
        if (col > 60 && row > last_rows) {
            put_text_attr(col, row, " & more", COLOR(colour_text));
            continue;
        }
        // A row starts with a number; the comma goes between numbers of one row only.
        const std::string piece = (col == 16 ? "" : ",") + std::to_string(i);
        put_text_attr(col, row, piece, COLOR(colour_text));
        col += static_cast<int>(piece.size());
    }
    locate_cursor(col, row);
}

void run_simple_tabulation() {
    ui().help_page = 39;
    blank_rows(2, ui().screen_lines - 2);
    open_window(6, 4, 74, ui().screen_lines - 3, sj(" 単 純 集 計 "), "", 1);
    // The hold is a local, so it lasts through the prompts and the tally until this function
    // returns.
    const DataSetHold hold = hold_data_set(SetAccess::read);
    if (!hold) return close_window();  // the definition was refused (its message has been shown)
    put_text(7, 5, sj("基礎的な単純集計を行います。"));
    SimpleTally job;
    const bool ready = check_work_file() && ask_method(job) && ask_id_range(job.out) && ask_output(job.out) &&
                       select_items(job.selected);
    if (ready) show_selection_summary(job.selected);
    // Testing ready first matters: if an earlier prompt was left, select_items has not run and
    // selected may be empty, with no element to step over. The count skips element 0, which is no
    // item.
    const bool any = ready && std::count(job.selected.begin() + 1, job.selected.end(), 1) > 0;
    if (any && confirm_start(job.out)) {
        if (mode_prints(job.out.mode)) check_printer();
        // The prompts may have switched the help page, to 41, 42 or 45, so it is set back before
        // the tally runs.
        ui().help_page = 39;
        run_simple_tally(job);
    }
    close_window();
}

}  // namespace talyx
