#pragma once
// The menu of the entry screen's line mode: 20 or 25 lines per screen.
namespace talyx {

// Sets the definition's lines per screen to 20 (A) or 25 (B); ESC leaves it. Restores the screen under it.
void choose_lines_per_screen();

}  // namespace talyx
