/*
 * Draws the main screen and turns the user's keys into a job number left in the caller's choice;
 * the caller runs the job after the return. The menu loop sends a choice through check_target when
 * its job table entry needs a target, and a refused target brings the menu back. check_target also
 * loads the title, so the target line, drawn before the loop, shows it from the next drawing on.
 */
#include "shell/main_menu.h"

#include "dos/path_utils.h"
#include "machine/console_driver.h"
#include "machine/graphics.h"
#include "machine/graphics_plane.h"
#include "program/environment.h"
#include "program/file_set_note.h"
#include "program/file_utils.h"
#include "program/messages.h"
#include "program/program_state.h"
#include "shell/jobs.h"
#include "shell/logo.h"
#include "text/sjis.h"
#include "ui/keys.h"
#include "ui/list_block.h"
#include "ui/menu.h"
#include "ui/message_box.h"
#include "ui/screen.h"
#include "ui/ui_state.h"

namespace talyx {
namespace {

constexpr int menu_left = 10, menu_width = 30, menu_height = 14;
constexpr int quit_choice = 14;

int menu_top() { return ui().screen_lines <= 20 ? 5 : 6; }

// The logo area of the main screen back to the backdrop's checker.
void repaint_logo_area() {
    gfx_viewport(0, 0, gfx_width - 1, gfx_height - 1);
    gfx_set_fill(checker_pattern, COLOR(colour_backdrop));
    // Must cover the whole face: its outline has centre (470, 188) and radius 92, so it spans x
    // 378-562 and y 96-280.
    gfx_bar(370, 80, 570, 320);
}

}  // namespace

bool check_target() {
    // Cleared first, so that a refused target does not keep the title of an earlier one.
    program().target_title.clear();
    // A bare root such as "A:\" has 3 characters, so a path that names a file there needs at least
    // 4.
    if (program().current_target.size() < 4) {
        show_error(msg::no_target, program().site.line[0] == 20 ? 'W' : 'R', "");
        return false;
    }
    const std::string drive = drive_letter_of(program().current_target);
    int state = drive_state(program().current_target);
    if (state > 224) {
        show_error(msg::drive_not_ready, box_notice, drive);
        return false;
    }
    if (state == 224) {
        show_error(msg::write_protected, box_notice, drive);
        return false;
    }
    // A replacement of the data set's files cut short is finished before its files are looked for.
    if (report_unsettled(settle_data_set(program().current_target), program().current_target)) return false;
    if (!file_exists(program().current_target)) {
        show_error(msg::file_not_found, box_notice, program().current_target);
        return false;
    }
    read_target_title();
    return true;
}

ListBlock main_menu_items() {
    // The empty first string puts each item at its menu_jobs number: "S)" stands at 9, "Q)" at 14.
    // A change of order here must be made in that table and in quit_choice too.
    return {"",
            sj("1) データ   入力/編集"),
            sj("2) 印    刷"),
            sj("3) ﾃﾞｰﾀﾌｧｲﾙ 保守/管理"),
            sj("4) ﾃﾞｰﾀﾌｧｲﾙ 新規 設計"),
            sj("5) ﾃﾞｰﾀﾌｧｲﾙ 設計 変更"),
            sj("6) 対象ﾃﾞｰﾀﾌｧｲﾙ 選 択"),
            sj("7) 分担入力 設定/統合"),
            sj("8) 環 境 設 定"),
            sj("S) 集 計 ( 単 純  )"),
            sj("C) 集 計 ( クロス )"),
            sj("O) オ プ シ ョ ン"),
            sj("D) MS-DOS コマンド"),
            sj("E) 使 用 説 明"),
            sj("Q) 終    了"),
            ""};
}

void show_main_menu(int& choice, bool interactive) {
    ui().help_page = 1;
    draw_window(45, 6, 74, 15, "", "", 1);
    put_text(47, 7, sj("zidodudiv ver.３"));
    put_text(47, 11, "for PC9801 / PC286 series");
    set_text_attr(COLOR(colour_text));
    locate_cursor(4, 3);
    console_write(sj("対象 : ") + program().current_target + "  " + program().target_title);

    ListBlock items = main_menu_items();
    const std::string& title = sj(" メインメニュー ");
    std::string result;
    int first = 1;
    if (!interactive) {
        menu(menu_left, menu_top(), menu_width, menu_height, items, 1, title, "", first, choice, idle_list, result);
        pop_shade();
        return;
    }

    const std::string exit_list = exit_keys({kt_ctrl_d}, mark_no_save);
    bool logo_drawn = false;
    for (;;) {
        set_cursor(0);
        result.clear();
        first = 1;
        menu(menu_left, menu_top(), menu_width, menu_height, items, 1, title, "", first, choice, exit_list, result);
        std::string key_text = result.substr(0, 2);
        if (key_text == kt_ctrl_d) {
            show_logo(logo_drawn);
            continue;
        }
        bool chosen = key_text == kt_return;  // a hot key ends the menu as RETURN does
        // Choice 14 gets the table's empty entry, which needs no target, so a missing target
        // cannot keep the user from ending the program.
        if (chosen && menu_job(choice).needs_target && !check_target()) continue;
        if (choice == quit_choice || key_text == kt_escape) {
            char key = 'K';
            // The variable goes in as the box's mode and comes back as the typed answer.
            message_box(sj("終了しますか ? (y/n) "), key);
            if (key == 'Y' || key == 'y') {
                // The main loop in program_main stops on 0, after running entry 0, which does
                // nothing.
                choice = 0;
                break;
            }
            continue;
        }
        if (chosen) break;
    }
    if (logo_drawn) repaint_logo_area();
}

}  // namespace talyx
