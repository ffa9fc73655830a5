#pragma once
// Pixel access shared by the graphics plane's files (internal to them). Coordinates here are absolute
// plane coordinates. Each takes the plane its caller holds, so that a loop over pixels does not ask for
// the machine at every pixel.
#include "machine/graphics_plane.h"

namespace talyx {

// The colour index as the current mode can show it (0-7 in mode 0, 0-15 in mode 1).
inline int gfx_mode_colour(const GraphicsPlane& g, int colour) { return colour & (g.mode == 0 ? 7 : 15); }

inline bool gfx_in_viewport(const GraphicsPlane& g, int x, int y) {
    return x >= g.vx1 && x <= g.vx2 && y >= g.vy1 && y <= g.vy2;
}

// Sets one pixel when it lies inside the viewport.
inline void gfx_plot_absolute(GraphicsPlane& g, int x, int y, int colour) {
    if (gfx_in_viewport(g, x, y))
        g.pixel[static_cast<std::size_t>(y * gfx_width + x)] = static_cast<std::uint8_t>(gfx_mode_colour(g, colour));
}

// The colour a pattern fill gives the pixel (x, y): the fill colour where the pattern has a 1 bit,
// the background colour where it has a 0 bit. The pattern is anchored to the plane, bit 7 leftmost.
inline int gfx_pattern_colour(const GraphicsPlane& g, int x, int y) {
    const bool on = (g.fill_pattern[static_cast<std::size_t>(y & 7)] & (0x80 >> (x & 7))) != 0;
    return on ? g.fill_colour : g.background;
}

// Bresenham's line between two absolute points, clipped to the viewport pixel by pixel.
void gfx_line_absolute(GraphicsPlane& g, int x1, int y1, int x2, int y2, int colour);

}  // namespace talyx
