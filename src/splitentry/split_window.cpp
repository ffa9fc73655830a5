/*
 * Wraps the screen layer's window, text and key calls with the limits of one window, whose right
 * frame is column 76.
 */
#include "splitentry/split_window.h"

#include <algorithm>
#include <string>

#include "dos/dos_files.h"
#include "text/text_utils.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/ui_state.h"

namespace talyx {

namespace {
constexpr int window_right = 76;
}  // namespace

void open_split_window() { open_window(3, 8, window_right, ui().screen_lines - 3, "", "", 1); }

void close_split_window() { close_window(); }

void put_in_window(int col, int row, std::string_view text) {
    // At column 6 a text keeps at most 70 columns. The lower bound of 0 matters: a negative
    // difference would become a huge size_t and cut nothing.
    put_text(col, row, cut_text(text, static_cast<std::size_t>(std::max(window_right - col, 0))));
}

void blank_window_cells(int left, int top, int right, int bottom) {
    if (bottom < top) return;
    screen_rect(left, top, right, bottom, rect_fill_codes, 32);
}

char last_drive_letter() {
    const int count = drive_count();
    return static_cast<char>('A' + std::max(count, 1) - 1);
}

bool ask_drive_letter(int col, int row, const std::function<bool(char)>& refused, char& letter) {
    const char last = last_drive_letter();
    for (;;) {
        std::uint8_t c = prompt_key(col, row);
        if (c == key::esc) return false;
        if (c >= 'a' && c <= 'z') c = static_cast<std::uint8_t>(c - 'a' + 'A');
        // With three drives last is C, so D, a digit or a control key just asks again, and refused
        // is called only with a letter in range.
        if (c < 'A' || c > static_cast<std::uint8_t>(last)) continue;
        if (refused(static_cast<char>(c))) continue;
        letter = static_cast<char>(c);
        put_text(col, row, std::string(1, letter));
        return true;
    }
}

}  // namespace talyx
