#pragma once

namespace talyx {

// The whole program: start-up, main loop, end. Returns only through program_exit.
int program_main(int argc, char** argv);
// A failed heap allocation and an exception no routine handles end the program through fatal_error.
void install_fatal_handlers();
// What the main loop resets before it shows the menu again: the item tables, the line mode (LINE0,
// with the banner redrawn without its large title), the screen body, the input mode and the measured
// free space of the data drive.
void reset_between_jobs();

}  // namespace talyx
