// The backdrop sampler's thin cells as Braille: 2 x 4 dots of 4 x 4 pixels (4 x 5 on the 20-row
// display), a dot set where a quarter of its pixels has the second colour.
#include "host/backdrop.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace talyx {
namespace {

TEST(Backdrop, ThinCellsAreBraillePatterns) {
    struct Pixel {
        int x, y;
    };
    const auto row = [](int y) {
        std::vector<Pixel> p;
        for (int x = 0; x < 8; ++x) p.push_back({x, y});
        return p;
    };
    const auto column = [](int x, int h) {
        std::vector<Pixel> p;
        for (int y = 0; y < h; ++y) p.push_back({x, y});
        return p;
    };
    const auto join = [](std::vector<Pixel> a, const std::vector<Pixel>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    std::vector<Pixel> diagonal, sparse;
    for (int y = 0; y < 16; ++y) diagonal.push_back({y / 2, y});
    for (int by = 0; by < 4; ++by)
        for (int bx = 0; bx < 2; ++bx)
            for (int k = 0; k < 2; ++k) sparse.push_back({bx * 4 + k * 2, by * 4 + k * 2});
    const struct {
        const char* what;
        int rows;
        std::vector<Pixel> white;  // in the cell, over black
        const char* glyph;
    } cases[] = {
        {"two lines across", 25, join(row(4), row(12)), "⣒"},
        {"a line down the left", 25, column(1, 16), "⡇"},
        {"a line down the right", 25, column(6, 16), "⢸"},
        {"a diagonal stroke", 25, diagonal, "⢣"},
        {"a line down a 20-pixel cell", 20, column(1, 20), "⡇"},
        {"two lines of two pixels across a 20-pixel cell", 20, join(join(row(5), row(6)), join(row(15), row(16))), "⣒"},
        {"a one-pixel line fills a fifth of a 20-pixel cell's dot", 20, join(join(row(5), row(10)), row(15)), "⠀"},
        {"thin but no dot a quarter full", 25, sparse, "⠀"},
    };
    for (const auto& c : cases) {
        GraphicsPlane gfx;
        const int h = c.rows == 20 ? 20 : 16;
        for (const Pixel& p : c.white)  // the cell at column 3 of text row 2
            gfx.pixel[static_cast<std::size_t>((h + p.y) * gfx_width + 16 + p.x)] = 7;
        std::vector<CellBackdrop> cells;
        sample_backdrop(gfx, c.rows, cells);
        const CellBackdrop& b = cells[static_cast<std::size_t>(80 + 2)];
        EXPECT_EQ(b.shade, 1) << c.what;
        EXPECT_EQ(b.main, 0) << c.what;
        EXPECT_EQ(b.second, 7) << c.what;
        EXPECT_EQ(std::string(backdrop_glyph(b)), c.glyph) << c.what;
    }
}

}  // namespace
}  // namespace talyx
