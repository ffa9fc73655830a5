#pragma once
// The DOS console and its driver: text written at the cursor with escape strings interpreted.
#include <cstdint>
#include <string_view>

namespace talyx {

// Writes text through the DOS console: escape strings are interpreted by the console driver
// ("\e[>3h" 20 rows, "\e[>3l" 25 rows, "\e[>1h" hide and "\e[>1l" show the function-key line,
// "\e[3<d>m" text colour, "\e[<row>;<col>H" cursor position, "\e[2J" clear); other bytes are written
// at the cursor with the current attribute and the cursor advances (CR, LF, BS handled).
// A trailing "$" terminator is not expected here: callers pass the text alone.
// The console call of the system stops at a "$"; the text here is written whole, so that a name such as
// TEMPFILE.$$$ is not cut short.
void console_write(std::string_view text);
// The console driver's cursor positioning escape for (col, row), written through console_write.
void console_locate(int col, int row);
void locate_cursor(int col, int row);  // text cursor position
void set_cursor(int type);             // 0 hidden, 1 normal, 2, 3, 4 overwrite
int cursor_type();
int cursor_col();
int cursor_row();
void set_text_attr(std::uint8_t attr);  // colour bits 5-7, reverse bit 2, underline bit 3
void text_clear_screen();               // all 25 rows blank with the current attribute

}  // namespace talyx
