// The ID prompt of the entry screen (f3).
#include "entry/data_entry.h"
#include "machine/console_driver.h"
#include "text/number_text.h"
#include "text/sjis.h"
#include "text/text_utils.h"
#include "ui/keys.h"
#include "ui/line_editor.h"
#include "ui/screen.h"
#include "ui/ui_state.h"

namespace talyx {

void ask_id(std::int32_t& id) {
    ui().help_page = 8;
    open_window(20, 10, 50, 12, sj(" ＩＤ指定 "), "", 1);
    set_text_attr(COLOR(colour_window));
    write_text(21, 11, sj("ＩＤ番号 = "));
    std::string key_result;
    const std::string typed = edit_line(32, 11, std::to_string(id), 15, 1, "", key_result);
    // Not a number gives 0, which the next read turns into ID 1.
    if (result_key_is(key_result, kt_return)) id = int_value(typed, 0);
    set_text_attr(COLOR(colour_text));
    close_window();
}

}  // namespace talyx
