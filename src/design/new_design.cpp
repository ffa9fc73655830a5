/*
 * Runs the menu for designing a new data set. The definition in memory is cleared first, and the
 * editors then work on it directly, while NewDesign carries just the file name and the menu
 * position. Each pass of the loop builds the menu lines from the current state, waits for a key
 * and starts an editor, loads a template, saves or asks about giving up. It ends after a
 * successful save or a confirmed ESC.
 */
#include "design/new_design.h"

#include "datastore/attribute_string.h"
#include "datastore/store_state.h"
#include "design/attribute_editors.h"
#include "design/design_save.h"
#include "design/file_name_screen.h"
#include "design/item_name_editor.h"
#include "design/lines_per_screen_menu.h"
#include "design/title_screen.h"
#include "design/trial_input.h"
#include "design/working_tables.h"
#include "program/banner.h"
#include "program/environment.h"
#include "program/file_selector.h"
#include "program/messages.h"
#include "program/program_state.h"
#include "text/sjis.h"
#include "ui/keys.h"
#include "ui/menu.h"
#include "ui/message_box.h"
#include "ui/screen.h"
#include "ui/ui_state.h"

namespace talyx {

namespace {

constexpr int line_save = 11;

ListBlock menu_lines(const NewDesign& design) {
    const Definition& d = store().definition;
    const std::string rule(55, '-');
    std::string items_line = sj("3)各項目名    : ");
    if (d.item_count > 0) items_line += sj("項目数=") + std::to_string(d.item_count);
    return {"",
            rule,
            sj("1)タイトル    : ") + program().target_title,
            sj("2)ファイル名  : ") + design.file_name,
            items_line,
            sj("4) [ 入力文字種切り替え ]"),
            sj("5) [ 入力文字の制限     ]"),
            sj("6) [ 警 告 音           ]"),
            sj("7) [ 条件ジャンプ       ]"),
            sj("8)行数/画面   : ") + std::to_string(d.lines_per_screen),
            sj("9)試 行 入 力"),
            sj("M) 決    定"),
            rule,
            ""};
}

void run_line(NewDesign& design, int line) {
    switch (line) {
        case 2: edit_title(); break;
        case 3: edit_file_name(design.file_name); break;
        case 4: edit_item_names(); break;
        case 5: edit_input_modes(); break;
        case 6: edit_allowed_characters(); break;
        case 7: edit_warning_sounds(); break;
        case 8: edit_jumps(); break;
        case 9: choose_lines_per_screen(); break;
        case 10: run_trial_input(); break;
        default: break;
    }
}

bool confirm_give_up() {
    char key = box_wait_key;
    message_box(sj("[新規設計]を中止します Ok(y/n)? (設計完了はメニューの[決定])"), key);
    // The box hands the pressed key back in key; anything but Y or y keeps the design.
    return key == 'Y' || key == 'y';
}

}  // namespace

bool clear_design(NewDesign& design) {
    bool ok = true;
    for (int i = 1; i <= max_items; ++i) {  // give everything back first: the defaults then fit
        free_slot(store().item_names, i);
        free_slot(store().attribute_strings, i);
    }
    for (int i = 1; i <= max_items && ok; ++i)
        ok = store_text(store().attribute_strings, i, i == 1 ? first_item_attribute() : default_attribute());
    Definition& d = store().definition;
    // Reset before the shortage is reported, so that even a failed clearing leaves a definition
    // with no items.
    set_identity_map(d);
    d.item_count = 0;
    d.name_width = 0;
    if (!ok) {
        show_error(msg::out_of_memory, box_wait_key, "");
        return false;
    }
    design.file_name.clear();
    program().target_title.clear();
    d.backup_base.clear();
    d.csv_settings.clear();
    d.lines_per_screen = 25;
    return true;
}

void load_template(NewDesign& design) {
    const std::string target = program().current_target;
    // load_definition works on the current target, so the target is borrowed for the template and
    // put back at the end on every path, including a cancelled selection.
    program().current_target.clear();
    std::string picked;
    select_file(10, 1, "*.EDF", picked);
    if (!picked.empty()) {
        const Environment settings = program().env;  // the loader sets cushion and separator even when it refuses
        program().current_target = picked;
        load_definition();
        // An empty target after the load is the sign of a refusal. The cushion length and
        // separator are then put back and the design is cleared again.
        if (program().current_target.empty()) {  // the loader has said why
            program().env.cushion_length = settings.cushion_length;
            program().env.separator = settings.separator;
            const std::string name = design.file_name;
            // clear_design empties the file name, so the typed one is put back. After a shortage
            // it returns before doing so, and the name is still there.
            if (clear_design(design)) design.file_name = name;
        } else {
            store().definition.backup_base.clear();
            store().definition.csv_settings.clear();
        }
    }
    program().current_target = target;
}

void run_new_design() {
    if (ui().screen_lines != 25) {
        set_line_mode(25);
        draw_banner(1);
    }
    read_environment();
    NewDesign design;
    clear_design(design);  // after a shortage (message 13) the menu still opens, on an empty design
    blank_rows(2, 23);
    const std::string keys = exit_keys({kt_function, kt_shift_return});
    bool done = false;
    while (!done) {
        // Set on every pass because the editors put their own help page here.
        ui().help_page = 19;
        const int count = store().definition.item_count;
        show_key_guide(count == 0 ? 15 : 0, 1);
        std::string result;
        menu(5, 3, 56, 12, menu_lines(design), 1, sj("[ 新 規 設 計 ]"), "", design.first, design.current, keys,
             result);
        if (result_key_is(result, kt_escape)) {
            if (confirm_give_up()) {
                // The design was built in the one definition in memory, so giving up loads the
                // current target's definition over it.
                load_definition();
                done = true;
            }
        } else if (result_function_key_is(result, 'I')) {
            // Once items exist the key does nothing, so a template cannot replace names already
            // entered.
            if (count == 0) load_template(design);
        } else if (result_function_key_is(result, 'J') || result_key_is(result, kt_shift_return) ||
                   (result_key_is(result, kt_return) && design.current == line_save)) {
            // When the save returns false the loop goes on and the menu opens again with the
            // design still in memory.
            done = save_new_design(design.file_name);
        } else if (result_key_is(result, kt_return)) {
            run_line(design, design.current);
        }
        // Reached on every pass, the last one included, so each menu call is matched by one
        // restore.
        restore_area();
    }
    show_key_guide(0, 1);
}

}  // namespace talyx
