// The printer sink: TALYX_PRINTER names a file (bytes appended; default PRINTER.OUT in the current
// directory) or, after a "|", a command line run by /bin/sh that receives the bytes on its input.
#include "host/host_printer.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/host_process.h"

namespace talyx {
namespace {

struct PrinterSink {
    bool open = false;
    bool broken = false;  // the file could not be opened or the command went away
    std::FILE* file = nullptr;
    ChildPipe pipe;
};

PrinterSink& sink() {
    static PrinterSink s;
    return s;
}

std::string printer_setting() {
    const char* value = std::getenv("TALYX_PRINTER");
    return value != nullptr && *value != 0 ? std::string(value) : std::string("PRINTER.OUT");
}

void open_sink() {
    PrinterSink& s = sink();
    if (s.open) return;
    s.open = true;
    s.broken = false;
    std::string setting = printer_setting();
    if (setting[0] == '|') {
        s.broken = !start_pipe({"/bin/sh", "-c", setting.substr(1)}, s.pipe);
    } else {
        s.file = std::fopen(setting.c_str(), "ab");
        s.broken = s.file == nullptr;
    }
}

}  // namespace

bool host_printer_ready() {
    open_sink();
    return !sink().broken;
}

void host_printer_send(std::string_view bytes) {
    open_sink();
    PrinterSink& s = sink();
    if (s.broken || bytes.empty()) return;
    if (s.file != nullptr) {
        if (std::fwrite(bytes.data(), 1, bytes.size(), s.file) != bytes.size() || std::fflush(s.file) != 0)
            s.broken = true;
    } else if (!write_pipe(s.pipe, std::string(bytes))) {
        s.broken = true;
    }
}

void host_printer_close() {
    PrinterSink& s = sink();
    if (!s.open) return;
    if (s.file != nullptr) std::fclose(s.file);
    if (s.pipe.pid > 0) finish_pipe(s.pipe);
    s = PrinterSink{};
}

}  // namespace talyx
