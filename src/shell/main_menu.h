#pragma once

#include "program/banner.h"
#include "ui/list_block.h"
// The main screen: banner, title window, the line naming the current target, and the main menu.

namespace talyx {

// True when the current target names a readable definition file; loads target_title. Tells the user
// why not (messages 1, 2, 3, 23) otherwise.
bool check_target();
// Draws the main screen; interactive, it lets the user choose (choice 0: end the program).
void show_main_menu(int& choice, bool interactive);
// The 14 items of the main menu.
ListBlock main_menu_items();

}  // namespace talyx
