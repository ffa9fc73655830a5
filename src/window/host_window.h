#pragma once
// The window host: the PC-98 screen in a 640 x 400 window of its own (through SDL2), composed as the
// machine composes it (host/screen_image.h), with the keyboard, the buzzer and PNG screenshots.
#include <string>

#include "host/png_file.h"
#include "machine/host_interface.h"

struct SDL_Renderer;

namespace talyx {

// The window host, or nullptr with the reason it cannot run, in one line: "built without SDL2", SDL2's
// library that cannot be loaded (window/sdl_library.h), libpng missing (host/png_file.h), a font file that
// cannot be read, no display for a window.
const Host* window_host(std::string& reason);

// For tests: the window's renderer and the image it shows (the composed screen, without the notices).
SDL_Renderer* window_host_renderer();
const RgbImage& window_host_image();

}  // namespace talyx
