#include "text/sjis.h"

#include <iconv.h>

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace talyx {
namespace {

// Converts with iconv one complete input; returns false when any character failed.
bool iconv_all(const char* to, const char* from, std::string_view in, std::string& out) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    out.clear();
    std::vector<char> buf(in.size() * 4 + 16);
    char* src = const_cast<char*>(in.data());
    size_t src_left = in.size();
    char* dst = buf.data();
    size_t dst_left = buf.size();
    size_t r = iconv(cd, &src, &src_left, &dst, &dst_left);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1) || src_left != 0) return false;
    out.assign(buf.data(), buf.size() - dst_left);
    return true;
}

// Byte length of the UTF-8 sequence that starts with b (1 for stray bytes).
size_t utf8_length(unsigned char b) {
    if (b < 0x80) return 1;
    if ((b & 0xE0) == 0xC0) return 2;
    if ((b & 0xF0) == 0xE0) return 3;
    if ((b & 0xF8) == 0xF0) return 4;
    return 1;
}

// Characters of the user-defined area come out of CP932 as private-use code points: no glyph.
bool is_private_use(std::string_view utf8) {
    if (utf8.size() != 3) return false;
    auto b0 = static_cast<unsigned char>(utf8[0]), b1 = static_cast<unsigned char>(utf8[1]);
    return b0 == 0xEE || (b0 == 0xEF && b1 < 0xA4);  // U+E000-U+F8FF
}

struct GlyphTable {
    std::vector<std::string> glyph = std::vector<std::string>(65536);
    GlyphTable();
};

GlyphTable::GlyphTable() {
    for (int b = 0; b < 0x80; ++b) glyph[b] = std::string(1, static_cast<char>(b));
    for (int b = 0; b < 0x20; ++b) glyph[b] = " ";  // control bytes show as blanks
    glyph[0x7F] = " ";
    for (int b = 0xA1; b <= 0xDF; ++b) {  // half-width katakana
        std::string out;
        char in = static_cast<char>(b);
        glyph[b] = iconv_all("UTF-8", "CP932", std::string_view(&in, 1), out) ? out : glyph_placeholder;
    }
    glyph[0x5C] = "\\";            // yen sign position shows as backslash: paths use it
    glyph[0x80] = "\xE2\x96\x81";  // PC-98 single-byte graphic: lower one-eighth block
    glyph[0xA0] = " ";
    glyph[0xFD] = "\xE2\x96\x92";  // medium shade
    glyph[0xFE] = "\xE2\x96\x93";  // dark shade
    glyph[0xFF] = "\xE2\x96\x88";  // full block
    for (int b = 0x81; b <= 0x9F; ++b) glyph[b] = glyph_placeholder;
    for (int b = 0xE0; b <= 0xFC; ++b) glyph[b] = glyph_placeholder;
    for (int code = 0x100; code < 0x10000; ++code) glyph[code] = glyph_placeholder;

    iconv_t cd = iconv_open("UTF-8", "CP932");
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (!is_sjis_lead(static_cast<std::uint8_t>(lead))) continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            std::string& g = glyph[lead * 256 + trail];
            g = glyph_placeholder;
            if (trail == 0x7F || cd == reinterpret_cast<iconv_t>(-1)) continue;
            char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            char outbuf[16];
            char* src = in;
            size_t src_left = 2;
            char* dst = outbuf;
            size_t dst_left = sizeof outbuf;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            if (iconv(cd, &src, &src_left, &dst, &dst_left) != static_cast<size_t>(-1) && src_left == 0 &&
                !is_private_use(std::string_view(outbuf, sizeof outbuf - dst_left)))
                g.assign(outbuf, sizeof outbuf - dst_left);
        }
    }
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);

    // PC-98 rows 85h-86h: half-width characters stored as double-byte codes, and line pieces.
    for (int t = 0x40; t <= 0x9E; ++t) {  // 8540-859E: JIS row 9, ASCII 21h-7Eh
        int c = 0x21 + (t - 0x40) - (t > 0x7F ? 1 : 0);
        if (t != 0x7F && c <= 0x7E) glyph[0x8500 + t] = std::string(1, static_cast<char>(c));
    }
    for (int t = 0x9F; t <= 0xFC; ++t) {  // 859F-85FC: JIS row 10, half-width katakana A1h-DFh
        int c = 0xA1 + (t - 0x9F);
        if (c <= 0xDF) glyph[0x8500 + t] = glyph[c];
    }
    // 8640-865F: the line pieces, in the order of the full-width ones at 849F-84BE; the rest of the
    // 86h row has no glyph of its own except 86BAh.
    for (int t = 0x40; t <= 0x5F; ++t) glyph[0x8600 + t] = glyph[0x849F + (t - 0x40)];
    glyph[0x86BA] = "\xE2\x94\x98";  // completes "<" into a RETURN-key symbol
}

