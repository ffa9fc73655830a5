/*
 * Swaps the separator byte in the program's environment for one key press inside a small window,
 * passing the old and the new byte through the same text form so that control codes stay visible.
 */
#include "design/separator_screen.h"

#include "program/program_state.h"
#include "text/sjis.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/ui_state.h"

namespace talyx {

namespace {
constexpr int value_col = 29, row = 17;
}  // namespace

std::string separator_text(std::uint8_t separator) {
    // Bytes from 128 up also take this branch and come back as one raw byte.
    if (separator >= 32) return std::string(1, static_cast<char>(separator));
    return "#" + std::to_string(separator);
}

void choose_separator() {
    ui().help_page = 20;
    open_window(10, 16, 69, 18, "", "", 1);
    put_text(12, row, sj("項目間分離記号 = "));
    put_text(value_col, row, separator_text(program().env.separator));
    const std::uint8_t c = prompt_key(value_col, row);
    if (c != key::esc) {
        program().env.separator = c;
        put_text(35, row, sj("作業中"));
        // Blanks after it clear a longer earlier display ("#13" before "#9" as well).
        std::string shown = separator_text(c);
        shown.resize(4, ' ');
        put_text(value_col, row, shown);
        wait_seconds(1);
    }
    close_window();
}

}  // namespace talyx
