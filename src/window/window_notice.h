#pragma once
// The window host's own notices, drawn over a copy of the screen image (never on the emulated page): a
// line of Shift-JIS text in a framed box at the middle of the screen.
#include <string>

#include "host/png_file.h"
#include "host/screen_image.h"

namespace talyx {

// Draws the notice over the image and gives the rectangle it covers.
ImageRect draw_notice(RgbImage& image, ScreenFonts& fonts, const std::string& sjis);

}  // namespace talyx
