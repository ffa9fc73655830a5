#pragma once
// The graphics plane of the emulated PC-9801.
#include <array>
#include <cstdint>
#include <vector>

namespace talyx {

// Graphics plane: 640 x 400 pixels of colour indices 0-15 behind the text (machine/graphics.h).
inline constexpr int gfx_width = 640;
inline constexpr int gfx_height = 400;

struct GraphicsPlane {
    std::vector<std::uint8_t> pixel = std::vector<std::uint8_t>(gfx_width * gfx_height, 0);
    bool started = false;
    int mode = 1;                                                     // 0: colours 0-7, 1: colours 0-15
    int vx1 = 0, vy1 = 0, vx2 = gfx_width - 1, vy2 = gfx_height - 1;  // viewport
    int background = 0;
    int draw_colour = 7;
    std::array<std::uint8_t, 8> fill_pattern{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    int fill_colour = 7;
    std::uint64_t generation = 0;  // raised on every change, so a backend knows when to resample
};

}  // namespace talyx
