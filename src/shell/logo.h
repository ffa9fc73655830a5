#pragma once
// The logo of the main screen (CTRL+D on the main menu): a round face in the title window whose eyes look
// from side to side until a key is pressed.

namespace talyx {

// Draws the face unless logo_drawn is set (once per showing of the main menu), then moves its eyes
// until a key comes; every typed character is discarded and logo_drawn is set.
void show_logo(bool& logo_drawn);

}  // namespace talyx
