// Cells of the shown page: colour slot defaults, string output and the rectangle operations.
#include <algorithm>

#include "machine/console_driver.h"
#include "machine/machine.h"
#include "machine/text_display.h"
#include "ui/screen.h"
#include "ui/screen_internal.h"
#include "ui/ui_state.h"

namespace talyx {

// Fills all fourteen slots from one attribute by arithmetic on its bits, each result cut to a
// byte. The list below must stay in the order of ColourSlot, because COLOR() finds a slot by its
// index alone.
void set_default_colours(std::uint8_t startup_attr) {
    const int a = startup_attr;
    // Makes adding 4 flip the reverse bit whether or not the start-up attribute is already
    // reversed. From E1h the base is E1h, giving r = E5h and h = EDh; from E5h the base is DDh,
    // giving r = E1h and h = E9h.
    const int base = a - 2 * ((a & 0x0F) - 1);
    const auto r = static_cast<std::uint8_t>(base + 4);   // reverse form
    const auto h = static_cast<std::uint8_t>(base + 12);  // reverse with underline
    const auto at = static_cast<std::uint8_t>(a);
    ui().colour_slot = {at,
                        h,
                        at,
                        static_cast<std::uint8_t>(a + 16),
                        static_cast<std::uint8_t>(a + 8),
                        at,
                        r,
                        static_cast<std::uint8_t>(a + 8),
                        0,
                        0,
                        0,
                        at,
                        0,
                        0};
}

namespace {

// A0h to DFh are left out: in Shift JIS they are single-byte katakana, which take one cell and
// have no trail byte.
bool is_put_text_lead(std::uint8_t b) { return (b >= 0x80 && b <= 0x9F) || b >= 0xE0; }

}  // namespace

// Writes the bytes of text from cell index `cell` onward; returns the number of cells written.
static int store_text(int cell, std::string_view text) {
    // Only character codes are written here; the callers set attributes, using the returned count.
    // Cells are numbered straight through the page, so text passing column 80 goes on in the next
    // row and stops at the end of the page.
    TextPage& page = pc98().text.page[0];
    const std::size_t n = std::min<std::size_t>(text.size(), 80);
    const int first = cell;
    for (std::size_t i = 0; i < n && cell < text_cells; ++i) {
        const auto b = static_cast<std::uint8_t>(text[i]);
        if (is_put_text_lead(b) && i + 1 < text.size()) {
            // The trail may lie just beyond the 80 bytes: a character is never split.
            const auto t = static_cast<std::uint8_t>(text[i + 1]);
            const std::uint16_t code = sjis_pair_to_cell(b, t);
            page.code[static_cast<std::size_t>(cell++)] = code;
            // The right half of a double-width character is its code plus 8000h. It is dropped
            // when the left half took the last cell of the page.
            if (cell < text_cells)
                page.code[static_cast<std::size_t>(cell++)] = static_cast<std::uint16_t>(code + 0x8000);
            // The trail byte is used up even if its cell did not fit.
            ++i;
        } else {
            // A single byte, or a lead byte with no trail left in the string: stored as it is.
            page.code[static_cast<std::size_t>(cell++)] = b;
        }
    }
    // Counts cells actually stored, which can be 81: with 79 single bytes and then a lead byte,
    // the pair completes past the limit of 80.
    return cell - first;
}

void put_text(int col, int row, std::string_view text) {
    // A start off the page drops the whole text; it is not clipped to the part that would show.
    if (col < 1 || col > text_cols || row < 1 || row > text_rows) return;
    store_text(cell_index(col, row), text);
    text_touched();
}

void put_text_attr(int col, int row, std::string_view text, std::uint8_t attr) {
    if (col < 1 || col > text_cols || row < 1 || row > text_rows) return;
    const int start = cell_index(col, row);
    const int count = store_text(start, text);
    // Goes by the stored count, so cells that ran on into the next row are coloured too.
    for (int i = 0; i < count; ++i) pc98().text.page[0].attr[static_cast<std::size_t>(start + i)] = attr;
    text_touched();
}

void write_text(int col, int row, std::string_view text) {
    if (col < 1 || col > text_cols || row < 1 || row > text_rows) return;
    const int start = cell_index(col, row);
    const int count = store_text(start, text);
    const std::uint8_t attr = text_window_attr(pc98().text.text_attr);
    for (int i = 0; i < count; ++i) pc98().text.page[0].attr[static_cast<std::size_t>(start + i)] = attr;
    // Keeps the cursor on the page when the text fills it to the last cell. Otherwise it lands
    // just after the text: four bytes from column 79 of row 1 leave it at column 3 of row 2.
    const int end = std::min(start + count, text_cells - 1);
    locate_cursor(end % text_cols + 1, end / text_cols + 1);
    text_touched();
}

// Does not call text_touched; screen_rect does so once after its last row.
void set_cell_attrs(int col, int row, int count, std::uint8_t attr) {
    if (row < 1 || row > text_rows) return;
    const int from = std::max(col, 1);
    // Column 0 with a count of 3 sets columns 1 and 2. A count of zero or less leaves the range
    // empty.
    const int to = std::min(col + count - 1, text_cols);
    for (int c = from; c <= to; ++c) pc98().text.page[0].attr[static_cast<std::size_t>(cell_index(c, row))] = attr;
}

void screen_rect(int left, int top, int right, int bottom, RectOp op, int value) {
    clip_to_page(left, top, right, bottom);
    if (left > right || top > bottom) return;
    TextPage& shown = pc98().text.page[0];
    TextPage& hidden = pc98().text.page[1];
    auto code = [&](int c, int r) -> std::uint16_t& { return shown.code[static_cast<std::size_t>(cell_index(c, r))]; };
    // Only the four moves use n. A negative value becomes 0 and moves nothing, while the fills
    // take value itself.
    const int n = std::clamp(value, 0, text_cols);  // a larger shift empties the area all the same
    switch (op) {
        case 1:  // scroll up
            // Runs from the top so that each source row is read before it is overwritten. For rows
            // 5 to 8 and n = 2, rows 7 and 8 move to 5 and 6, then become code 0. Attributes stay
            // where they are in all four moves.
            for (int r = top; r <= bottom; ++r)
                for (int c = left; c <= right; ++c) code(c, r) = r + n <= bottom ? code(c, r + n) : 0;
            break;
        case 2:  // scroll down
            // Runs from the bottom for the same reason; going from the top would copy rows already
            // replaced.
            for (int r = bottom; r >= top; --r)
                for (int c = left; c <= right; ++c) code(c, r) = r - n >= top ? code(c, r - n) : 0;
            break;
        case 3:  // shift left
            for (int r = top; r <= bottom; ++r)
                for (int c = left; c <= right; ++c) code(c, r) = c + n <= right ? code(c + n, r) : 0;
            break;
        case 4:  // shift right
            // Right to left, so that a cell is moved before its neighbour lands on it.
            for (int r = top; r <= bottom; ++r)
                for (int c = right; c >= left; --c) code(c, r) = c - n >= left ? code(c - n, r) : 0;
            break;
        case 5:
            for (int r = top; r <= bottom; ++r)
                for (int c = left; c <= right; ++c) code(c, r) = static_cast<std::uint16_t>(value);
            break;
        case 6:
            for (int r = top; r <= bottom; ++r)
                set_cell_attrs(left, r, right - left + 1, static_cast<std::uint8_t>(value));
            break;
        case 7:
        case 8: {
            // Both pages use the same cell positions, so a second copy to the hidden page replaces
            // an earlier one wherever they overlap.
            TextPage& from = op == 7 ? shown : hidden;
            TextPage& to = op == 7 ? hidden : shown;
            for (int r = top; r <= bottom; ++r)
                for (int c = left; c <= right; ++c) {
                    const auto i = static_cast<std::size_t>(cell_index(c, r));
                    to.code[i] = from.code[i];
                    to.attr[i] = from.attr[i];
                }
            break;
        }
        default: return;
    }
    text_touched();
}

void clear_body(int keep) {
    // keep nonzero: the title row and the subtitle row stay; 0: every row of the page is blanked.
    const int first = keep ? 2 : 1;
    // With 25 screen lines, keep leaves rows 1 and 25 alone. Without it the limit is the page
    // itself, not screen_lines.
    const int last = keep ? ui().screen_lines - 1 : text_rows;
    screen_rect(1, first, text_cols, last, rect_fill_codes, 32);
    screen_rect(1, first, text_cols, last, rect_fill_attrs, COLOR(colour_text));
    locate_cursor(1, keep ? 2 : 1);
}

}  // namespace talyx
