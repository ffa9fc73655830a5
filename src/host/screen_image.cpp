// The compositor: each cell's look is worked out from the text page (the pairs of double-width
// characters found as the terminal finds them), compared with what the image shows, and the cells that
// differ, or whose graphics pixels changed, are drawn again from the plane up.
#include "host/screen_image.h"

#include <cstdlib>

#include "host/palette.h"
#include "machine/text_display.h"
#include "text/sjis.h"

namespace talyx {
namespace {

constexpr std::uint16_t geta_jis = 0x222E;  // 〓 in JIS X 0208
constexpr char32_t geta = U'\u3013';

// Copies a font's glyph into a 16 x 16 box whose top row is the font's ascent above the baseline; only
// the first width columns are kept.
bool put_glyph(const PcfFont& font, std::uint16_t code, int width, CellGlyph& out) {
    // A missing glyph returns false before out is touched, so callers can try one font after
    // another on the same box.
    const PcfGlyph* g = pcf_glyph(font, code);
    if (g == nullptr) return false;
    out = CellGlyph{};
    // Lines up the baselines: with a font ascent of 14, a glyph of ascent 12 starts at row 2. Rows
    // and columns that fall outside the box are cut off below.
    const int top = font.ascent - g->ascent;
    for (int y = 0; y < g->height(); ++y) {
        const int row = top + y;
        if (row < 0 || row >= 16) continue;
        for (int x = 0; x < g->width(); ++x) {
            const int col = g->left + x;
            // Column 0 is bit 15, so column 3 sets 1000h.
            if (col >= 0 && col < width && pcf_pixel(font, *g, x, y))
                out.rows[static_cast<std::size_t>(row)] |= static_cast<std::uint16_t>(0x8000 >> col);
        }
    }
    return true;
}

// A character by its code point: ASCII and half-width katakana from the 8 x 16 fonts, the rest from the
// font of every character.
bool put_character(const ScreenFonts& fonts, char32_t cp, int width, CellGlyph& out) {
    if (cp >= 0x21 && cp <= 0x7E) return put_glyph(fonts.ascii, static_cast<std::uint16_t>(cp), width, out);
    // The kana font is indexed by the single-byte codes: U+FF71 becomes B1h.
    if (cp >= 0xFF61 && cp <= 0xFF9F)
        return put_glyph(fonts.kana, static_cast<std::uint16_t>(cp - 0xFF61 + 0xA1), width, out);
    // If the kanji font lacks it, the line below still looks in the unicode font.
    if (cp == geta && put_glyph(fonts.kanji, geta_jis, width, out)) return true;
    // Glyph codes have 16 bits; a larger code point would be cut to that of another character.
    return cp <= 0xFFFF && put_glyph(fonts.unicode, static_cast<std::uint16_t>(cp), width, out);
}

void put_placeholder(const ScreenFonts& fonts, int width, CellGlyph& out) {
    if (put_character(fonts, geta, width, out)) return;
    out = CellGlyph{};  // no font has it either: a box
    for (int y = 2; y < 14; ++y) out.rows[static_cast<std::size_t>(y)] = y == 2 || y == 13 ? 0x7FFE : 0x4002;
}

bool is_blank_code(std::uint16_t code) { return code < 0x20 || code == 0x7F || code == 0xA0; }

// Makes the glyph for a cell code: up to FFh a single-width character, above that a double-width
// one. It tries the font that has the code directly, then the unicode font by code point, and last
// the placeholder, so some glyph always comes back.
CellGlyph make_glyph(const ScreenFonts& fonts, std::uint16_t key) {
    CellGlyph g;
    if (key <= 0xFF) {
        if (is_blank_code(key) || key == 0x20) return g;
        if (key <= 0x7E && put_glyph(fonts.ascii, key, 8, g)) return g;
        if (key >= 0xA1 && key <= 0xDF && put_glyph(fonts.kana, key, 8, g)) return g;
        if (!put_character(fonts, first_code_point(sjis_glyph(key)), 8, g)) put_placeholder(fonts, 8, g);
        return g;
    }
    // The low byte is the JIS row less 20h and the high byte the JIS column: key 2E02h gives row
    // 22h and column 2Eh, so 222Eh is looked up.
    const int row = (key & 0xFF) + 0x20, col = key >> 8;
    if (col >= 0xF0) {  // a user-defined character: no font holds it
        put_placeholder(fonts, 16, g);
        return g;
    }
    if (row >= 0x21 && row <= 0x7E && col >= 0x21 && col <= 0x7E) {
        if (put_glyph(fonts.kanji, static_cast<std::uint16_t>(row << 8 | col), 16, g)) return g;
        const char32_t cp = first_code_point(sjis_glyph(sjis_char_code(cell_left_to_sjis(key))));
        // g is still empty here, as the failed lookup left it untouched, so a space is drawn blank
        // and not as a placeholder.
        if (cp == U' ') return g;
        if (put_character(fonts, cp, 16, g)) return g;
    }
    put_placeholder(fonts, 16, g);
    return g;
}

// Each glyph is made once, on first use. glyph_of has an entry for every 16-bit key and holds the
// position plus one, so that 0 can mean not made yet: the first glyph is stored as 1 and returned
// as 0.
std::int32_t glyph_index(ScreenFonts& fonts, std::uint16_t key) {
    if (fonts.glyph_of.empty()) fonts.glyph_of.assign(0x10000, 0);
    std::int32_t& at = fonts.glyph_of[key];
    if (at == 0) {
        // This may move the vector, which is why looks hold indexes and not pointers.
        fonts.glyphs.push_back(make_glyph(fonts, key));
        at = static_cast<std::int32_t>(fonts.glyphs.size());
    }
    return at - 1;
}

// The looks of the cells of the shown rows.
void cell_looks(const Pc98& m, ScreenFonts& fonts, const ComposeOptions& o, int rows, std::vector<CellLook>& out) {
    const TextPage& page = m.text.page[0];
    out.assign(static_cast<std::size_t>(rows * text_cols), CellLook{});
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < text_cols; ++c) {
            const auto i = static_cast<std::size_t>(r * text_cols + c);
            const std::uint8_t a = page.attr[i];
            const std::uint16_t code = page.code[i];
            // In the last column next is 0, so no pair reaches over the end of a row.
            const std::uint16_t next = c + 1 < text_cols ? page.code[i + 1] : 0;
            CellLook& look = out[i];
            look.attr = a;
            std::int32_t glyph = -1;
            bool pair = false;
            // A pair is a left code followed by the same code with bit 15 set. From F000h up that
            // bit is set already, so the right half is found by adding 8000h in 16 bits: F021h is
            // followed by 7021h. A double-width code without its partner gets no glyph.
            if (code > 0xFF && c + 1 < text_cols &&
                ((!cell_is_right_half(code) && next == static_cast<std::uint16_t>(code | 0x8000)) ||
                 ((code >> 8) >= 0xF0 && next == static_cast<std::uint16_t>(code + 0x8000)))) {
                pair = true;
                if (o.glyphs) glyph = glyph_index(fonts, code);
            } else if (code <= 0xFF && !is_blank_code(code) && code != 0x20 && o.glyphs) {
                glyph = glyph_index(fonts, code);
            }
            // Both halves share one glyph, but each keeps its own attributes, so they may differ
            // in colour or in being shown.
            for (int half = 0; half <= (pair ? 1 : 0); ++half) {
                CellLook& l = out[i + static_cast<std::size_t>(half)];
                l.attr = page.attr[i + static_cast<std::size_t>(half)];
                l.half = static_cast<std::uint8_t>(half);
                const bool shown = (l.attr & attr_shown) != 0;
                const bool blinked_away = (l.attr & attr_blink) != 0 && !o.blink_visible;
                l.glyph = shown && !blinked_away && o.glyphs ? glyph : -1;
                // Clearing the blink bit, and all bits of hidden cells, keeps attributes with no
                // visible effect here from making two looks differ.
                if (!o.glyphs)  // the fills and lines alone: reverse, underline and the vertical line of shown cells
                    l.attr = shown ? static_cast<std::uint8_t>(l.attr & ~attr_blink) : 0;
            }
            // The right half has its look already; visiting it would overwrite that.
            if (pair) ++c;
        }
    }
    const int type = m.text.cursor_type;
    const int col = m.text.cursor_col, row = m.text.cursor_row;
    // Cursor positions count from 1. The range test keeps a cursor below the shown rows from
    // indexing past out, and type 3 is left out in the dark phase of the blink.
    if (o.glyphs && type >= 1 && type <= 4 && row >= 1 && row <= rows && col >= 1 && col <= text_cols &&
        (type != 3 || o.blink_visible))
        out[static_cast<std::size_t>(cell_index(col, row))].cursor = static_cast<std::uint8_t>(type);
}

