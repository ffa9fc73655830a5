// The options menu (main-menu item O): its five jobs, the menu rebuilt after each.
#include "maintenance/options_menu.h"

#include "maintenance/option_jobs.h"
#include "text/sjis.h"
#include "ui/keys.h"
#include "ui/list_block.h"
#include "ui/menu.h"
#include "ui/ui_state.h"

namespace talyx {

namespace {

// The positions in this list are the case values in run_options. Counting the empty first entry as
// 0 and the rule as 1, job 1 stands at 2 and job 5 at 10, with a blank between neighbours. Adding
// or moving a row means changing those cases too.
ListBlock option_items() {
    const std::string rule(58, '-');
    const std::string blank(1, '\0');  // a blank line the bar skips
    return {"",
            rule,
            sj("1) ﾃﾞｰﾀﾌｧｲﾙ(*.RSD) → ﾎﾟｲﾝﾀｰﾌｧｲﾙ(*.EPS) 再構築"),
            blank,
            sj("2) ﾃﾞｰﾀﾌｧｲﾙ(*.RSD)内、テキスト終了記号(^Z)削除"),
            blank,
            sj("3) ﾃﾞｰﾀﾌｧｲﾙ(*.RSD)内、空白/タブ記号削除"),
            blank,
            sj("4) ﾃﾞｰﾀｺﾝﾊﾞｰﾄ ＣＳＶ形式 → ＲＳＤ形式"),
            blank,
            sj("5) 他のソフトウェアとのデータ互換に関する注意"),
            rule,
            ""};
}

}  // namespace

void run_options() {
    // Kept outside the loop so that the menu reopens at the job last chosen; 2 is job 1, the first
    // entry below the rule.
    int first = 1, current = 2;
    const std::string keys = exit_keys({}, mark_no_save);
    for (;;) {
        // Set on every pass, because jobs 1 to 4 put their own help page here.
        ui().help_page = 46;
        std::string result;
        menu(6, 4, 60, 11, option_items(), 1, sj(" オプションジョブ "), "", first, current, keys, result);
        if (result_key_is(result, kt_escape)) return;
        switch (current) {
            case 2: run_pointer_rebuild(); break;
            case 4: run_end_mark_removal(); break;
            case 6: run_blank_removal(); break;
            case 8: run_csv_conversion(); break;
            case 10: show_exchange_notes(); break;
            default: break;
        }
    }
}

}  // namespace talyx
