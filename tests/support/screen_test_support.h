#pragma once
// A fresh machine and screen layer for the screen tests, and cell readers.
#include <string>

#include <gtest/gtest.h>

#include "machine/graphics.h"
#include "machine/machine.h"
#include "machine/text_display.h"
#include "support/session.h"
#include "ui/screen.h"
#include "ui/screen_internal.h"
#include "ui/ui_state.h"

namespace talyx {

using test::attr_at;
using test::code_at;
using test::pixel;

inline void fresh_screen(int lines = 25) {
    reset_pc98();
    reset_ui_state();
    set_default_colours(0xE1);
    ui().screen_lines = lines;
    ui().message_row = (lines + 1) / 5 * 5 - 2;
}

// The Shift-JIS text of cols from..to of a row (code 0 reads as a blank).
inline std::string row_text(int row, int from = 1, int to = 80) {
    std::string s;
    for (int c = from; c <= to; ++c) {
        const std::uint16_t code = code_at(c, row);
        if (cell_is_right_half(code)) continue;
        s += code == 0 ? std::string(" ") : code < 0x100 ? std::string(1, static_cast<char>(code)) : cell_to_sjis(code);
    }
    return s;
}

}  // namespace talyx
