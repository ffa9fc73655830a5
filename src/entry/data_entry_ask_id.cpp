// The ID prompt of the entry screen (f3).
#include <limits>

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

namespace {

// The ID a typed text asks for: its number; no number gives 0, which the next read turns into ID 1. A
// positive number beyond 32 bits asks for an ID beyond the record count as any other large one does (the
// new record); a negative one, however long, stays at or below 0 (ID 1).
std::int32_t typed_id(const std::string& typed) {
    const std::int32_t id = int_value(typed, 0);
    if (id != 0) return id;
    std::size_t i = typed.find_first_not_of(' ');
    if (i == std::string::npos) return 0;
    if (typed[i] == '+') ++i;
    if (i >= typed.size() || typed.find_first_not_of("0123456789", i) != std::string::npos) return 0;
    return typed.find_first_not_of('0', i) == std::string::npos ? 0 : std::numeric_limits<std::int32_t>::max();
}

}  // namespace

void ask_id(std::int32_t& id) {
    ui().help_page = 8;
    open_window(20, 10, 50, 12, sj(" ＩＤ指定 "), "", 1);
    set_text_attr(COLOR(colour_window));
    write_text(21, 11, sj("ＩＤ番号 = "));
    std::string key_result;
    const std::string typed = edit_line(32, 11, std::to_string(id), 15, 1, "", key_result);
    if (result_key_is(key_result, kt_return)) id = typed_id(typed);
    set_text_attr(COLOR(colour_text));
    close_window();
}

}  // namespace talyx
