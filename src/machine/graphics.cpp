// The graphics plane: start, viewport, colours, fill pattern, bars, lines, points and circles.
#include "machine/graphics.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "machine/graphics_internal.h"
#include "machine/graphics_plane.h"
#include "machine/machine.h"

namespace talyx {

int gfx_start() {
    GraphicsPlane& g = pc98().gfx;
    const char* fail = std::getenv("TALYX_GFX_FAIL");
    if (fail && *fail) {
        g.started = false;
        return gfx_error_not_detected;
    }
    const char* mode = std::getenv("TALYX_GFX_MODE");
    // Only the exact text 0 selects mode 0; an unset variable or another text gives mode 1.
    g.mode = mode && std::strcmp(mode, "0") == 0 ? 0 : 1;
    g.started = true;
    std::fill(g.pixel.begin(), g.pixel.end(), std::uint8_t{0});
    g.vx1 = 0;
    g.vy1 = 0;
    g.vx2 = gfx_width - 1;
    g.vy2 = gfx_height - 1;
    g.background = 0;
    g.draw_colour = g.mode == 0 ? 7 : 15;
    g.fill_pattern = solid_pattern;
    g.fill_colour = g.draw_colour;
    ++g.generation;
    return 0;
}

int gfx_mode() { return pc98().gfx.mode; }

void gfx_viewport(int x1, int y1, int x2, int y2) {
    GraphicsPlane& g = pc98().gfx;
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    // Clamping keeps the four edges inside the plane, which lets gfx_clear index pixels without a
    // test of its own. A viewport wholly outside shrinks to the edge: x from 700 to 800 becomes
    // 639 to 639.
    g.vx1 = std::clamp(x1, 0, gfx_width - 1);
    g.vy1 = std::clamp(y1, 0, gfx_height - 1);
    g.vx2 = std::clamp(x2, 0, gfx_width - 1);
    g.vy2 = std::clamp(y2, 0, gfx_height - 1);
}

void gfx_set_background(int colour) {
    GraphicsPlane& g = pc98().gfx;
    // Pixels already drawn keep their colour; the new background shows at the next clear or
    // patterned fill.
    g.background = gfx_mode_colour(g, colour);
}

void gfx_clear() {
    GraphicsPlane& g = pc98().gfx;
    for (int y = g.vy1; y <= g.vy2; ++y)
        std::fill_n(g.pixel.begin() + y * gfx_width + g.vx1, g.vx2 - g.vx1 + 1,
                    static_cast<std::uint8_t>(g.background));
    ++g.generation;
}

void gfx_set_fill(const std::array<std::uint8_t, 8>& pattern, int colour) {
    GraphicsPlane& g = pc98().gfx;
    g.fill_pattern = pattern;
    g.fill_colour = gfx_mode_colour(g, colour);
}

void gfx_bar(int x1, int y1, int x2, int y2) {
    GraphicsPlane& g = pc98().gfx;
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    // The corners move from viewport to plane coordinates and are cut to the viewport. With vx1 =
    // 100 and vx2 = 200, x from -10 to 150 becomes 100 to 200.
    const int ax1 = std::max(x1 + g.vx1, g.vx1), ax2 = std::min(x2 + g.vx1, g.vx2);
    const int ay1 = std::max(y1 + g.vy1, g.vy1), ay2 = std::min(y2 + g.vy1, g.vy2);
    // A row at a time, from the pattern's byte for the row.
    const auto fill = static_cast<std::uint8_t>(g.fill_colour), back = static_cast<std::uint8_t>(g.background);
    // A bar wholly outside leaves ax1 above ax2, and the test on them keeps a negative width from
    // becoming a huge memset length.
    for (int y = ay1; y <= ay2 && ax1 <= ax2; ++y) {
        std::uint8_t* row = g.pixel.data() + static_cast<std::size_t>(y * gfx_width);
        // The row is chosen by the plane's y, not the bar's, so that neighbouring bars continue
        // one pattern.
        const std::uint8_t bits = g.fill_pattern[static_cast<std::size_t>(y & 7)];
        if (bits == 0xFF || bits == 0) {
            std::memset(row + ax1, bits != 0 ? fill : back, static_cast<std::size_t>(ax2 - ax1 + 1));
            continue;
        }
        // The colours of the eight pixel columns x & 7, written eight at a time where x & 7 starts again.
        std::uint8_t colour[8];
        for (int b = 0; b < 8; ++b) colour[b] = (bits & (0x80 >> b)) != 0 ? fill : back;
        int x = ax1;
        // Single pixels lead up to a multiple of 8, where colour[0] applies again. For x from 5 to
        // 20, pixels 5 to 7 are set singly, 8 to 15 are copied at once, and 16 to 20 are set
        // singly.
        for (; x <= ax2 && (x & 7) != 0; ++x) row[x] = colour[x & 7];
        for (; x + 7 <= ax2; x += 8) std::memcpy(row + x, colour, 8);
        for (; x <= ax2; ++x) row[x] = colour[x & 7];
    }
    ++g.generation;
}

void gfx_set_colour(int colour) {
    GraphicsPlane& g = pc98().gfx;
    g.draw_colour = gfx_mode_colour(g, colour);
}

void gfx_line_absolute(GraphicsPlane& g, int x1, int y1, int x2, int y2, int colour) {
    const int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
    const int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        gfx_plot_absolute(g, x1, y1, colour);
        // The test follows the plot, so the end point is drawn and a line of zero length still
        // gives one pixel.
        if (x1 == x2 && y1 == y2) break;
        // The doubled error is taken once, before either step changes err, so both steps can
        // happen in one pass and move diagonally. From (0, 0) to (3, 1) the pixels are (0, 0), (1,
        // 0), (2, 1) and (3, 1).
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x1 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y1 += sy;
        }
    }
}

void gfx_line(int x1, int y1, int x2, int y2) {
    GraphicsPlane& g = pc98().gfx;
    gfx_line_absolute(g, x1 + g.vx1, y1 + g.vy1, x2 + g.vx1, y2 + g.vy1, g.draw_colour);
    ++g.generation;
}

void gfx_point(int x, int y, int colour) {
    GraphicsPlane& g = pc98().gfx;
    // The colour comes from the caller and is reduced to the mode's range in the plot; draw_colour
    // is neither used nor changed.
    gfx_plot_absolute(g, x + g.vx1, y + g.vy1, colour);
    ++g.generation;
}

void gfx_circle(int x, int y, int radius) {
    GraphicsPlane& g = pc98().gfx;
    const int cx = x + g.vx1, cy = y + g.vy1, c = g.draw_colour;
    if (radius < 0) radius = -radius;
    // Midpoint circle: eight symmetric points per step.
    int px = radius, py = 0, err = 1 - radius;
    // One eighth of the circle is walked until px falls below py, and the symmetric points supply
    // the rest. Radius 3 visits (3, 0), (3, 1) and (2, 2); radius 0 plots only the centre.
    while (px >= py) {
        const int pts[8][2] = {{px, py}, {py, px}, {-py, px}, {-px, py}, {-px, -py}, {-py, -px}, {py, -px}, {px, -py}};
        for (const auto& p : pts) gfx_plot_absolute(g, cx + p[0], cy + p[1], c);
        ++py;
        // A negative err means the midpoint lies inside the circle, so px stays; otherwise px
        // moves in by one. Both updates use the new py, so the increment has to come first.
        if (err < 0) {
            err += 2 * py + 1;
        } else {
            --px;
            err += 2 * (py - px) + 1;
        }
    }
    ++g.generation;
}

}  // namespace talyx
