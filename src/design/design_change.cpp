#include "design/design_change.h"

#include "datastore/attribute_string.h"
#include "datastore/definition.h"
#include "datastore/store_state.h"
#include "design/attribute_editors.h"
#include "design/data_conversion.h"
#include "design/item_map_screen.h"
#include "design/item_name_editor.h"
#include "design/lines_per_screen_menu.h"
#include "design/separator_screen.h"
#include "design/title_screen.h"
#include "dos/path_utils.h"
#include "jobkit/tab_output.h"
#include "program/banner.h"
#include "program/file_set_note.h"
#include "program/file_utils.h"
#include "program/job_locks.h"
#include "program/messages.h"
#include "program/program_state.h"
#include "text/sjis.h"
#include "ui/keys.h"
#include "ui/menu.h"
#include "ui/screen.h"
#include "ui/ui_state.h"

namespace talyx {

namespace {

constexpr int line_convert = 11;

ListBlock menu_lines() {
    const std::string rule(23, '-');
    return {"",
            rule,
            sj("1)タ イ ト ル    変 更"),
            sj("2)項  目  名     変 更"),
            sj("3)文字種切り替え 変 更"),
            sj("4)入 力 制 限    変 更"),
            sj("5)警  告  音     変 更"),
            sj("6)条 件 分 岐    変 更"),
            sj("7)項目間分離記号 変 更"),
            sj("8)行数 / 画面    変 更"),
            sj("9)対応データ項目 設 定"),
            sj("M) 決 定 (データ転送)"),
            rule,
            ""};
}

void run_line(int line) {
    switch (line) {
        case 2: edit_title(); break;
        case 3: edit_item_names(); break;
        case 4: edit_input_modes(); break;
        case 5: edit_allowed_characters(); break;
        case 6: edit_warning_sounds(); break;
        case 7: edit_jumps(); break;
        case 8: choose_separator(); break;
        case 9: choose_lines_per_screen(); break;
        case 10: edit_item_map(); break;
        default: break;
    }
}

// The start's design: the old separator and count kept, the map the identity up to the count and 0 above,
// items above the count without names and with the default attribute. false after message 13.
bool start_design(DesignChange& change) {
    Definition& d = store().definition;
    change.old_count = d.item_count;
    change.old_separator = program().env.separator;
    for (int i = 1; i <= max_items; ++i)
        d.new_to_old[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(i <= d.item_count ? i : 0);
    for (int i = d.item_count + 1; i <= max_items; ++i) {
        if (!store_text(store().attribute_strings, i, default_attribute())) {
            show_error(msg::out_of_memory, box_wait_key, "");
            return false;
        }
    }
    return true;
}

}  // namespace

ConversionWorkFiles conversion_work_files() {
    const std::string w = expand_path(program().env.work_file);
    return {w, change_extension(w, ".$$2"), change_extension(w, ".$$3")};
}

bool refuse_work_files() {
    const std::string& target = program().current_target;
    const ConversionWorkFiles work = conversion_work_files();
    const std::string own[] = {target,
                               change_extension(target, ".RSD"),
                               change_extension(target, ".EPS"),
                               change_extension(target, ".BKF"),
                               change_extension(target, ".BKS"),
                               change_extension(target, ".BKQ"),
                               file_set_note_path(target),
                               data_set_lock_path(target)};
    const std::string* const files[] = {&work.definition, &work.pointers, &work.data};
    for (std::size_t k = 0; k < 3; ++k) {
        bool clash = false;
        for (const std::string& o : own) clash = clash || same_host_file(*files[k], o);
        for (std::size_t j = 0; j < k; ++j) clash = clash || same_host_file(*files[k], *files[j]);
        if (clash) {
            show_error(msg::work_create_failed, box_notice, *files[k]);
            return true;
        }
    }
    return false;
}

void run_design_change() {
    if (!check_work_file()) return;
    if (ui().screen_lines != 25) {
        set_line_mode(25);
        draw_banner(1);
    }
    blank_rows(2, 23);
    load_definition();
    // A definition the loader refused has shown its message: no menu on an empty design, whose
    // conversion would empty every record.
    if (program().current_target.empty()) return;
    if (refuse_work_files()) return;
    DesignChange change;
    if (!start_design(change)) {
        load_definition();
        return;
    }
    const std::string keys = exit_keys({kt_function, kt_shift_return}, mark_no_save);
    for (;;) {
        ui().help_page = 20;
        std::string result;
        menu(50, 4, 25, 12, menu_lines(), 1, sj(" 設計変更 "), "", change.first, change.current, keys, result);
        if (result_key_is(result, kt_escape)) break;
        // f10 and SHIFT+RETURN convert from any line; RETURN and the other function keys run the bar's
        // line, the conversion too when the bar stands on it.
        if (result_function_key_is(result, 'J') || result_key_is(result, kt_shift_return) ||
            change.current == line_convert) {
            if (convert_design(change) == ConversionEnd::leave) break;
            continue;
        }
        run_line(change.current);
    }
    load_definition();
}

}  // namespace talyx
