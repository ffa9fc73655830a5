#pragma once

#include "machine/host_interface.h"
#include "terminal/term_graphics.h"
// The terminal host: the PC-98 screen and keyboard on the Linux terminal the program runs in.

namespace talyx {

// The terminal host, or nullptr when standard input is not a terminal it can run on.
const Host* terminal_host();

// The descriptors the terminal host reads keys from and writes the screen to (standard input and
// output unless a test points them at a pseudo-terminal). Call before the host takes the terminal.
void terminal_host_use_fds(int in_fd, int out_fd);

// True when the writer uses the narrow-safe glyphs (the terminal draws ambiguous-width glyphs two
// columns wide, or TALYX_AMBIGUOUS_WIDTH=2).
bool terminal_host_narrow_safe();

// How the terminal shows the graphics plane, as the probe (or TALYX_GRAPHICS) decided.
TermGraphics terminal_host_graphics();

}  // namespace talyx
