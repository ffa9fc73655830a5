// SDL2's table, loaded at the first call.
#ifdef TALYX_WITH_SDL2
#include "window/sdl_library.h"

#include "host/shared_library.h"

namespace talyx {

const SdlLibrary* sdl_library(std::string& error) {
    static SdlLibrary sdl;
    static bool loaded = false;
    if (loaded) return &sdl;
    void* library = open_shared_library(sdl_library_file, error);
    if (library == nullptr) return nullptr;
    // Filled separately and copied to the static only once every lookup has succeeded, so a
    // failure part way leaves loaded false and the next call starts again from opening the
    // library.
    SdlLibrary table;
#define TALYX_SDL_FIND(name) \
    if (!find_function(library, sdl_library_file, "SDL_" #name, table.name, error)) return nullptr;
    TALYX_SDL_FUNCTIONS(TALYX_SDL_FIND)
#undef TALYX_SDL_FIND
    sdl = table;
    loaded = true;
    return &sdl;
}

}  // namespace talyx
#endif
