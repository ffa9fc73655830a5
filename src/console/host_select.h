#pragma once
// Chooses the host the program runs on.
#include "console/platform.h"

namespace talyx {

// TALYX_DISPLAY=headless or terminal; without it the terminal when standard input and output are
// terminals, else headless. A terminal host that is not available falls back to headless.
const Host* select_host();

}  // namespace talyx
