#include "terminal/term_glyphs.h"

#include "text/sjis.h"

namespace talyx {

namespace {

struct Range {
    char32_t first, last;
};

// East Asian Wide and Fullwidth blocks (enough for everything CP932 and our own glyphs produce).
constexpr Range wide_ranges[] = {
    {0x1100, 0x115F}, {0x2E80, 0x303E}, {0x3041, 0x33FF}, {0x3400, 0x4DBF}, {0x4E00, 0x9FFF}, {0xA000, 0xA4CF},
    {0xAC00, 0xD7A3}, {0xF900, 0xFAFF}, {0xFE30, 0xFE4F}, {0xFF00, 0xFF60}, {0xFFE0, 0xFFE6}, {0x20000, 0x3FFFD},
};

// East Asian Ambiguous characters that CP932 and our tables produce: Latin-1 signs, Greek, Cyrillic,
// general punctuation, letter-like symbols, number forms, arrows, mathematical operators, technical
// symbols, enclosed numbers, box drawing, blocks (not the right half, the light shade and the
// quadrants, which are narrow), geometric shapes, miscellaneous symbols.
constexpr Range ambiguous_ranges[] = {
    {0x00A1, 0x00A1}, {0x00A4, 0x00A4}, {0x00A7, 0x00A8}, {0x00AA, 0x00AA}, {0x00AD, 0x00AE}, {0x00B0, 0x00B4},
    {0x00B6, 0x00BA}, {0x00BC, 0x00BF}, {0x00C6, 0x00C6}, {0x00D0, 0x00D0}, {0x00D7, 0x00D8}, {0x00DE, 0x00E1},
    {0x00E6, 0x00E6}, {0x00E8, 0x00EA}, {0x00EC, 0x00ED}, {0x00F0, 0x00F0}, {0x00F2, 0x00F3}, {0x00F7, 0x00FA},
    {0x00FC, 0x00FC}, {0x00FE, 0x00FE}, {0x0391, 0x03C9}, {0x0401, 0x0451}, {0x2010, 0x2027}, {0x2030, 0x203E},
    {0x2103, 0x2103}, {0x2109, 0x2109}, {0x2113, 0x2113}, {0x2116, 0x2116}, {0x2121, 0x2122}, {0x212B, 0x212B},
    {0x2153, 0x218F}, {0x2190, 0x21FF}, {0x2200, 0x22FF}, {0x2312, 0x2312}, {0x2460, 0x24FF}, {0x2500, 0x257F},
    {0x2580, 0x258F}, {0x2592, 0x2595}, {0x25A0, 0x25FF}, {0x2600, 0x26FF}, {0x2700, 0x27BF}, {0xE000, 0xF8FF},
    {0xFFFD, 0xFFFD},
};

bool in_ranges(char32_t cp, const Range* first, const Range* last) {
    for (const Range* r = first; r != last; ++r)
        if (cp >= r->first && cp <= r->last) return true;
    return false;
}

struct Substitute {
    std::string_view glyph;
    std::string_view ascii;
};

// One-cell glyphs the program can show and their narrow-safe stand-ins.
constexpr Substitute substitutes[] = {
    {"\xE2\x96\x81", "_"},  // ▁ lower one-eighth block (80h)
    {"\xE2\x96\x92", ":"},  // ▒ medium shade
    {"\xE2\x96\x93", "#"},  // ▓ dark shade
    {"\xE2\x96\x88", "#"},  // █ full block
    {"\xE2\x96\x8F", "|"},  // ▏ left one-eighth block (vertical-line attribute)
    {"\xE2\x94\x80", "-"},  // ─
    {"\xE2\x94\x82", "|"},  // │
    {"\xE2\x94\x8C", "+"}, {"\xE2\x94\x90", "+"},  {"\xE2\x94\x98", "+"}, {"\xE2\x94\x94", "+"},
    {"\xE2\x94\x9C", "+"}, {"\xE2\x94\xAC", "+"},  {"\xE2\x94\xA4", "+"}, {"\xE2\x94\xB4", "+"},
    {"\xE2\x94\xBC", "+"}, {"\xE2\x96\x80", "\""},  // ▀ upper half
    {"\xE2\x96\x84", ","},                          // ▄ lower half
    {"\xE2\x96\x8C", "|"},                          // ▌ left half
};

}  // namespace

bool is_ambiguous_width(char32_t cp) { return in_ranges(cp, std::begin(ambiguous_ranges), std::end(ambiguous_ranges)); }

int glyph_columns(char32_t cp, bool ambiguous_wide) {
    if (in_ranges(cp, std::begin(wide_ranges), std::end(wide_ranges))) return 2;
    if (is_ambiguous_width(cp)) return ambiguous_wide ? 2 : 1;
    return 1;
}

std::string_view narrow_safe_glyph(std::string_view glyph) {
    for (const auto& s : substitutes)
        if (s.glyph == glyph) return s.ascii;
    if (is_ambiguous_width(first_code_point(glyph))) return "?";
    return glyph;
}

}  // namespace talyx
