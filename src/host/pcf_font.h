#pragma once
// Bitmap fonts in the X11 PCF form, as Debian installs them (gzip-compressed in the misc font directory):
// read into memory once, glyphs looked up by their code. Outside input: a damaged file is refused, and
// every glyph of an accepted one lies inside its bits.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace talyx {

// One glyph: its box relative to the origin (left and right bearing, ascent above and descent below the
// baseline) and where its rows start in PcfFont::bits.
struct PcfGlyph {
    int left = 0, right = 0, ascent = 0, descent = 0;
    std::uint32_t offset = 0;
    int width() const { return right - left; }
    int height() const { return ascent + descent; }
    int row_bytes() const { return (width() + 7) / 8; }
};

struct PcfFont {
    int ascent = 0, descent = 0;  // the font's own, above and below the baseline
    // The encoding: codes byte1 * 256 + byte2 (byte1 0 in a font of single bytes) within these bounds.
    int min_byte1 = 0, max_byte1 = 0, min_byte2 = 0, max_byte2 = 0;
    std::vector<std::uint16_t> index;  // glyph number per code in the bounds, 0xFFFF for none
    std::vector<PcfGlyph> glyphs;
    std::vector<std::uint8_t> bits;  // every glyph's rows, top first, leftmost pixel in bit 7
};

// What the build lacks to read fonts ("built without zlib"), or nullptr when it can.
const char* pcf_font_missing();

// Reads a font from the bytes of a PCF file or of its gzip form. False with error when they are none.
bool parse_pcf_font(std::string_view bytes, PcfFont& font, std::string& error);
// Reads the font file at path (gzip or plain).
bool load_pcf_font(const std::string& path, PcfFont& font, std::string& error);

// The glyph of a code (byte1 * 256 + byte2), or nullptr when the font has none.
const PcfGlyph* pcf_glyph(const PcfFont& font, std::uint16_t code);
// Whether pixel (x, y) of a glyph's box is set: x from its left bearing, y from its top row.
inline bool pcf_pixel(const PcfFont& font, const PcfGlyph& g, int x, int y) {
    const std::uint8_t byte = font.bits[g.offset + static_cast<std::uint32_t>(y * g.row_bytes() + x / 8)];
    return (byte >> (7 - x % 8) & 1) != 0;
}

}  // namespace talyx
