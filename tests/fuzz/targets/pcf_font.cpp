// The font reader: any bytes are refused or give a font whose every glyph lies inside its bits, with an
// encoding that names only glyphs the font holds.
#include "host/pcf_font.h"

#include <string>

#include "fuzz/fuzz_support.h"

using namespace talyx;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    PcfFont font;
    std::string error;
    if (!parse_pcf_font(fuzz::bytes_of(data, size), font, error)) {
        fuzz::check(!error.empty(), "a refused font gives no reason");
        return 0;
    }
    for (const PcfGlyph& g : font.glyphs) {
        fuzz::check(g.width() >= 0 && g.height() >= 0, "a glyph of negative size");
        const std::size_t end =
            g.offset + static_cast<std::size_t>(g.row_bytes()) * static_cast<std::size_t>(g.height());
        fuzz::check(end <= font.bits.size(), "a glyph's rows run past the font's bits");
    }
    for (std::uint16_t i : font.index)
        fuzz::check(i == 0xFFFF || i < font.glyphs.size(), "the encoding names a glyph the font lacks");
    for (int b1 = font.min_byte1; b1 <= font.max_byte1; ++b1)
        for (int b2 = font.min_byte2; b2 <= font.max_byte2; ++b2) {
            const PcfGlyph* g = pcf_glyph(font, static_cast<std::uint16_t>(b1 << 8 | b2));
            if (g != nullptr && g->width() > 0 && g->height() > 0)
                (void)pcf_pixel(font, *g, g->width() - 1, g->height() - 1);
        }
    return 0;
}
