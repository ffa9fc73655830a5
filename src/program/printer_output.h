#pragma once
// Printer output of Shift-JIS text: converted to JIS with the control strings of the site configuration.
#include <string_view>

namespace talyx {

void send_to_printer(std::string_view bytes);
void print_text(std::string_view text);

}  // namespace talyx
