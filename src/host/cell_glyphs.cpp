/*
 * Converts display cell codes to Shift-JIS and small bit patterns to UTF-8 block characters. The
 * two glyph functions return views into static tables, so callers may keep them without copying.
 */
#include "host/cell_glyphs.h"

#include <array>

#include "machine/text_display.h"
#include "text/sjis.h"

namespace talyx {

std::uint16_t cell_sjis_code(std::uint16_t cell_code) {
    if (cell_code <= 0xFF) return cell_code;
    // The left half carries the whole character, so the right half gives 0, the same result as
    // cell code 0.
    if (cell_is_right_half(cell_code)) return 0;
    // Left half: JIS first byte - 20h in the low byte, JIS second byte in the high byte.
    const int j1 = (cell_code & 0xFF) + 0x20;
    // For a left half 2204h, j1 is 04h + 20h = 24h and j2 is 22h. Both must lie in 21h to 7Eh
    // before the conversion.
    const int j2 = cell_code >> 8;
    if (j1 < 0x21 || j1 > 0x7E || j2 < 0x21 || j2 > 0x7E) return 0xFFFF;  // no Shift-JIS code: placeholder
    return sjis_char_code(cell_left_to_sjis(cell_code));
}

std::string_view braille_glyph(int dots) {
    // Built once, on the first call. Pattern C1h becomes E2 A3 81, which is U+28C1. The entries
    // have no terminating zero, so the view's length must be used.
    static const auto glyphs = [] {
        std::array<std::array<char, 3>, 256> g{};
        for (int d = 0; d < 256; ++d)  // U+2800 + d in UTF-8: E2, A0 + the top two bits, 80 + the rest
            g[static_cast<std::size_t>(d)] = {'\xE2', static_cast<char>(0xA0 + (d >> 6)),
                                              static_cast<char>(0x80 + (d & 0x3F))};
        return g;
    }();
    const auto& g = glyphs[static_cast<std::size_t>(dots & 0xFF)];
    return {g.data(), g.size()};
}

// The index uses the bit order of CellBackdrop's quadrants: 3, both upper quarters, gives the
// upper half block. Higher bits are ignored.
std::string_view quadrant_glyph(int mask) {
    static constexpr std::string_view glyphs[16] = {" ",
                                                    "\xE2\x96\x98",
                                                    "\xE2\x96\x9D",
                                                    "\xE2\x96\x80",
                                                    "\xE2\x96\x96",
                                                    "\xE2\x96\x8C",
                                                    "\xE2\x96\x9E",
                                                    "\xE2\x96\x9B",
                                                    "\xE2\x96\x97",
                                                    "\xE2\x96\x9A",
                                                    "\xE2\x96\x90",
                                                    "\xE2\x96\x9C",
                                                    "\xE2\x96\x84",
                                                    "\xE2\x96\x99",
                                                    "\xE2\x96\x9F",
                                                    "\xE2\x96\x88"};  // ▘▝▀▖▌▞▛▗▚▐▜▄▙▟█
    return glyphs[mask & 15];
}

}  // namespace talyx
