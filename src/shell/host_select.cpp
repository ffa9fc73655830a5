// The choice between the headless host, the terminal and the window.
#include "shell/host_select.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "host/host_headless.h"
#include "machine/host_interface.h"
#include "terminal/host_terminal.h"
#include "window/host_window.h"

namespace talyx {
// Turns the TALYX_DISPLAY variable into one host pointer, each branch returning as soon as it has
// its answer. The text in refusal is written only on the two paths that return nullptr, so a
// caller tests the pointer before reading it.
const Host* select_host(std::string& refusal) {
    const char* display = std::getenv("TALYX_DISPLAY");
    std::string wanted = display != nullptr ? display : "";
    if (wanted == "headless") return headless_host();
    if (wanted == "window") {
        std::string reason;
        if (const Host* window = window_host(reason)) return window;
        refusal = "TALYX_DISPLAY=window: " + reason;
        return nullptr;
    }
    // With the variable unset, output sent to a file fails the isatty test and gives headless;
    // "terminal" asked for by name skips that test.
    if (wanted == "terminal" || (wanted.empty() && isatty(0) && isatty(1))) {
        if (const Host* terminal = terminal_host()) return terminal;
        return headless_host();
    }
    if (!wanted.empty()) {
        refusal = "TALYX_DISPLAY=" + wanted + " is none of headless, terminal and window";
        return nullptr;
    }
    return headless_host();
}

}  // namespace talyx
