#pragma once
// The title screen of the design menus (new design and design change).
namespace talyx {

// Edits the title (the target title, at most 38 bytes); RETURN keeps the edited text, ESC the old one.
void edit_title();

}  // namespace talyx
