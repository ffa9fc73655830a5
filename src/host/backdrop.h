#pragma once
// The graphics plane under the text cells, as a screen host that draws cells shows it: per cell the
// commonest colour and how the next commonest lies in the cell, and the glyph that stands for it.
#include <cstdint>
#include <string_view>
#include <vector>

#include "machine/graphics_plane.h"

namespace talyx {

// The graphics plane under one cell: its commonest colour, the next commonest, and how the second one
// lies in the cell: shade 0 not at all or hardly, 1 thinly (lines, stroked letters: drawn as the Braille
// pattern of its dots), 2 evenly over about half of it (the checker: a medium shade); or quadrants, the
// quarters it mostly covers (bit 0 upper left, 1 upper right, 2 lower left, 3 lower right), drawn as a
// quadrant block.
struct CellBackdrop {
    std::uint8_t main = 0;
    std::uint8_t second = 0;
    std::uint8_t shade = 0;
    std::uint8_t quadrants = 0;
    // Shade 1: the cell as 2 x 4 dots of 4 x 4 pixels (4 x 5 on the 20-row display), a dot set where at
    // least a quarter of its pixels have the second colour; the bits in Braille's order (dots 1-3 down
    // the left column, 4-6 down the right, 7 and 8 the bottom row).
    std::uint8_t braille = 0;
    friend bool operator==(const CellBackdrop&, const CellBackdrop&) = default;
};

// Samples the pixels under each of the rows x 80 cells (16 pixel rows per text row on the 25-row
// display, 20 on the 20-row display).
void sample_backdrop(const GraphicsPlane& gfx, int rows, std::vector<CellBackdrop>& out);

// The glyph a blank cell shows in the second colour over the main one: the quadrant block of its
// quadrants, else the medium shade or the Braille pattern of its shade (the light shade when braille is
// false); empty when the cell is solid.
std::string_view backdrop_glyph(const CellBackdrop& backdrop, bool braille = true);

}  // namespace talyx
