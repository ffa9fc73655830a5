// Shared libraries opened while the program runs.
#include "host/shared_library.h"

namespace talyx {

void* open_shared_library(const char* file, std::string& error) {
    void* library = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        std::string reason = dlerror();  // "<file>: cannot open shared object file: ..."
        const std::string own = std::string(file) + ": ";
        if (reason.compare(0, own.size(), own) == 0) reason.erase(0, own.size());
        error = std::string(file) + " cannot be loaded: " + reason;
    }
    return library;
}

}  // namespace talyx
