// The current host and its selection.
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "console/host_headless.h"
#include "console/host_select.h"
#include "console/host_terminal.h"

namespace talyx {
namespace {

const Host* current_host = nullptr;

}  // namespace

void set_host(const Host* h) { current_host = h; }

const Host& host() {
    // The headless host is the default until set_host is called; once chosen here it stays until
    // another set_host.
    if (current_host == nullptr) current_host = headless_host();
    return *current_host;
}

const Host* select_host() {
    const char* display = std::getenv("TALYX_DISPLAY");
    std::string wanted = display != nullptr ? display : "";
    if (wanted == "headless") return headless_host();
    // With the variable unset or empty, both descriptors must be terminals; any other word, say
    // "auto", goes straight to the last return.
    if (wanted == "terminal" || (wanted.empty() && isatty(0) && isatty(1))) {
        if (const Host* terminal = terminal_host()) return terminal;
    }
    return headless_host();
}

}  // namespace talyx
