// The line editor of every text field, and the input-mode switch of the Japanese front end.
#include "ui/line_editor.h"

#include <algorithm>

#include "machine/console_driver.h"
#include "machine/machine.h"
#include "machine/machine_services.h"
#include "machine/text_display.h"
#include "text/text_utils.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/ui_state.h"

namespace talyx {

namespace {

constexpr std::size_t max_text = 255;

// The furthest the cursor may stand: the width, one less when the width ends on a second byte.
int cursor_limit(const std::string& text, int width) { return char_kind(text, width) == 2 ? width - 1 : width; }

// Byte length of the character at position (1-based): 2 for a double-width one.
int char_length(const std::string& text, int position) {
    return char_kind(text, position) == 1 && position < static_cast<int>(text.size()) ? 2 : 1;
}

// The characters typed at once with the first one: a burst of composed text arrives as one piece.
// Keys after it that are no characters (editing and function keys) stay for the next pass.
std::string typed_piece(std::uint8_t first) {
    std::string piece(1, static_cast<char>(first));
    auto& buffer = pc98().kb.buffer;
    while (!buffer.empty() && buffer.front().ch >= 0x20) {
        std::uint8_t c = poll_key();
        if (c == 0) break;
        piece += static_cast<char>(c);
    }
    return piece;
}

void show_field(int col, int row, const std::string& text, int width) {
    std::string shown = text;
    if (static_cast<int>(shown.size()) < width) shown.append(static_cast<std::size_t>(width) - shown.size(), ' ');
    put_text(col, row, shown);
}

}  // namespace

std::string edit_line(int col, int row, std::string_view initial, int width, int position,
                      std::string_view exit_key_list, std::string& key_result) {
    flush_keys();
    if (col == 0) col = cursor_col();
    if (row == 0) row = cursor_row();
    col = std::clamp(col, 1, text_cols);
    width = std::clamp(std::min(width, 81 - col), 1, static_cast<int>(max_text));
    std::string text(initial.substr(0, max_text));
    const int length = static_cast<int>(text.size());
    if (position <= 0 || position > length + 1) position = length + 1;
    position = std::min(position, width);
    if (char_kind(text, position) == 2) --position;
    set_cursor(ui().insert_mode ? 1 : 4);

    for (;;) {
        text = cut_text(text, static_cast<std::size_t>(width));
        show_field(col, row, text, width);
        locate_cursor(col + position - 1, row);

        int code = 0;
        std::string key_text;
        std::uint8_t ch = 0;
        read_key(code, key_text, ch);
        if (key_text == kt_return || key_text == kt_escape || in_exit_list(key_text, exit_key_list)) {
            key_result = key_text + take_typeahead();
            break;
        }

        const int len = static_cast<int>(text.size());
        switch (code) {
            case key::right:
            case key::ctrl_d:
                if (position <= len)
                    position = std::min(position + char_length(text, position), cursor_limit(text, width));
                break;
            case key::left:
            case key::ctrl_s:
                if (position >= 2) {
                    --position;
                    if (char_kind(text, position) == 2) --position;
                }
                break;
            case key::del:
            case key::ctrl_g:
                if (position <= len)
                    text.erase(static_cast<std::size_t>(position - 1),
                               static_cast<std::size_t>(char_length(text, position)));
                break;
            case key::bs:
                if (position >= 2) {
                    --position;
                    if (char_kind(text, position) == 2) --position;
                    text.erase(static_cast<std::size_t>(position - 1),
                               static_cast<std::size_t>(char_length(text, position)));
                }
                break;
            case key::ins:
            case key::ctrl_v:
                ui().insert_mode = !ui().insert_mode;
                set_cursor(ui().insert_mode ? 1 : 4);
                break;
            default: break;
        }

        if (ch < 0x20) {
            // A function key leaves the letter of its string behind; it is no typed text.
            if (key_text == kt_function || key_text == kt_shift_function) poll_key();
            continue;
        }
        const std::string piece = typed_piece(ch);
        const std::size_t at = static_cast<std::size_t>(position - 1);
        if (!ui().insert_mode && at < text.size()) {
            // The last byte overwritten is a lead byte: its second byte would be left alone.
            const std::size_t last = at + piece.size();
            const bool halves_a_pair = last < text.size() && char_kind(text, static_cast<int>(last)) == 1;
            text.erase(at, piece.size());
            if (halves_a_pair) text[at] = ' ';  // the orphaned second byte becomes a blank
        }
        text.insert(at, piece);
        position = std::min(position + static_cast<int>(piece.size()), cursor_limit(text, width));
    }
    return trim_text(text, true);
}

void set_input_mode(int mode) {
    if (ui().front_end_interrupt == 0 || mode < 0 || mode > 5) return;
    for (std::uint16_t value : ui().input_mode_values[static_cast<std::size_t>(mode)]) {
        if (value == 0) break;
        if (value == 0xFFFF) {
            poll_key();
            poll_key();
        } else {
            front_end_call(ui().front_end_interrupt, value);
        }
    }
}

}  // namespace talyx
