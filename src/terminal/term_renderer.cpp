#include "terminal/term_renderer.h"

#include <algorithm>

#include "host/backdrop.h"
#include "host/cell_glyphs.h"
#include "host/palette.h"
#include "machine/text_display.h"
#include "terminal/term_glyphs.h"
#include "text/sjis.h"

namespace talyx {
namespace {

void append_number(std::string& out, int n) { out += std::to_string(n); }

void append_cup(std::string& out, int row, int col) {
    out += "\x1B[";
    append_number(out, row);
    out += ';';
    append_number(out, col);
    out += 'H';
}

constexpr std::uint16_t ideographic_space_cell = 0x2101;  // Shift-JIS 8140h, JIS 2121h

bool is_blank_code(std::uint16_t code) {
    return code == 0 || code == 0x20 || code == 0xA0 || (code < 0x20) || code == 0x7F;
}

// The backdrop under cell i (none beyond the sampled cells).
CellBackdrop backdrop_at(const std::vector<CellBackdrop>& backdrop, int i) {
    return static_cast<std::size_t>(i) < backdrop.size() ? backdrop[static_cast<std::size_t>(i)] : CellBackdrop{};
}

// A cell's colours and line flags from its attribute over the backdrop (reverse swaps text and ground).
void set_colours(TermCell& cell, std::uint8_t a, const CellBackdrop& b) {
    const auto colour = static_cast<std::uint8_t>(attr_colour(a));
    const bool reverse = (a & attr_reverse) != 0;
    cell.fg = reverse ? b.main : colour;
    cell.bg = reverse ? colour : b.main;
    cell.flags = 0;
    if (a & attr_underline) cell.flags |= term_underline;
    if (a & attr_blink) cell.flags |= term_blink;
}

}  // namespace

void compose_frame(const TextPage& page, int rows, const std::vector<CellBackdrop>& backdrop, bool narrow_safe,
                   std::vector<TermCell>& out, BackdropStyle style) {
    out.assign(static_cast<std::size_t>(rows * text_cols), TermCell{});
    auto one_cell = [narrow_safe](std::string_view g) { return narrow_safe ? narrow_safe_glyph(g) : g; };
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < text_cols; ++c) {
            int i = r * text_cols + c;
            std::uint8_t a = page.attr[static_cast<std::size_t>(i)];
            std::uint16_t code = page.code[static_cast<std::size_t>(i)];
            CellBackdrop b = backdrop_at(backdrop, i);
            TermCell& cell = out[static_cast<std::size_t>(i)];
            std::uint8_t colour = static_cast<std::uint8_t>(attr_colour(a));
            bool reverse = (a & attr_reverse) != 0;
            set_colours(cell, a, b);
            bool shown = (a & attr_shown) != 0;
            bool blank = !shown;
            if (shown) {
                std::uint16_t next = c + 1 < text_cols ? page.code[static_cast<std::size_t>(i + 1)] : 0;
                if (code == ideographic_space_cell && next == (ideographic_space_cell | 0x8000)) {
                    blank = true;  // a full-width blank: the graphics show through both cells
                } else if (code > 0xFF && !cell_is_right_half(code) && c + 1 < text_cols &&
                           next == static_cast<std::uint16_t>(code | 0x8000)) {
                    const std::string& g = sjis_glyph(cell_sjis_code(code));
                    cell.glyph = g.empty() ? std::string_view(glyph_placeholder) : std::string_view(g);
                    cell.pair_left = true;
                } else if (code > 0xFF && cell_is_right_half(code) && (code >> 8) >= 0xF0 &&
                           next == static_cast<std::uint16_t>(code + 0x8000) && c + 1 < text_cols) {
                    cell.glyph = glyph_placeholder;  // a user-defined character (lead F0h and above)
                    cell.pair_left = true;
                } else if (code > 0xFF) {
                    blank = true;  // half of a character whose other half was overwritten
                } else if (is_blank_code(code)) {
                    blank = true;
                } else {
                    cell.glyph = one_cell(sjis_glyph(code));
                }
            }
            if (blank) {
                cell.glyph = " ";
                const std::string_view over = reverse || style == BackdropStyle::picture
                                                  ? std::string_view()
                                                  : backdrop_glyph(b, style == BackdropStyle::braille);
                if (!over.empty()) {
                    cell.glyph = one_cell(over);
                    cell.fg = b.second;
                }
                if (a & attr_vline) {
                    cell.glyph = one_cell(glyph_left_line);
                    cell.fg = reverse ? b.main : colour;
                }
            }
            if (cell.pair_left) {
                // The right half: blank in its own colours, or nothing when the glyph is always wide.
                TermCell& right = out[static_cast<std::size_t>(i + 1)];
                set_colours(right, page.attr[static_cast<std::size_t>(i + 1)], backdrop_at(backdrop, i + 1));
                bool always_wide = glyph_columns(first_code_point(cell.glyph), false) == 2;
                right.glyph = always_wide ? std::string_view() : std::string_view(" ");
                ++c;
            }
        }
    }
}