struct Colours {
    Rgb of[16];
    Colours() {
        for (int c = 0; c < 16; ++c) of[c] = palette_rgb(c);
    }
};

const Colours& colours() {
    static const Colours table;
    return table;
}

void put_pixel(std::uint8_t* p, const Rgb& c) {
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
}

// Redraws one whole cell from the graphics plane up, whatever it showed before. It reads the plane
// unchecked; compose_screen has tested its size.
void draw_cell(ScreenImage& s, const Pc98& m, const ScreenFonts& fonts, int index, const CellLook& look) {
    const int h = cell_height(s.rows);
    const int x0 = index % text_cols * 8, y0 = index / text_cols * h;
    const Colours& pal = colours();
    const bool shown = (look.attr & attr_shown) != 0;
    const bool reverse = shown && (look.attr & attr_reverse) != 0;
    const Rgb fg = pal.of[attr_colour(look.attr)];
    const CellGlyph* glyph = look.glyph >= 0 ? &fonts.glyphs[static_cast<std::size_t>(look.glyph)] : nullptr;
    // A glyph row has 16 bits: the left half, or a single-width glyph, is the high byte, and the
    // right half the low one.
    const int shift = look.half ? 0 : 8;
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* plane = &m.gfx.pixel[static_cast<std::size_t>((y0 + y) * gfx_width + x0)];
        std::uint8_t* p = &s.image.rgb[static_cast<std::size_t>(((y0 + y) * screen_width + x0) * 3)];
        // Glyphs have 16 rows, so lines below that in a taller cell get no ink.
        const unsigned bits =
            glyph != nullptr && y < 16 ? (glyph->rows[static_cast<std::size_t>(y)] >> shift) & 0xFF : 0;
        const bool underline = shown && (look.attr & attr_underline) != 0 && y == h - 1;
        for (int x = 0; x < 8; ++x, p += 3) {
            const bool ink = (bits >> (7 - x) & 1) != 0;
            // Reverse swaps ink and ground first; the lines are added after it, so they come out
            // in the text colour in a reversed cell too.
            bool text = reverse ? !ink : ink;
            if (underline || (x == 0 && shown && (look.attr & attr_vline) != 0)) text = true;
            // Text covers the graphics; where there is none the plane shows through.
            put_pixel(p, text ? fg : pal.of[plane[x] & 15]);
        }
    }
    if (look.cursor == 0) return;
    // The cursor inverts its part of the cell: the bottom two rows (1 normal, 3 blinking), the left two
    // columns (2), the whole cell (4, the overwrite cursor).
    const int top = look.cursor == 4 || look.cursor == 2 ? 0 : h - 2;
    const int width = look.cursor == 2 ? 2 : 8;
    for (int y = top; y < h; ++y) {
        std::uint8_t* p = &s.image.rgb[static_cast<std::size_t>(((y0 + y) * screen_width + x0) * 3)];
        // Works on the pixels just drawn above. Inverting without that redraw would wipe out a
        // cursor already there.
        for (int x = 0; x < width * 3; ++x) p[x] = static_cast<std::uint8_t>(255 - p[x]);
    }
}

