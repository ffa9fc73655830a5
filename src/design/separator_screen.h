#pragma once
// The separator screen of the design change: the byte between the fields of a record in the new design.
#include <cstdint>
#include <string>

namespace talyx {

// A separator as the screen shows it: the character itself from code 32 up, else "#" and its decimal code
// (a tab is "#9").
std::string separator_text(std::uint8_t separator);

// Shows the current separator and reads one key: ESC keeps it, any other key becomes the new separator
// (shown with "作業中" for a second).
void choose_separator();

}  // namespace talyx
