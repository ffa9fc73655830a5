#pragma once
// Printer output of Shift-JIS text: converted to JIS with the control strings of the site configuration.
#include <cstddef>
#include <string>
#include <string_view>

namespace talyx {

void send_to_printer(std::string_view bytes);
// Sends text converted: each run of double-width characters opens with PCODE1 and is closed by PCODE2
// before the next single-byte character or at the end of the text, so that every call leaves the
// printer in single-byte mode.
void print_text(std::string_view text);
// The same conversion appended to out, for a caller that sends runs of lines at once.
void append_printer_text(std::string& out, std::string_view text);
// The same at out with the switches given (pure: any thread may call it), giving the end; out has room for
// printer_text_room bytes.
char* put_printer_text(char* out, std::string_view text, std::string_view to_double, std::string_view to_single);
std::size_t printer_text_room(std::size_t bytes, std::string_view to_double, std::string_view to_single);
// The printer sink as the user names it: TALYX_PRINTER, else PRINTER.OUT (for message 7).
std::string printer_sink_name();

}  // namespace talyx