// The cells whose graphics pixels differ from the plane as last drawn.
void plane_changes(const ScreenImage& s, const GraphicsPlane& gfx, std::vector<bool>& dirty) {
    const int h = cell_height(s.rows);
    for (int r = 0; r < s.rows; ++r)
        for (int c = 0; c < text_cols; ++c) {
            const auto cell = static_cast<std::size_t>(r * text_cols + c);
            // A cell due for drawing anyway needs no comparison.
            if (dirty[cell]) continue;
            for (int y = r * h; y < (r + 1) * h; ++y) {
                const std::size_t at = static_cast<std::size_t>(y * gfx_width + c * 8);
                bool same = true;
                for (int x = 0; x < 8; ++x)
                    same = same &&
                           gfx.pixel[at + static_cast<std::size_t>(x)] == s.plane[at + static_cast<std::size_t>(x)];
                if (!same) {
                    dirty[cell] = true;
                    break;
                }
            }
        }
}

// Rows of changed cells as rectangles (each row's first to last changed cell), the rows with the same
// span joined.
void changed_rects(const std::vector<bool>& dirty, int rows, std::vector<ImageRect>& out) {
    const int h = cell_height(rows);
    for (int r = 0; r < rows; ++r) {
        int first = -1, last = -1;
        for (int c = 0; c < text_cols; ++c)
            if (dirty[static_cast<std::size_t>(r * text_cols + c)]) {
                if (first < 0) first = c;
                last = c;
            }
        if (first < 0) continue;
        // Unchanged cells between the first and last are included. For columns 3 to 5 of row 2,
        // with cells 16 high, this is x 24, y 32, w 24, h 16.
        ImageRect rect{first * 8, r * h, (last - first + 1) * 8, h};
        // Joined only when directly below the last rectangle and equally wide; a row without
        // changes in between starts a new one.
        if (!out.empty() && out.back().x == rect.x && out.back().w == rect.w && out.back().y + out.back().h == rect.y)
            out.back().h += h;
        else out.push_back(rect);
    }
}

}  // namespace

