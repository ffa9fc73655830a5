// Flood fill up to a border colour with the fill pattern: an iterative scanline fill with an explicit
// stack of seeds and a visited map, so neither deep regions nor patterns that repeat the colours
// already there can make it recurse or loop.
#include <utility>
#include <vector>

#include "machine/graphics.h"
#include "machine/graphics_internal.h"
#include "machine/graphics_plane.h"
#include "machine/machine.h"

namespace talyx {

void gfx_flood_fill(int x, int y, int border_colour) {
    GraphicsPlane& g = pc98().gfx;
    const int sx = x + g.vx1, sy = y + g.vy1;
    const auto border = static_cast<std::uint8_t>(gfx_mode_colour(g, border_colour));
    if (!gfx_in_viewport(g, sx, sy)) return;
    const int w = g.vx2 - g.vx1 + 1, h = g.vy2 - g.vy1 + 1;
    std::vector<bool> visited(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), false);
    auto open = [&](int px, int py) {
        return !visited[static_cast<std::size_t>((py - g.vy1) * w + (px - g.vx1))] &&
               g.pixel[static_cast<std::size_t>(py * gfx_width + px)] != border;
    };
    std::vector<std::pair<int, int>> seeds{{sx, sy}};
    while (!seeds.empty()) {
        const auto [px, py] = seeds.back();
        seeds.pop_back();
        if (!open(px, py)) continue;
        int left = px, right = px;
        while (left > g.vx1 && open(left - 1, py)) --left;
        while (right < g.vx2 && open(right + 1, py)) ++right;
        for (int i = left; i <= right; ++i) {
            visited[static_cast<std::size_t>((py - g.vy1) * w + (i - g.vx1))] = true;
            g.pixel[static_cast<std::size_t>(py * gfx_width + i)] =
                static_cast<std::uint8_t>(gfx_pattern_colour(g, i, py));
        }
        for (int ny : {py - 1, py + 1}) {
            if (ny < g.vy1 || ny > g.vy2) continue;
            bool in_run = false;
            for (int i = left; i <= right; ++i) {
                const bool o = open(i, ny);
                if (o && !in_run) seeds.emplace_back(i, ny);
                in_run = o;
            }
        }
    }
    ++g.generation;
}

}  // namespace talyx
