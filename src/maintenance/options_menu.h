#pragma once
// Main-menu item O: the options menu with its repair and conversion jobs for data files made or edited
// outside the program, and the notes on exchanging data with other software.

namespace talyx {

void run_options();

}  // namespace talyx
