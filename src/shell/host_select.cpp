// The choice between the headless host and the terminal.
#include "shell/host_select.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "host/host_headless.h"
#include "machine/host_interface.h"
#include "terminal/host_terminal.h"

namespace talyx {
const Host* select_host() {
    const char* display = std::getenv("TALYX_DISPLAY");
    std::string wanted = display != nullptr ? display : "";
    if (wanted == "headless") return headless_host();
    if (wanted == "terminal" || (wanted.empty() && isatty(0) && isatty(1))) {
        if (const Host* terminal = terminal_host()) return terminal;
    }
    return headless_host();
}

}  // namespace talyx
