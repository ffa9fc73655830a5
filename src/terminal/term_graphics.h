#pragma once
// Pictures under the terminal's characters: the compositor's image without glyphs (the graphics plane
// and the text layer's fills) sent as kitty graphics or sixel where the terminal shows them, so that the
// title band and the logo are legible pictures; else the character cells of the backdrop sampler.
// Pure: it builds bytes, the host writes them.
#include <string>
#include <string_view>

#include "host/png_file.h"
#include "host/screen_image.h"
#include "terminal/term_probe.h"

namespace talyx {

// How the terminal shows the graphics plane: off the sampler's shades as before pictures came (a light
// shade for thin cells), cells the sampler with Braille for thin cells, kitty or sixel pictures.
enum class TermGraphics { off, cells, kitty, sixel };

// Whether the graphics questions may be asked of a terminal of this TERM: not the Linux console (it
// prints an unknown string command) nor GNU screen or tmux (which take it for their status line or title).
bool graphics_may_be_asked(std::string_view term);
// The mode: TALYX_GRAPHICS (kitty, sixel, cells or off) when it names one, else kitty where the query
// was answered, sixel where the device attributes list it and the cell size is known, else cells.
TermGraphics choose_graphics(std::string_view setting, const ProbeAnswers& answers);

std::string base64(std::string_view bytes);

// The rectangle r of the image as a kitty image with the id, scaled into cols x rows cells and placed at
// the cursor, under the text (z-index -1) and over the cells' backgrounds; the terminal answers nothing.
// compressed: the pixels deflated (o=z), where the build has zlib (kitty_can_compress).
std::string kitty_image(const RgbImage& image, const ImageRect& r, int id, int cols, int rows, bool compressed = false);
bool kitty_can_compress();
std::string kitty_delete(int id);  // the image and its placements
inline constexpr std::string_view kitty_delete_all = "\x1B_Ga=d,d=A,q=2\x1B\\";

// The rectangle r of the image as sixel at the cursor, every pixel scaled from cells of 8 x cell_h to
// cells of cell_w_out x cell_h_out.
std::string sixel_image(const RgbImage& image, const ImageRect& r, int cell_h, int cell_w_out, int cell_h_out);

}  // namespace talyx
