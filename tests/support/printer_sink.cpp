/*
 * Redirects the printer to a private file for the lifetime of one object. The printer is closed
 * after the variable is set, before it is unset and before the file is read.
 */
#include "support/printer_sink.h"

#include <stdlib.h>

#include <stdexcept>

#include "machine/machine_services.h"
#include "support/host_files.h"

namespace talyx::test {

PrinterSink::PrinterSink() {
    const std::filesystem::path dir = make_temp_dir("talyx_printer");
    if (dir.empty()) throw std::runtime_error("no temporary directory");
    file = dir / "PRINTER.OUT";
    ::setenv("TALYX_PRINTER", file.c_str(), 1);
    printer_close();
}

PrinterSink::~PrinterSink() {
    printer_close();
    ::unsetenv("TALYX_PRINTER");
    // With an error code, a failed removal does not throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(file.parent_path(), ec);
}

std::string PrinterSink::printed() const {
    printer_close();
    return read_host_file(file);
}

}  // namespace talyx::test
