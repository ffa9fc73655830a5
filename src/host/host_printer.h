#pragma once
// The printer sink every host offers as the machine's printer port: TALYX_PRINTER names a file (bytes
// appended; default PRINTER.OUT in the current directory) or, after a "|", a command line run by /bin/sh
// that receives the bytes on its input.
#include <string_view>

namespace talyx {

bool host_printer_ready();
void host_printer_send(std::string_view bytes);
void host_printer_close();  // ends the output to the sink (a spooler command then prints)

}  // namespace talyx
