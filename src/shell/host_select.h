#pragma once
// Chooses the host the program runs on: the shell is the one part of the program that knows the hosts by
// name; everything else reaches the chosen one through host() (machine/host_interface.h).
#include "machine/host_interface.h"

namespace talyx {

// TALYX_DISPLAY=headless or terminal; without it the terminal when standard input and output are
// terminals, else headless. A terminal host that is not available falls back to headless.
const Host* select_host();

}  // namespace talyx
