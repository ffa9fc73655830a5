/*
 * Shows a one-row prompt before the tabulation's pass, naming what to check for the chosen output
 * mode, and turns the key pressed into go-ahead or cancel.
 */
#include "tabulation/start_prompt.h"

#include <cstdint>

#include "machine/console_driver.h"
#include "program/file_utils.h"
#include "program/program_state.h"
#include "text/sjis.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/ui_state.h"

namespace talyx {

namespace {

constexpr int start_help = 39;

}  // namespace

bool confirm_start(const TabOutput& out) {
    ui().help_page = start_help;
    const int row = cursor_row() + 2;
    put_text(7, row, sj("集計を開始します。"));
    // Mode 1 must be tested first, since it would also satisfy the drive test.
    if (out.mode == 1) put_text(25, row, sj("プリンターを確認して、"));
    else if (out.mode <= 3) put_text(25, row, drive_letter_of(program().env.data_dir) + sj(" ドライブを確認して、"));
    else put_text(25, row, sj("ﾌﾟﾘﾝﾀｰとﾄﾞﾗｲﾌﾞを確認、"));
    put_text(47, row, "Hit Any Key ");
    locate_cursor(59, row);
    set_cursor(1);
    const std::uint8_t key = wait_answer_key();
    set_cursor(0);
    if (key == key::esc) return false;
    // Written at the question's own column, so it replaces the question.
    put_text(7, row, sj("中止する時は [ESC] を押した後しばらく待って下さい  "));
    return true;
}

}  // namespace talyx
