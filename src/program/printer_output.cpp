#include "program/printer_output.h"

// Printer output: bytes to the printer, and Shift-JIS text converted to JIS with the configured
// switches between double-width (PCODE1) and single-byte (PCODE2) characters.
#include "machine/machine_services.h"
#include "program/program_state.h"
#include "text/sjis.h"

namespace talyx {

void send_to_printer(std::string_view bytes) {
    if (!bytes.empty()) printer_send(bytes);
}

void print_text(std::string_view text) {
    std::string out;
    bool double_width = false;  // the printer starts every call in single-byte mode
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint8_t s = static_cast<std::uint8_t>(text[i]);
        if (is_sjis_lead(s) && i + 1 < text.size()) {
            std::uint8_t t = static_cast<std::uint8_t>(text[++i]);
            int flag = 0;
            int second;
            if (t < 0x9F) {
                second = t - 0x1F - (t >= 0x80 ? 1 : 0);
            } else {
                second = t - 0x7E;
                flag = 1;
            }
            int first = 2 * (s >= 0xE0 ? s - 0x40 : s) - 0xE1 + flag;
            if (!double_width) out += program().site.pcode[1];
            double_width = true;
            out += static_cast<char>(first & 0xFF);
            out += static_cast<char>(second & 0xFF);
        } else {
            if (double_width) out += program().site.pcode[2];
            double_width = false;
            out += static_cast<char>(s);
        }
    }
    send_to_printer(out);
}

}  // namespace talyx
