#pragma once
// The sixteen colours of the text attributes and the graphics plane as a screen host shows them.
#include <cstdint>

namespace talyx {

// A colour as red, green and blue parts and an intensity: rgb bit 0 red, 1 green, 2 blue. The machine
// numbers colours 0-7 GRB (1 blue, 2 red, 4 green); the eight text colours are the PC-98's full-intensity
// ones, so 1-7 are bright; 0 is black, 8 grey (bright black), 9-14 the darker set of 1-6, 15 white.
struct PaletteColour {
    std::uint8_t rgb = 0;
    bool bright = false;
};

// The colour of a colour number (taken modulo 16).
PaletteColour palette_colour(int colour);

// The same colour as 8-bit red, green and blue, for the hosts that draw pixels: full intensity FFh, the
// darker set and grey 77h.
struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};
Rgb palette_rgb(int colour);

}  // namespace talyx
