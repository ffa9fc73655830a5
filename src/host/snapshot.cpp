// Snapshots of the shown page.
#include "host/snapshot.h"

#include <cstdio>

#include "machine/machine.h"
#include "machine/text_display.h"
#include "text/sjis.h"

namespace talyx {

// The attribute of the left cell alone decides whether a double-width character is secret. The
// page is read directly, so a row below the displayed ones can be read too.
std::string snapshot_row(int row) {
    const TextPage& page = pc98().text.page[0];
    std::string line;
    for (int col = 1; col <= text_cols; ++col) {
        auto i = static_cast<std::size_t>(cell_index(col, row));
        std::uint16_t code = page.code[i];
        bool secret = (page.attr[i] & attr_shown) == 0;
        bool left_form = code > 0xFF && ((code >> 8) < 0x80 || (code >> 8) >= 0xF0);
        // The cast wraps the sum to 16 bits, so a left half of 0xF021 is matched with 0x7021
        // beside it. In the last column the next index is no longer a cell of this row, hence the
        // column test first.
        if (left_form && col < text_cols && page.code[i + 1] == static_cast<std::uint16_t>(code + 0x8000)) {
            line += secret ? "  " : sjis_glyph(sjis_char_code(cell_left_to_sjis(code)));
            // Steps over the right half, which would otherwise add a blank of its own.
            ++col;
        } else if (secret || code == 0 || cell_is_right_half(code)) {
            line += ' ';
        } else {
            line += sjis_glyph(sjis_char_code(cell_to_sjis(code)));
        }
    }
    std::size_t end = line.find_last_not_of(' ');
    // A row of blanks alone gives npos and becomes an empty string.
    line.erase(end == std::string::npos ? 0 : end + 1);
    return line;
}

std::string snapshot_row_attrs(int row) {
    const TextPage& page = pc98().text.page[0];
    std::string out;
    for (int col = 1; col <= text_cols; ++col) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02X", page.attr[static_cast<std::size_t>(cell_index(col, row))]);
        out += hex;
    }
    return out;
}

std::string snapshot_text(int number, bool attrs) {
    int lines = pc98().text.display_rows;
    std::string out = "=== snap " + std::to_string(number) + " lines=" + std::to_string(lines) + " ===\n";
    for (int row = 1; row <= lines; ++row) {
        out += snapshot_row(row) + "\n";
        if (attrs) out += "@" + snapshot_row_attrs(row) + "\n";
    }
    return out;
}

}  // namespace talyx
