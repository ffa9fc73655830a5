/*
 * Turns Shift-JIS into UTF-8 and cuts, counts and narrows UTF-8 text. utf8_size_of and put_utf8
 * walk a value in the same way, bytes below 80h as they are and the rest through glyph_at, so the
 * size counted is the size written. append_utf8 and to_utf8 rest on put_utf8. The functions on
 * UTF-8 text step from character to character by utf8_length_at.
 */
#include "statexport/utf8_text.h"

#include <cstdint>
#include <cstring>

#include "text/sjis.h"

namespace talyx {
namespace {

constexpr std::uint16_t geta_mark = 0x81AC;  // "〓" itself

// The glyph of the character at sjis[i] and its byte count.
const std::string& glyph_at(std::string_view sjis, std::size_t i, std::size_t& n, bool& unmapped) {
    const auto b = static_cast<std::uint8_t>(sjis[i]);
    std::uint16_t code = b;
    n = 1;
    // A lead byte at the very end has no second byte: n stays 1, and the character is counted as
    // unmapped and shown as the geta mark.
    if (is_sjis_lead(b)) {
        if (i + 1 < sjis.size()) {
            code = static_cast<std::uint16_t>(b << 8 | static_cast<std::uint8_t>(sjis[i + 1]));
            n = 2;
        }
    }
    const std::string& g = sjis_glyph(code);
    // The value's own 81ACh has the same three bytes as the placeholder, so the code must be
    // compared as well as the glyph.
    unmapped = (n == 1 && is_sjis_lead(b)) ||
               (code != geta_mark && g.size() == 3 && std::memcmp(g.data(), glyph_placeholder, 3) == 0);
    return n == 1 && is_sjis_lead(b) ? sjis_glyph(geta_mark) : g;
}

std::size_t utf8_length_at(std::uint8_t b) {
    if (b < 0x80) return 1;
    const std::size_t n = utf8_sequence_length(b);
    // At least 1, so that the loops below move on and end even at a byte that starts no character.
    return n == 0 ? 1 : n;
}

}  // namespace

// Adds to unmapped without clearing it, so the caller sets it to 0 first.
std::size_t utf8_size_of(std::string_view sjis, int& unmapped) {
    std::size_t size = 0;
    for (std::size_t i = 0; i < sjis.size();) {
        if (static_cast<std::uint8_t>(sjis[i]) < 0x80) {
            ++size;
            ++i;
            continue;
        }
        std::size_t n = 0;
        bool none = false;
        size += glyph_at(sjis, i, n, none).size();
        unmapped += none ? 1 : 0;
        i += n;
    }
    return size;
}

void append_utf8(std::string& out, std::string_view sjis) {
    const std::size_t at = out.size();
    // Three bytes per byte is needed in full by half-width katakana, one byte here and three in
    // UTF-8. The second resize drops what was not used.
    out.resize(at + 3 * sjis.size());
    out.resize(static_cast<std::size_t>(put_utf8(out.data() + at, sjis) - out.data()));
}

char* put_utf8(char* out, std::string_view sjis) {
    for (std::size_t i = 0; i < sjis.size();) {
        if (static_cast<std::uint8_t>(sjis[i]) < 0x80) {
            *out++ = sjis[i++];
            continue;
        }
        std::size_t n = 0;
        bool none = false;
        const std::string& glyph = glyph_at(sjis, i, n, none);
        std::memcpy(out, glyph.data(), glyph.size());
        out += glyph.size();
        i += n;
    }
    return out;
}

std::string to_utf8(std::string_view sjis) {
    std::string out;
    append_utf8(out, sjis);
    return out;
}

std::string cut_utf8_bytes(std::string_view utf8, std::size_t max_bytes) {
    std::size_t end = 0;
    while (end < utf8.size()) {
        const std::size_t n = utf8_length_at(static_cast<std::uint8_t>(utf8[end]));
        // With max_bytes 4, two characters of three bytes each are cut to the first, 3 bytes.
        if (end + n > max_bytes) break;
        end += n;
    }
    return std::string(utf8.substr(0, end));
}

std::string cut_utf8_chars(std::string_view utf8, std::size_t max_chars) {
    std::size_t end = 0;
    for (std::size_t chars = 0; end < utf8.size() && chars < max_chars; ++chars)
        end += utf8_length_at(static_cast<std::uint8_t>(utf8[end]));
    return std::string(utf8.substr(0, std::min(end, utf8.size())));
}

std::size_t utf8_chars(std::string_view utf8) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < utf8.size(); ++chars) i += utf8_length_at(static_cast<std::uint8_t>(utf8[i]));
    return chars;
}

std::string half_width_ascii(std::string_view utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        // A character broken off at the end is copied as far as it goes, and n is 3 only when
        // three bytes are there to decode.
        const std::size_t n = std::min(utf8_length_at(static_cast<std::uint8_t>(utf8[i])), utf8.size() - i);
        const char32_t c = n == 3 ? first_code_point(utf8.substr(i, 3)) : 0;
        // Full-width "A", U+FF21, gives 20h + 21h = 41h.
        if (c >= 0xFF01 && c <= 0xFF5E) out += static_cast<char>(c - 0xFF01 + 0x21);
        else if (c == 0x3000) out += ' ';
        else out += utf8.substr(i, n);
        i += n;
    }
    const std::size_t first = out.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

}  // namespace talyx
