// The window host of a build without SDL2: it says so.
#ifndef TALYX_WITH_SDL2
#include "window/host_window.h"

namespace talyx {

const Host* window_host(std::string& reason) {
    reason = "built without SDL2";
    return nullptr;
}

SDL_Renderer* window_host_renderer() { return nullptr; }

const RgbImage& window_host_image() {
    static const RgbImage none;
    return none;
}

}  // namespace talyx
#endif
