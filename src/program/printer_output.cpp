#include "program/printer_output.h"

// Printer output: bytes to the printer, and Shift-JIS text converted to JIS with the configured
// switches between double-width (PCODE1) and single-byte (PCODE2) characters.
#include <cstdint>
#include <cstring>

#include "machine/machine_services.h"
#include "machine/program_services.h"
#include "program/program_state.h"
#include "text/sjis.h"

namespace talyx {

void send_to_printer(std::string_view bytes) {
    if (!bytes.empty()) printer_send(bytes);
}

void print_text(std::string_view text) {
    std::string out;
    append_printer_text(out, text);
    send_to_printer(out);
}

std::string printer_sink_name() {
    const std::string name = dos_getenv("TALYX_PRINTER");
    return name.empty() ? std::string("PRINTER.OUT") : name;
}

void append_printer_text(std::string& out, std::string_view text) {
    const std::string& to_double = program().site.pcode[1];
    const std::string& to_single = program().site.pcode[2];
    const std::size_t at = out.size();
    out.resize(at + printer_text_room(text.size(), to_double, to_single));
    char* const end = put_printer_text(out.data() + at, text, to_double, to_single);
    out.resize(static_cast<std::size_t>(end - out.data()));
}

std::size_t printer_text_room(std::size_t bytes, std::string_view to_double, std::string_view to_single) {
    // Each run of double-width characters takes two bytes at least and adds both switches.
    return bytes + (bytes / 2 + 1) * (to_double.size() + to_single.size());
}

char* put_printer_text(char* out, std::string_view text, std::string_view to_double, std::string_view to_single) {
    auto put = [&out](std::string_view bytes) {
        if (!bytes.empty()) std::memcpy(out, bytes.data(), bytes.size());
        out += bytes.size();
    };
    bool double_width = false;  // every call starts and ends in single-byte mode
    // The leading bytes below 80h (a whole line of ASCII, as a rule) go as they are, eight at a time.
    std::size_t i = 0;
    while (i + 8 <= text.size()) {
        std::uint64_t word = 0;
        std::memcpy(&word, text.data() + i, 8);
        if ((word & 0x8080808080808080ull) != 0) break;
        i += 8;
    }
    while (i < text.size() && static_cast<std::uint8_t>(text[i]) < 0x80) ++i;
    put(text.substr(0, i));
    while (i < text.size()) {
        std::size_t j = i;  // a run of single-byte characters (a lead byte without its second byte is one)
        while (j < text.size() && !(is_sjis_lead(static_cast<std::uint8_t>(text[j])) && j + 1 < text.size())) ++j;
        if (j > i) {
            if (double_width) put(to_single);
            double_width = false;
            put(text.substr(i, j - i));
            i = j;
            continue;
        }
        const auto s = static_cast<std::uint8_t>(text[i]);
        const auto t = static_cast<std::uint8_t>(text[i + 1]);
        i += 2;
        int flag = 0;
        int second;
        if (t < 0x9F) {
            second = t - 0x1F - (t >= 0x80 ? 1 : 0);
        } else {
            second = t - 0x7E;
            flag = 1;
        }
        const int first = 2 * (s >= 0xE0 ? s - 0x40 : s) - 0xE1 + flag;
        if (!double_width) put(to_double);
        double_width = true;
        *out++ = static_cast<char>(first & 0xFF);
        *out++ = static_cast<char>(second & 0xFF);
    }
    if (double_width) put(to_single);
    return out;
}

}  // namespace talyx
