#pragma once
// Shared libraries opened while the program runs, for the parts that only some runs need (SDL2 for the
// window, libpng for PNG files): the program itself does not link them, so a start that does not use
// them does not load them.
#include <dlfcn.h>

#include <string>

namespace talyx {

// The library of that file name, as the dynamic loader finds it (LD_LIBRARY_PATH, the system's
// directories), opened once for the rest of the program; nullptr with error, one line ("libpng16.so.16
// cannot be loaded: <the loader's reason>"), when it cannot be.
void* open_shared_library(const char* file, std::string& error);

// Fills function with the library's function of that name; false with error ("<file> has no <name>").
template <class Function>
bool find_function(void* library, const char* file, const char* name, Function& function, std::string& error) {
    void* address = dlsym(library, name);
    if (address == nullptr) {
        error = std::string(file) + " has no " + name;
        return false;
    }
    function = reinterpret_cast<Function>(address);
    return true;
}

}  // namespace talyx
