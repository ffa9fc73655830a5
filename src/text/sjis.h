#pragma once
// Shift-JIS is the program's text encoding everywhere inside the program and in its files.
// Source files are UTF-8: every literal the program shows or writes goes through sj(), the one
// conversion path from UTF-8 to Shift-JIS. The reverse direction (for the host terminal, snapshots
// and standard output) goes through one glyph table built once.
#include <cstdint>
#include <string>
#include <string_view>

namespace talyx {

// UTF-8 text (normally a literal) as Shift-JIS bytes. Characters without a Shift-JIS code become "?".
// Results are cached, so calling it on a literal in a loop is cheap.
const std::string& sj(std::string_view utf8);

// Converts UTF-8 text to Shift-JIS; characters without a code are left out and counted in dropped.
std::string utf8_to_sjis(std::string_view utf8, int& dropped);

// True for the lead bytes of double-width Shift-JIS characters: 81h-9Fh and E0h-FCh.
inline bool is_sjis_lead(std::uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// The UTF-8 glyph of one Shift-JIS character: code < 100h is a single byte, otherwise lead * 256 + trail.
// Never fails: unmapped codes give a placeholder glyph. The PC-98's own characters (the 85h-86h rows,
// the single bytes 80h, A0h, FDh-FFh) have entries of their own.
const std::string& sjis_glyph(std::uint16_t code);

// The code sjis_glyph takes for the bytes of one character: a single byte, or lead * 256 + trail.
inline std::uint16_t sjis_char_code(std::string_view bytes) {
    if (bytes.size() == 1) return static_cast<std::uint8_t>(bytes[0]);
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[0]) << 8 | static_cast<std::uint8_t>(bytes[1]));
}

// Bytes of the UTF-8 character that byte b starts (2-4), 0 when b starts none (ASCII, a continuation
// byte, or a byte no UTF-8 text holds).
inline std::size_t utf8_sequence_length(std::uint8_t b) {
    if (b >= 0xC2 && b <= 0xDF) return 2;
    if (b >= 0xE0 && b <= 0xEF) return 3;
    if (b >= 0xF0 && b <= 0xF4) return 4;
    return 0;
}

// The first code point of a UTF-8 text (0 when it is empty or broken).
char32_t first_code_point(std::string_view utf8);

// Shift-JIS text as UTF-8 through the glyph table (a lone lead byte at the end gives a placeholder).
std::string sjis_to_utf8(std::string_view sjis);

// The placeholder shown for codes with no glyph.
inline constexpr const char* glyph_placeholder = "\xE3\x80\x93";  // U+3013 GETA MARK

}  // namespace talyx
