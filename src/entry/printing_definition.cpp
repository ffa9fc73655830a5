// The print of the current definition: title, items with their input mode and warning sound, then the
// items with allowed characters and those with conditional jumps.
#include "datastore/attribute_string.h"
#include "datastore/definition.h"
#include "datastore/store_state.h"
#include "entry/printing_internal.h"
#include "jobkit/item_list_line.h"
#include "machine/console_driver.h"
#include "program/program_state.h"
#include "text/sjis.h"
#include "text/text_utils.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace talyx {

namespace {

// The path in the prompt: as much as leaves the answer's column inside the window.
constexpr std::size_t prompt_path_bytes = 30;

std::string list_line(int item) {
    return item_list_line(item, fetch_text(store().item_names, item), store().definition.name_width);
}

std::string mode_text(char mode) {
    switch (mode) {
        case 'R': return sj("ﾛｰﾏ字→漢字 ");
        case 'K': return sj("かな →漢字 ");
        case 'h': return sj("ﾛｰﾏ字→ｶﾀｶﾅ ");
        default: return std::string(12, ' ');
    }
}

// The clock and the ESC test before each item: true when the print is to stop.
bool stop_asked() {
    show_clock();
    return poll_key() == key::esc;
}

// The items whose part (allowed characters, jump) is not empty, under their heading; "なし" when none.
// False when the print stopped.
bool print_part_list(PrintRun& run, std::string heading, std::string (*part)(std::string_view)) {
    const int n = store().definition.item_count;
    bool any = false;
    for (int i = 1; i <= n; ++i) {
        if (stop_asked()) {
            print_line(run, heading);
            return false;
        }
        const std::string text = part(fetch_text(store().attribute_strings, i));
        if (text.empty()) continue;
        print_line(run, heading);
        heading = "  " + list_line(i) + text;
        any = true;
    }
    print_line(run, any ? heading : heading + sj("なし"));
    return !run.failed;
}

void print_items(PrintRun& run) {
    const int n = store().definition.item_count;
    print_line(run, sj("ファイル名 = ") + program().current_target);
    print_line(run, sj("タイトル   = ") + program().target_title);
    for (int i = 1; i <= n && !run.failed; ++i) {
        if (stop_asked()) return;
        const std::string& attr = fetch_text(store().attribute_strings, i);
        print_line(run, list_line(i) + mode_text(input_mode_of(attr)) +
                            (sounds_warning(attr) ? std::string("Sound On ") : std::string(9, ' ')));
    }
    if (!print_line(run, "") || !print_part_list(run, sj("入力制限付き項目  "), allowed_characters)) return;
    print_line(run, "");
    print_part_list(run, sj("条件分岐設定項目  "), jump_specification);
}

}  // namespace

void print_definition() {
    open_window(6, 10, 70, 14, "", "", 1);
    const std::string path = cut_text(program().current_target, prompt_path_bytes);
    put_text(8, 11, path + sj(" 定義(項目名等)印刷。Ok ? (y/n)"));
    const int answer_col = 40 + static_cast<int>(path.size());
    locate_cursor(answer_col, 11);
    set_cursor(1);
    const std::uint8_t answer = wait_key();
    set_cursor(0);
    if (answer == 'Y' || answer == 'y') {
        put_text(answer_col, 11, "Y");
        put_text(8, 13, printer_prompt());
        if (wait_key() != key::esc && printer_taken()) {
            put_text(8, 13, printing_notice());
            PrintRun run;
            print_items(run);
            end_page(run);
        }
    }
    close_window();
}

}  // namespace talyx
