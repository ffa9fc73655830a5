#include "machine/text_display.h"

// Shift-JIS characters <-> the code words of text cells.

namespace talyx {
namespace {

const std::string undecodable_cell = "\x81\xAC";  // the geta mark stands for a cell that is no character

// JIS (first, second), both 21h-7Eh, to the Shift-JIS pair.
std::string jis_to_sjis(int first, int second) {
    int lead = ((first + 1) >> 1) + (first <= 0x5E ? 0x70 : 0xB0);
    int trail = second + ((first & 1) ? (second >= 0x60 ? 0x20 : 0x1F) : 0x7E);
    return {static_cast<char>(lead), static_cast<char>(trail)};
}

bool is_jis_byte(int b) { return b >= 0x21 && b <= 0x7E; }

}  // namespace

std::uint16_t sjis_pair_to_cell(std::uint8_t lead, std::uint8_t trail) {
    if (lead >= 0xF0)  // user-defined leads are stored as they are
        return static_cast<std::uint16_t>(lead << 8 | static_cast<std::uint8_t>(trail - 0x20));
    // Byte arithmetic throughout, as the display adapter's conversion does.
    std::uint8_t first = lead <= 0x9F ? static_cast<std::uint8_t>(lead - 0x70) : static_cast<std::uint8_t>(lead - 0xB0);
    std::uint8_t second = trail;
    if (second >= 0x80) --second;
    first = static_cast<std::uint8_t>(first * 2);
    if (second >= 0x9E) second = static_cast<std::uint8_t>(second - 0x5E);
    else --first;
    second = static_cast<std::uint8_t>(second - 0x1F);
    return static_cast<std::uint16_t>(second << 8 | static_cast<std::uint8_t>(first - 0x20));
}

std::string cell_left_to_sjis(std::uint16_t code) {
    if (code < 0x100) return code == 0 ? std::string(" ") : std::string(1, static_cast<char>(code));
    int low = code & 0xFF, high = code >> 8;
    if (high >= 0xF0) return {static_cast<char>(high), static_cast<char>((low + 0x20) & 0xFF)};
    if (!is_jis_byte(low + 0x20) || !is_jis_byte(high)) return undecodable_cell;
    return jis_to_sjis(low + 0x20, high);
}

std::string cell_to_sjis(std::uint16_t code) {
    if (code < 0x100) return cell_left_to_sjis(code);
    int low = code & 0xFF, high = code >> 8;
    // A JIS reading (left cell with high byte 21h-7Eh, right cell with A1h-FEh) wins over the rare
    // user-defined leads F0h-FFh, whose cells can look the same.
    if (is_jis_byte(low + 0x20)) {
        if (is_jis_byte(high)) return jis_to_sjis(low + 0x20, high);
        if (is_jis_byte(high - 0x80)) return jis_to_sjis(low + 0x20, high - 0x80);
    }
    if (high >= 0xF0) return {static_cast<char>(high), static_cast<char>((low + 0x20) & 0xFF)};
    if (high >= 0x70 && high <= 0x7F) return {static_cast<char>(high + 0x80), static_cast<char>((low + 0x20) & 0xFF)};
    return undecodable_cell;
}

}  // namespace talyx
