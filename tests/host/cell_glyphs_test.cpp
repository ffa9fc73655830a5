// The cell code words of the text page to the Shift-JIS codes whose glyphs a host draws.
#include "host/cell_glyphs.h"

#include <cstdint>

#include <gtest/gtest.h>

namespace talyx {
namespace {

TEST(CellGlyphs, CellCodeWordsToShiftJis) {
    const struct {
        std::uint16_t cell;
        std::uint16_t sjis;
    } cases[] = {
        {0x0041, 0x41},   {0x00B1, 0xB1},  // single bytes
        {0x2101, 0x8140}, {0x7B01, 0x819B}, {0x4114, 0x8ABF},
        {0x3C0C, 0x86BA}, {0x2109, 0x8540}, {0x2654, 0xEAA4},  // JIS 7426, the last character of level 2
        {0xC114, 0},                                           // a right-hand half belongs to its left neighbour
        {0x0101, 0xFFFF},                                      // not a JIS code
    };
    for (const auto& c : cases) EXPECT_EQ(cell_sjis_code(c.cell), c.sjis) << std::hex << c.cell;
}

}  // namespace
}  // namespace talyx
