#pragma once
// SDL2, opened when the window host is chosen (the program does not link it, so that a start in the
// terminal or headless does not load SDL2 and the X, Wayland and audio libraries it brings along). The
// window host and its tests call SDL through this table.
#include <SDL.h>

#include <string>

namespace talyx {

// clang-format off
#define TALYX_SDL_FUNCTIONS(F) \
    F(Init) \
    F(InitSubSystem) \
    F(Quit) \
    F(GetError) \
    F(GetCurrentVideoDriver) \
    F(SetHint) \
    F(GetTicks) \
    F(GetDisplayUsableBounds) \
    F(CreateWindow) \
    F(ShowWindow) \
    F(HideWindow) \
    F(CreateRenderer) \
    F(RenderSetLogicalSize) \
    F(RenderSetIntegerScale) \
    F(CreateTexture) \
    F(UpdateTexture) \
    F(SetRenderDrawColor) \
    F(RenderClear) \
    F(RenderCopy) \
    F(RenderPresent) \
    F(RenderReadPixels) \
    F(StartTextInput) \
    F(StopTextInput) \
    F(PollEvent) \
    F(WaitEvent) \
    F(WaitEventTimeout) \
    F(PumpEvents) \
    F(FlushEvent) \
    F(FlushEvents) \
    F(PushEvent) \
    F(GetKeyFromScancode) \
    F(OpenAudioDevice) \
    F(PauseAudioDevice)
// clang-format on

// SDL's functions by their names without "SDL_": sdl.CreateWindow is SDL_CreateWindow.
struct SdlLibrary {
#define TALYX_SDL_SLOT(name) decltype(&::SDL_##name) name = nullptr;
    TALYX_SDL_FUNCTIONS(TALYX_SDL_SLOT)
#undef TALYX_SDL_SLOT
};

// The file the table is loaded from: SDL2's library as Debian's libsdl2-2.0-0 installs it.
inline constexpr const char* sdl_library_file = "libSDL2-2.0.so.0";

// SDL2's table, loaded at the first call; nullptr with error, one line, when the library or one of its
// functions is missing.
const SdlLibrary* sdl_library(std::string& error);

}  // namespace talyx
