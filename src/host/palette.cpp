/*
 * Turns a colour number into RGB bits and an intensity, and from these into 8-bit levels.
 */
#include "host/palette.h"

namespace talyx {
namespace {

// Red 2 gives 1, green 4 gives 2, blue 1 gives 4.
constexpr std::uint8_t rgb_of_grb(int c) {
    return static_cast<std::uint8_t>(((c >> 1) & 1) | (((c >> 2) & 1) << 1) | ((c & 1) << 2));
}

}  // namespace

PaletteColour palette_colour(int c) {
    c &= 15;
    if (c == 0) return {0, false};
    if (c < 8) return {rgb_of_grb(c), true};
    if (c == 8) return {0, true};
    if (c == 15) return {7, true};
    return {rgb_of_grb(c & 7), false};
}

Rgb palette_rgb(int c) {
    c &= 15;
    // Grey has no rgb bits, so the general path would give black.
    if (c == 8) return {0x77, 0x77, 0x77};
    const PaletteColour p = palette_colour(c);
    const std::uint8_t level = p.bright ? 0xFF : 0x77;
    return {static_cast<std::uint8_t>(p.rgb & 1 ? level : 0), static_cast<std::uint8_t>(p.rgb & 2 ? level : 0),
            static_cast<std::uint8_t>(p.rgb & 4 ? level : 0)};
}

}  // namespace talyx