std::string screen_font_dir() {
    const char* dir = std::getenv("TALYX_FONT_DIR");
    // A variable that is set but empty counts as not set.
    return dir != nullptr && *dir != 0 ? dir : "/usr/share/fonts/X11/misc";
}

bool load_screen_fonts(ScreenFonts& fonts, std::string& error) {
    if (const char* missing = pcf_font_missing()) {
        error = missing;
        return false;
    }
    // Also drops the glyphs cached from the fonts held before, which would no longer match.
    fonts = ScreenFonts{};
    // Must stay in the order of screen_font_files, since the two are paired by position.
    PcfFont* into[] = {&fonts.kanji, &fonts.ascii, &fonts.kana, &fonts.unicode};
    const std::string dir = screen_font_dir();
    for (std::size_t n = 0; n < 4; ++n) {
        const std::string path = dir + "/" + screen_font_files[n];
        std::string why;
        if (!load_pcf_font(path, *into[n], why)) {
            error = "font file " + path + " " + why;
            return false;
        }
    }
    return true;
}

ScreenFonts* shared_screen_fonts(std::string& error) {
    static ScreenFonts fonts;
    static int state = 0;  // 0 not read, 1 read, -1 failed
    static std::string failure;
    // Both outcomes are kept: the files are read at most once, and after a failure each call
    // returns nullptr with the same message.
    if (state == 0) state = load_screen_fonts(fonts, failure) ? 1 : -1;
    if (state < 0) error = failure;
    return state > 0 ? &fonts : nullptr;
}

// The reference lasts only until another new glyph is made, as the vector behind it may then move.
const CellGlyph& cell_glyph(ScreenFonts& fonts, std::uint16_t key) {
    return fonts.glyphs[static_cast<std::size_t>(glyph_index(fonts, key))];
}

// Brings s up to date with the machine, redrawing only what changed since the last call. The looks
// kept in s hold indexes into fonts.glyphs, so one image must be composed with the same fonts each
// time.
void compose_screen(ScreenImage& s, const Pc98& m, ScreenFonts& fonts, const ComposeOptions& o,
                    std::vector<ImageRect>* changed) {
    const int rows = m.text.display_rows == 20 ? 20 : 25;
    if (changed != nullptr) changed->clear();
    std::vector<CellLook> looks;
    cell_looks(m, fonts, o, rows, looks);
    const std::size_t n = looks.size();
    // True for a new image, a change between 20 and 25 rows, or a plane of another size: the kept
    // looks and plane then cannot be compared cell by cell.
    const bool full = s.rows != rows || s.shown.size() != n || s.plane.size() != m.gfx.pixel.size() ||
                      m.gfx.pixel.size() < static_cast<std::size_t>(gfx_width * gfx_height);
    // The image and the kept state stay as they were, and changed is left empty.
    if (m.gfx.pixel.size() < static_cast<std::size_t>(gfx_width * gfx_height)) return;  // no plane to draw on
    std::vector<bool> dirty(n, full);
    if (full) {
        s.image.width = screen_width;
        s.image.height = screen_height;
        s.image.rgb.assign(static_cast<std::size_t>(screen_width * screen_height * 3), 0);
        s.rows = rows;
    } else {
        for (std::size_t i = 0; i < n; ++i) dirty[i] = !(looks[i] == s.shown[i]);
        // An equal generation spares the comparison of pixels; an unequal one does not yet mean
        // that a given cell changed.
        if (m.gfx.generation != s.plane_generation) plane_changes(s, m.gfx, dirty);
    }
    for (std::size_t i = 0; i < n; ++i)
        if (dirty[i]) draw_cell(s, m, fonts, static_cast<int>(i), looks[i]);
    s.shown = std::move(looks);
    // Tests the old generation, so it has to come before the next line stores the new one.
    if (full || m.gfx.generation != s.plane_generation) s.plane = m.gfx.pixel;
    s.plane_generation = m.gfx.generation;
    if (changed != nullptr) changed_rects(dirty, rows, *changed);
}

}  // namespace talyx