const GlyphTable& glyph_table() {
    static const GlyphTable table;
    return table;
}

}  // namespace

namespace {

struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

}  // namespace

const std::string& sj(std::string_view utf8) {
    // The conversions made so far. This static stays outside the text layer's state on purpose: a caller
    // may keep the reference sj() gives for the program's life (tables of texts do), so an entry is never
    // changed or dropped and no reset may clear the map. The mutex makes sj() safe on any thread (a line
    // builder on the reader's workers may take a text; an unordered map's entries stay where they are
    // when it grows).
    static std::mutex guard;
    static std::unordered_map<std::string, std::string, TextHash, std::equal_to<>> cache;
    const std::lock_guard lock(guard);
    auto it = cache.find(utf8);
    if (it != cache.end()) return it->second;
    int dropped = 0;
    std::string out;
    // Convert character by character so that one unmappable character becomes "?".
    for (size_t i = 0; i < utf8.size();) {
        size_t n = utf8_length(static_cast<unsigned char>(utf8[i]));
        if (i + n > utf8.size()) n = utf8.size() - i;
        std::string piece;
        std::string_view ch = utf8.substr(i, n);
        if (n == 1 && static_cast<unsigned char>(ch[0]) < 0x80) piece = std::string(ch);
        else piece = utf8_to_sjis(ch, dropped);
        out += piece.empty() ? std::string("?") : piece;
        i += n;
    }
    return cache.emplace(std::string(utf8), std::move(out)).first->second;
}

std::string utf8_to_sjis(std::string_view utf8, int& dropped) {
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        unsigned char b = static_cast<unsigned char>(utf8[i]);
        size_t n = utf8_length(b);
        if (i + n > utf8.size()) n = utf8.size() - i;
        if (b < 0x80) {
            out += static_cast<char>(b);
        } else {
            std::string piece;
            if (iconv_all("CP932", "UTF-8", utf8.substr(i, n), piece) && !piece.empty()) out += piece;
            else ++dropped;
        }
        i += n;
    }
    return out;
}

const std::string& sjis_glyph(std::uint16_t code) { return glyph_table().glyph[code]; }

std::string sjis_to_utf8(std::string_view sjis) {
    std::string out;
    for (size_t i = 0; i < sjis.size(); ++i) {
        auto b = static_cast<std::uint8_t>(sjis[i]);
        if (is_sjis_lead(b) && i + 1 < sjis.size()) {
            out += sjis_glyph(static_cast<std::uint16_t>(b * 256 + static_cast<std::uint8_t>(sjis[i + 1])));
            ++i;
        } else if (is_sjis_lead(b)) {
            out += glyph_placeholder;
        } else {
            out += sjis_glyph(b);
        }
    }
    return out;
}

char32_t first_code_point(std::string_view s) {
    if (s.empty()) return 0;
    auto b = static_cast<unsigned char>(s[0]);
    if (b < 0x80) return b;
    int n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
    if (n == 0 || s.size() < static_cast<std::size_t>(n)) return 0;
    char32_t cp = b & (0x3F >> (n - 1));
    for (int i = 1; i < n; ++i) cp = (cp << 6) | (static_cast<unsigned char>(s[static_cast<std::size_t>(i)]) & 0x3F);
    return cp;
}

}  // namespace talyx
