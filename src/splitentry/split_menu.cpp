/*
 * Runs a two-choice menu in a loop until ESC, starting the distribution or the merge and showing
 * the menu again when either returns.
 */
#include "splitentry/split_menu.h"

#include "program/banner.h"
#include "program/messages.h"
#include "splitentry/distribution.h"
#include "splitentry/merge_screen.h"
#include "text/sjis.h"
#include "ui/keys.h"
#include "ui/list_block.h"
#include "ui/menu.h"
#include "ui/screen.h"
#include "ui/ui_state.h"

namespace talyx {

namespace {

// A line's position here, counted from 0, is the value the loop below compares with current: the
// distribution is 2 and the merge 4, so adding or removing a line shifts both.
ListBlock split_items() {
    const std::string rule(60, '-');
    return {"",
            rule,
            sj("1) 手分けして入力するための設定"),
            std::string(1, '\0'),
            sj("2) 手分けして入力したデータの統合"),
            rule,
            ""};
}

}  // namespace

void run_split_entry() {
    if (ui().screen_lines != 25) {
        set_line_mode(25);
        draw_banner(1);
    }
    blank_rows(2, ui().screen_lines - 2);
    int first = 1, current = 2;
    const std::string keys = exit_keys({}, mark_no_save);
    for (;;) {
        ui().help_page = 31;
        std::string result;
        menu(6, 4, 60, 5, split_items(), 1, sj(" 分担入力  設定/統合 "), "", first, current, keys, result);
        if (result_key_is(result, kt_escape)) return;
        if (current == 2) run_distribution();
        if (current == 4) run_merge();
    }
}

}  // namespace talyx