std::string sgr_of(const TermCell& cell) {
    // The bright colours are SGR 90-97 and 100-107, the others 30-37 and 40-47; ANSI's order of the
    // eight is the palette's red, green, blue bits.
    const PaletteColour f = palette_colour(cell.fg), b = palette_colour(cell.bg);
    std::string s = "\x1B[0;";
    append_number(s, (f.bright ? 90 : 30) + f.rgb);
    s += ';';
    append_number(s, (b.bright ? 100 : 40) + b.rgb);
    if (cell.flags & term_underline) s += ";4";
    if (cell.flags & term_blink) s += ";5";
    s += 'm';
    return s;
}

void write_frame(TermShown& shown, const std::vector<TermCell>& wanted, int rows, std::string& out) {
    std::size_t n = static_cast<std::size_t>(rows * text_cols);
    bool full = shown.cells.size() != n || shown.rows != rows;
    if (full) {
        out += "\x1B[0;40m\x1B[2J";
        shown.cells.assign(n, TermCell{});
        shown.rows = rows;
    }
    // Some terminals (xterm) draw "▏" a pixel into the cells beside it: when such a cell changes, its
    // neighbours on the row are sent again, so that no trace of the line stays.
    std::vector<bool> beside_line;
    for (std::size_t i = 0; !full && i < n; ++i) {
        const TermCell& was = shown.cells[i];
        if (was.glyph != glyph_left_line || wanted[i] == was) continue;
        if (beside_line.empty()) beside_line.assign(n, false);
        const std::size_t col = i % text_cols;
        if (col > 0) beside_line[i - 1] = true;
        if (col + 1 < static_cast<std::size_t>(text_cols)) beside_line[i + 1] = true;
    }
    auto resend = [&](int i) { return !beside_line.empty() && beside_line[static_cast<std::size_t>(i)]; };
    int cur_row = -1, cur_col = -1;  // where the terminal's cursor is, -1 unknown
    TermCell sgr_cell;
    bool sgr_known = false;
    auto put = [&](int i, std::string_view glyph) {
        const TermCell& cell = wanted[static_cast<std::size_t>(i)];
        int row = i / text_cols + 1, col = i % text_cols + 1;
        if (row != cur_row || col != cur_col) append_cup(out, row, col);
        TermCell attrs = cell;
        attrs.glyph = " ";
        attrs.pair_left = false;
        if (!sgr_known || !(attrs == sgr_cell)) {
            out += sgr_of(attrs);
            sgr_cell = attrs;
            sgr_known = true;
        }
        out += glyph;
        bool ascii = glyph.size() == 1 && static_cast<unsigned char>(glyph[0]) < 0x80;
        cur_row = row;
        cur_col = ascii && col < text_cols ? col + 1 : -1;
    };
    for (int i = 0; i < static_cast<int>(n); ++i) {
        const TermCell& w = wanted[static_cast<std::size_t>(i)];
        bool pair = w.pair_left && i + 1 < static_cast<int>(n);
        bool changed =
            full || !(w == shown.cells[static_cast<std::size_t>(i)]) || resend(i) ||
            (pair && (!(wanted[static_cast<std::size_t>(i + 1)] == shown.cells[static_cast<std::size_t>(i + 1)]) ||
                      resend(i + 1)));
        // A cell that used to be covered by a two-cell glyph is sent again as well.
        if (!changed && !pair && i > 0 && shown.cells[static_cast<std::size_t>(i - 1)].pair_left &&
            !wanted[static_cast<std::size_t>(i - 1)].pair_left)
            changed = true;
        if (!changed) {
            if (pair) ++i;
            continue;
        }
        if (pair) {
            const TermCell& right = wanted[static_cast<std::size_t>(i + 1)];
            if (!right.glyph.empty()) put(i + 1, right.glyph);
            put(i, w.glyph);
            cur_col = -1;
            shown.cells[static_cast<std::size_t>(i)] = w;
            shown.cells[static_cast<std::size_t>(i + 1)] = right;
            ++i;
        } else {
            put(i, w.glyph.empty() ? std::string_view(" ") : w.glyph);
            shown.cells[static_cast<std::size_t>(i)] = w;
        }
    }
    if (sgr_known) out += "\x1B[0m";
}

