#pragma once

#include "machine/host_interface.h"
// Chooses the host the program runs on.

namespace talyx {

// TALYX_DISPLAY=headless or terminal; without it the terminal when standard input and output are
// terminals, else headless. A terminal host that is not available falls back to headless.
const Host* select_host();

}  // namespace talyx
