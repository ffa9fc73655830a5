#pragma once
// The maintenance menu of the current target (main menu 3).

namespace talyx {

// Runs the menu until ESC; each line's job comes back to it.
void run_maintenance_menu();

}  // namespace talyx
