// Text written through the DOS console and the console driver's cursor positioning.
#include "console/platform.h"
#include "console/text_utils.h"

namespace talyx {

// The console call of the system stops at a "$"; the text here is written whole, so that a name
// such as TEMPFILE.$$$ is not cut short.
void console_write(std::string_view text) { dos_console_write(text); }

void console_locate(int col, int row) {
    console_write("\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H");
}

}  // namespace talyx
