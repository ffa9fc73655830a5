#pragma once
// Chooses the host the program runs on: the shell is the one part of the program that knows the hosts by
// name; everything else reaches the chosen one through host() (machine/host_interface.h).
#include <string>

#include "machine/host_interface.h"

namespace talyx {

// TALYX_DISPLAY=headless, terminal or window; without it (or empty) the terminal when standard input and
// output are terminals, else headless. A terminal host that is not available falls back to headless; a
// window that cannot open, and an unknown value, give nullptr with refusal, one line saying why.
const Host* select_host(std::string& refusal);

}  // namespace talyx