// A position outside the page hides the cursor, just as type 0 does.
std::string cursor_sequence(int type, int col, int row, int rows, bool shapes) {
    if (type <= 0 || row < 1 || row > rows || col < 1 || col > text_cols) return "\x1B[?25l";
    // 1 normal: steady underline; 2 steady bar; 3 blinking underline; 4 overwrite: steady block.
    static const char* const shape_of[] = {"", "\x1B[4 q", "\x1B[6 q", "\x1B[3 q", "\x1B[2 q"};
    std::string s;
    append_cup(s, row, col);
    // Types above 4 have no entry in the table and take the shape of type 1.
    if (shapes) s += shape_of[type > 4 ? 1 : type];
    s += "\x1B[?25h";
    return s;
}

namespace {

// Columns of a UTF-8 text on the terminal (ambiguous-width characters counted narrow; the texts of
// the enlarge request use none).
int text_columns(std::string_view utf8) {
    int n = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        std::size_t len = std::max<std::size_t>(1, utf8_sequence_length(static_cast<std::uint8_t>(utf8[i])));
        n += glyph_columns(first_code_point(utf8.substr(i, len)), false);
        i += len;
    }
    return n;
}

// A text wrapped to lines of at most width columns: at blanks, and between two characters where one
// is wide (Japanese), never before a closing bracket or after an opening one. A word longer than a
// line is cut where the line ends; a wide character wider than the line is left out.
std::vector<std::string> wrap_text(std::string_view utf8, int width) {
    struct Piece {
        std::string text;
        bool blank_before = false;
    };
    std::vector<Piece> pieces;
    bool blank = false;       // a blank came since the last character
    bool glue = false;        // the next character joins the last piece (it was an opening bracket)
    bool after_word = false;  // the last character was narrow: a narrow one joins it to a word
    for (std::size_t i = 0; i < utf8.size();) {
        std::size_t len = std::max<std::size_t>(1, utf8_sequence_length(static_cast<std::uint8_t>(utf8[i])));
        std::string_view ch = utf8.substr(i, len);
        i += len;
        if (ch == " ") {
            blank = true;
            continue;
        }
        const bool wide = glyph_columns(first_code_point(ch), false) == 2;
        const bool closing = ch == "）" || ch == "、" || ch == "。";
        if (!pieces.empty() && !blank && (glue || closing || (!wide && after_word))) pieces.back().text += ch;
        else pieces.push_back({std::string(ch), blank});
        blank = false;
        glue = ch == "（";
        after_word = !wide;
    }
    std::vector<std::string> lines;
    std::string line;
    int used = 0;
    for (const Piece& p : pieces) {
        const int cols = text_columns(p.text);
        const int gap = used > 0 && p.blank_before ? 1 : 0;
        if (used > 0 && used + gap + cols > width) {
            lines.push_back(line);
            line.clear();
            used = 0;
        } else if (gap) {
            line += ' ';
            used += 1;
        }
        for (std::size_t i = 0; i < p.text.size();) {  // a piece longer than a line is cut
            std::size_t len = std::max<std::size_t>(1, utf8_sequence_length(static_cast<std::uint8_t>(p.text[i])));
            std::string_view ch = std::string_view(p.text).substr(i, len);
            i += len;
            const int w = text_columns(ch);
            if (w > width) continue;
            if (used + w > width) {
                lines.push_back(line);
                line.clear();
                used = 0;
            }
            line += ch;
            used += w;
        }
    }
    if (used > 0) lines.push_back(line);
    return lines;
}

}  // namespace

std::string enlarge_request(int cols_needed, int rows_needed, int cols, int rows) {
    std::string s = "\x1B[?25l\x1B[0m\x1B[2J";
    // Autowrap is off, so text is never written into the last column (the terminal would keep
    // overwriting it); the request stops at the last row.
    const int width = cols - 1;
    if (width < 1 || rows < 1) return s;
    const std::string need = std::to_string(cols_needed) + " x " + std::to_string(rows_needed);
    const std::string now = std::to_string(cols) + " x " + std::to_string(rows);
    // The first row: both sizes in the longest form that fits.
    const std::string forms[] = {
        "TALYX needs a terminal of at least " + need + " cells (now " + now + ").",
        need + " needed, now " + now,
        std::to_string(cols_needed) + "x" + std::to_string(rows_needed) + ", now " + std::to_string(cols) + "x" +
            std::to_string(rows),
    };
    std::vector<std::string> lines;
    for (const std::string& form : forms)
        if (text_columns(form) <= width) {
            lines.push_back(form);
            break;
        }
    if (lines.empty()) lines = wrap_text(forms[2], width);
    const std::string japanese = "端末を " + need + " 以上に広げてください（いま " + now + "）";
    const std::string english = "Please enlarge the terminal window; the program continues when it fits.";
    for (const std::string* text : {&japanese, &english})
        for (std::string& line : wrap_text(*text, width)) lines.push_back(std::move(line));
    for (int row = 0; row < rows && row < static_cast<int>(lines.size()); ++row) {
        append_cup(s, row + 1, 1);
        s += lines[static_cast<std::size_t>(row)];
    }
    return s;
}

}  // namespace talyx
