/*
 * Draws a line of text in a framed box straight into the pixels of an RGB image. The Shift-JIS
 * bytes are first cut into pieces with a width each, since the box can be centred only when the
 * total is known. The frame, the ground and then each set glyph dot go through the same clipped
 * fill.
 */
#include "window/window_notice.h"

#include <algorithm>

#include "host/palette.h"
#include "machine/text_display.h"
#include "text/sjis.h"

namespace talyx {
namespace {

// Clipped to the image, as text wider than 608 dots on a 640-dot image puts the box's left edge
// below zero.
void fill(RgbImage& image, const ImageRect& r, const Rgb& c) {
    for (int y = std::max(r.y, 0); y < std::min(r.y + r.h, image.height); ++y)
        for (int x = std::max(r.x, 0); x < std::min(r.x + r.w, image.width); ++x) {
            std::uint8_t* p = &image.rgb[static_cast<std::size_t>((y * image.width + x) * 3)];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
        }
}

}  // namespace

ImageRect draw_notice(RgbImage& image, ScreenFonts& fonts, const std::string& sjis) {
    // The characters as cell keys and widths.
    struct Piece {
        std::uint16_t key;
        int width;
    };
    std::vector<Piece> pieces;
    for (std::size_t i = 0; i < sjis.size(); ++i) {
        const auto b = static_cast<std::uint8_t>(sjis[i]);
        // A lead byte at the very end has no partner and is taken as a single 8-dot character.
        if (is_sjis_lead(b) && i + 1 < sjis.size()) {
            pieces.push_back({sjis_pair_to_cell(b, static_cast<std::uint8_t>(sjis[i + 1])), 16});
            ++i;
        } else {
            pieces.push_back({b, 8});
        }
    }
    int text_width = 0;
    for (const Piece& p : pieces) text_width += p.width;
    // For 160 dots of text on 640 x 400: x 224, y 180, 192 wide, 40 high, with the text starting
    // at 240.
    const ImageRect box{(image.width - text_width) / 2 - 16, image.height / 2 - 20, text_width + 32, 40};
    fill(image, box, palette_rgb(7));
    fill(image, {box.x + 2, box.y + 2, box.w - 4, box.h - 4}, palette_rgb(1));
    const Rgb ink = palette_rgb(7);
    int x = box.x + 16;
    const int top = box.y + 12;
    for (const Piece& p : pieces) {
        const CellGlyph& g = cell_glyph(fonts, p.key);
        for (int y = 0; y < 16; ++y)
            for (int dx = 0; dx < p.width; ++dx)
                if ((g.rows[static_cast<std::size_t>(y)] & (0x8000 >> dx)) != 0)
                    fill(image, {x + dx, top + y, 1, 1}, ink);
        x += p.width;
    }
    return box;
}

}  // namespace talyx
