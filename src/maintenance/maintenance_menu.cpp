// The maintenance menu: backup, restore and clean-up of the current target, and its interchange jobs.
#include "maintenance/maintenance_menu.h"

#include "maintenance/backup.h"
#include "maintenance/cleanup.h"
#include "maintenance/interchange.h"
#include "maintenance/item_selection.h"
#include "program/messages.h"
#include "text/sjis.h"
#include "ui/keys.h"
#include "ui/list_block.h"
#include "ui/menu.h"
#include "ui/ui_state.h"

namespace talyx {

namespace {

// Shows the maintenance menu in a loop and starts the job of the chosen line, until ESC. The jobs
// are picked by position in this list, counted from 0 with the blank and ruled lines included, so
// "1)" is 2 and "4)" is 6. Adding or moving a line here means changing the numbers in
// run_maintenance_menu too.
ListBlock maintenance_items() {
    const std::string rule(48, '-');
    return {"",
            rule,
            sj("1) データファイルのバックアップ (現ﾌｧｲﾙ対象)"),
            sj("2) ﾊﾞｯｸｱｯﾌﾟﾌｧｲﾙ→データファイル (現ﾌｧｲﾙ対象)"),
            sj("3) データの整理   \"ごみ\"の掃除  (現ﾌｧｲﾙ対象)"),
            rule,
            sj("4) データの部分出力   ( ＣＳＶファイル へ  )"),
            sj("5)    〃   取り込み   ( ＣＳＶファイルから )"),
            sj("6) データの部分出力   ( ｽﾍﾟｰｽ区切り形式    )"),
            rule,
            ""};
}

}  // namespace

void run_maintenance_menu() {
    ItemFlags flags{};  // the per-item choices of the interchange jobs, owned here for each job
    // Kept outside the loop, as are the flags, so position and item choices carry over from one
    // job to the next.
    int first = 1, current = 2;
    const std::string keys = exit_keys({}, mark_no_save);
    for (;;) {
        ui().help_page = 13;
        std::string result;
        menu(6, 4, 50, 9, maintenance_items(), 1, sj(" データファイル保守/管理 "), "", first, current, keys, result);
        // Must come before the switch: current still holds a line number after ESC and would start
        // its job.
        if (result_key_is(result, kt_escape)) return;
        if (current >= 6 && current <= 8) blank_rows(14, 4);
        switch (current) {
            case 2: run_backup(); break;
            case 3: run_restore(); break;
            case 4: run_cleanup(); break;
            case 6: run_csv_export(flags); break;
            case 7: run_csv_import(flags); break;
            case 8: run_text_export(flags); break;
            default: break;
        }
    }
}

}  // namespace talyx
