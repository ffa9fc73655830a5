/*
 * Turns a stream of bytes into cells of the shown page. console_write takes one item at a time
 * from the front: escapes go to escape_string, which collects the parameters and hands them to
 * control_sequence, while characters go through put_cell, which stores code and attribute,
 * advances the cursor and may scroll through line_feed. Cursor, attribute and display settings
 * live in pc98().text, so they last from one call to the next. An escape or double-byte character
 * cut off at the end of a call waits in console_pending and is put before the next text.
 */
#include "machine/console_driver.h"

// The DOS console driver: escape strings and text written at the cursor into the shown page.
#include <algorithm>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "machine/machine_services.h"
#include "machine/text_display.h"
#include "text/sjis.h"

namespace talyx {
namespace {

TextDisplay& display() { return pc98().text; }

// The last row the console writes and scrolls: the function-key line, when shown, is not part of it.
int bottom_row() { return display().display_rows - (display().fkey_line_shown ? 1 : 0); }

// Blanks take the current attribute, not a default one, so a colour or reverse set earlier also
// shows in erased areas. With from greater than to, nothing is written.
void blank_cells(int from, int to) {  // cell indexes, inclusive
    TextPage& page = display().page[0];
    for (int i = from; i <= to; ++i) {
        page.code[static_cast<std::size_t>(i)] = 0x20;
        page.attr[static_cast<std::size_t>(i)] = display().text_attr;
    }
}

void scroll_up() {
    TextPage& page = display().page[0];
    int last = bottom_row();
    // Rows are copied from the top down, so each is read before it is overwritten. With 25 rows
    // and the function-key line shown, last is 24 and row 25 stays as it is.
    for (int row = 1; row < last; ++row)
        for (int col = 1; col <= text_cols; ++col) {
            auto to = static_cast<std::size_t>(cell_index(col, row));
            auto from = static_cast<std::size_t>(cell_index(col, row + 1));
            page.code[to] = page.code[from];
            page.attr[to] = page.attr[from];
        }
    blank_cells(cell_index(1, last), cell_index(text_cols, last));
}

// A cursor below the bottom row, such as one placed on the function-key line, neither moves nor
// scrolls the page.
void line_feed() {
    TextDisplay& d = display();
    if (d.cursor_row < bottom_row()) ++d.cursor_row;
    else if (d.cursor_row == bottom_row()) scroll_up();
}

void put_cell(std::uint16_t code) {
    TextDisplay& d = display();
    auto i = static_cast<std::size_t>(cell_index(d.cursor_col, d.cursor_row));
    d.page[0].code[i] = code;
    d.page[0].attr[i] = d.text_attr;
    // The wrap happens as soon as column 80 is filled, not at the next character, so a full bottom
    // row scrolls at once.
    if (++d.cursor_col > text_cols) {
        d.cursor_col = 1;
        line_feed();
    }
}

void put_double(std::uint8_t lead, std::uint8_t trail) {
    if (display().cursor_col == text_cols) {  // a double-width character never straddles two rows
        display().cursor_col = 1;
        line_feed();
    }
    std::uint16_t code = sjis_pair_to_cell(lead, trail);
    put_cell(code);
    // The right half is the left code plus 0x8000 in 16 bits. snapshot_row recognises a pair by
    // this same difference, so the two must change together.
    put_cell(static_cast<std::uint16_t>(code + 0x8000));
}

// PC-98 colour number (1 blue, 2 red, 4 green) of an ANSI colour digit (1 red, 2 green, 4 blue).
std::uint8_t pc98_colour_of_ansi(int ansi) {
    // ANSI 3 (red and green) gives 2 | 4 = 6; 0 and 7 stay as they are.
    return static_cast<std::uint8_t>(((ansi & 1) ? 2 : 0) | ((ansi & 2) ? 4 : 0) | ((ansi & 4) ? 1 : 0));
}

void set_colour_bits(std::uint8_t colour) {
    // The mask keeps the five low bits, so underline, blink, reverse and shown survive a change of
    // colour. Colour 6 becomes 0xC0 in the top three bits.
    display().text_attr = static_cast<std::uint8_t>((display().text_attr & 0x1F) | colour << 5);
}

void select_graphic_rendition(const std::vector<int>& params) {
    TextDisplay& d = display();
    // Parameters act from left to right on the same attribute. For 0;33 the reset gives 0xE1, then
    // ANSI 3 becomes colour 6 and the attribute ends as 0xC1.
    for (int p : params) {
        if (p == 0) {
            d.text_attr = 0xE1;
            d.console_colour = 7;
        } else if (p == 4) {
            d.text_attr |= attr_underline;
        } else if (p == 5) {
            d.text_attr |= attr_blink;
        } else if (p == 7) {
            d.text_attr |= attr_reverse;
        } else if (p == 8) {
            d.text_attr = static_cast<std::uint8_t>(d.text_attr & ~attr_shown);
        } else if (p >= 30 && p <= 37) {
            d.console_colour = static_cast<std::uint8_t>(p - 30);
            set_colour_bits(pc98_colour_of_ansi(p - 30));
        } else if (p >= 40 && p <= 47) {
            // A cell has one colour, so a background is that colour with reverse set, and it
            // replaces the text colour chosen before. A later 30-37 leaves reverse on; parameter 0
            // clears it.
            d.console_colour = static_cast<std::uint8_t>(p - 40);
            set_colour_bits(pc98_colour_of_ansi(p - 40));
            d.text_attr |= attr_reverse;
        }
    }
}

void clear_to_end_of_line() {
    const TextDisplay& d = display();
    blank_cells(cell_index(d.cursor_col, d.cursor_row), cell_index(text_cols, d.cursor_row));
}

// A zero counts as missing, so a cursor movement with parameter 0 still moves by one.
int param(const std::vector<int>& params, std::size_t i, int fallback) {
    return i < params.size() && params[i] > 0 ? params[i] : fallback;
}

void control_sequence(char private_mark, const std::vector<int>& params, char final) {
    TextDisplay& d = display();
    int first = params.empty() ? 0 : params[0];
    if (private_mark == '>' && (final == 'h' || final == 'l')) {
        bool set = final == 'h';
        // Setting this mode hides the line and resetting it shows the line, hence the negation.
        // bottom_row follows both this and display_rows from the next line feed on.
        if (first == 1) d.fkey_line_shown = !set;
        if (first == 3) d.display_rows = set ? 20 : 25;
        if (first == 5) d.cursor_type = set ? 0 : 1;
        return;
    }
    if (private_mark != 0) return;
    switch (final) {
        // An empty parameter list means a reset, but the loop over it would do nothing, so a
        // single 0 is passed instead.
        case 'm': select_graphic_rendition(params.empty() ? std::vector<int>{0} : params); break;
        case 'H':
        // The sequence carries the row first, while locate_cursor takes the column first.
        case 'f': locate_cursor(param(params, 1, 1), param(params, 0, 1)); break;
        case 'J':
            if (first == 2) {
                text_clear_screen();
            } else if (first == 0) {
                clear_to_end_of_line();
                // On row 25 there is no row below to blank. The range runs to the end of the page,
                // even when only 20 rows are displayed.
                if (d.cursor_row < text_rows) blank_cells(cell_index(1, d.cursor_row + 1), text_cells - 1);
            } else if (first == 1) {
                blank_cells(0, cell_index(d.cursor_col, d.cursor_row));
            }
            break;
        case 'K':
            if (first == 0) clear_to_end_of_line();
            if (first == 1) blank_cells(cell_index(1, d.cursor_row), cell_index(d.cursor_col, d.cursor_row));
            if (first == 2) blank_cells(cell_index(1, d.cursor_row), cell_index(text_cols, d.cursor_row));
            break;
        // The relative movements need no range check here, because locate_cursor clamps the result
        // to the page.
        case 'A': locate_cursor(d.cursor_col, d.cursor_row - param(params, 0, 1)); break;
        case 'B': locate_cursor(d.cursor_col, d.cursor_row + param(params, 0, 1)); break;
        case 'C': locate_cursor(d.cursor_col + param(params, 0, 1), d.cursor_row); break;
        case 'D': locate_cursor(d.cursor_col - param(params, 0, 1), d.cursor_row); break;
        case 's':
            d.saved_col = d.cursor_col;
            d.saved_row = d.cursor_row;
            break;
        case 'u': locate_cursor(d.saved_col, d.saved_row); break;
        default: break;  // other sequences are swallowed
    }
}

constexpr std::size_t max_escape_length = 64;

// Interprets the escape string at text[0] (an ESC). Returns its length, or 0 when it is cut off.
std::size_t escape_string(std::string_view text) {
    if (text.size() < 2) return 0;
    if (text[1] == '*') {  // clear screen
        text_clear_screen();
        return 2;
    }
    if (text[1] == '=') {  // ESC = row col, each + 20h
        if (text.size() < 4) return 0;
        // Subtracting 0x1F makes byte 0x20 position 1: the bytes 0x24 0x2A mean row 5, column 11.
        // The cast keeps bytes from 0x80 up from turning negative.
        locate_cursor(static_cast<std::uint8_t>(text[3]) - 0x1F, static_cast<std::uint8_t>(text[2]) - 0x1F);
        return 4;
    }
    if (text[1] != '[') return 2;  // an escape of two bytes we have no use for
    std::size_t i = 2;
    char private_mark = 0;
    if (i < text.size() && (text[i] == '>' || text[i] == '?')) private_mark = text[i++];
    std::vector<int> params;
    // -1 marks a parameter with no digits so far, which tells an empty one from a typed 0.
    int value = -1;
    for (; i < text.size(); ++i) {
        // Without this limit an endless run of digits would count as cut off, and console_pending
        // would grow with every call.
        if (i >= max_escape_length) return i;  // no final byte in sight: swallow the garbage
        char c = text[i];
        if (c >= '0' && c <= '9') {
            // The cap keeps a long run of digits from overflowing the int.
            value = std::min((value < 0 ? 0 : value) * 10 + (c - '0'), 9999);
        } else if (c == ';') {
            params.push_back(value < 0 ? 0 : value);
            value = -1;
        } else {
            // The last parameter has no semicolon after it and is stored here. "5;" before the
            // final byte gives {5, 0}, while no digits and no semicolon leave the list empty.
            if (value >= 0 || !params.empty()) params.push_back(value < 0 ? 0 : value);
            control_sequence(private_mark, params, c);
            return i + 1;
        }
    }
    return 0;
}

}  // namespace

// Clamps to all 25 rows, not to bottom_row, so that text can be placed on rows the console itself
// does not scroll.
void locate_cursor(int col, int row) {
    display().cursor_col = std::clamp(col, 1, text_cols);
    display().cursor_row = std::clamp(row, 1, text_rows);
}

void set_cursor(int type) { display().cursor_type = std::clamp(type, 0, 4); }

// Other bits of attr are dropped and shown is forced on, so text written after this call is not
// secret, even following parameter 8.
void set_text_attr(std::uint8_t attr) {
    display().text_attr = static_cast<std::uint8_t>((attr & (0xE0 | attr_reverse | attr_underline)) | attr_shown);
}

void text_clear_screen() {
    blank_cells(0, text_cells - 1);
    display().cursor_col = 1;
    display().cursor_row = 1;
    text_touched();
}

void console_write(std::string_view text) {
    TextDisplay& d = display();
    std::string bytes = d.console_pending + std::string(text);
    d.console_pending.clear();
    std::string_view rest(bytes);
    while (!rest.empty()) {
        auto b = static_cast<std::uint8_t>(rest[0]);
        std::size_t used = 1;
        if (b == 0x1B) {
            used = escape_string(rest);
            if (used == 0) {
                d.console_pending = std::string(rest);
                break;
            }
        } else if (is_sjis_lead(b)) {
            if (rest.size() < 2) {
                d.console_pending = std::string(rest);
                break;
            }
            put_double(b, static_cast<std::uint8_t>(rest[1]));
            used = 2;
        } else if (b == '\r') {
            d.cursor_col = 1;
        } else if (b == '\n') {
            line_feed();
        } else if (b == '\b') {
            if (d.cursor_col > 1) --d.cursor_col;
        } else if (b == '\t') {
            // From column 75 the next stop would be 81, so six blanks fill the row and the last
            // one wraps. The stop is computed before the loop because put_cell moves the cursor.
            int next = std::min(((d.cursor_col - 1) / 8 + 1) * 8 + 1, text_cols + 1);
            for (int n = next - d.cursor_col; n > 0; --n) put_cell(0x20);
        } else if (b == 0x07) {
            buzzer(true);
            buzzer(false);
        } else if (b >= 0x20) {
            put_cell(b);
        }
        // Control bytes with no branch above are dropped here without touching the page.
        rest.remove_prefix(used);
    }
    text_touched();
}

void console_locate(int col, int row) {
    console_write("\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H");
}

int cursor_type() { return pc98().text.cursor_type; }
int cursor_col() { return pc98().text.cursor_col; }
int cursor_row() { return pc98().text.cursor_row; }

}  // namespace talyx
