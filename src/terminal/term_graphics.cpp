/*
 * Decides how a terminal is to show pictures and encodes rectangles of an RGB image as the escape
 * sequences for it. The TERM name decides whether the terminal is asked at all, and a setting or
 * the probe's answers then pick the method. For kitty the pixels are packed, deflated where zlib
 * is built in, turned into base64 and cut into chunks. For sixel they are scaled to the terminal's
 * cell size, reduced to palette numbers and written in bands of six rows. The functions keep no
 * state and return strings for the caller to send.
 */
#include "terminal/term_graphics.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#ifdef TALYX_WITH_ZLIB
#include <zlib.h>
#endif

namespace talyx {

bool graphics_may_be_asked(std::string_view term) {
    // Compared as prefixes, so "screen-256color" is refused like "screen".
    for (std::string_view no : {"linux", "screen", "tmux"})
        if (term.substr(0, no.size()) == no) return false;
    return true;
}

TermGraphics choose_graphics(std::string_view setting, const ProbeAnswers& a) {
    if (setting == "kitty") return TermGraphics::kitty;
    if (setting == "sixel") return TermGraphics::sixel;
    if (setting == "cells") return TermGraphics::cells;
    if (setting == "off") return TermGraphics::off;
    if (a.kitty) return TermGraphics::kitty;
    // Sixel pictures are sized in pixels, so without a known cell size they could not be fitted to
    // the cells; kitty is given columns and rows instead.
    if (a.sixel && a.cell_w > 0 && a.cell_h > 0) return TermGraphics::sixel;
    return TermGraphics::cells;
}

std::string base64(std::string_view bytes) {
    static constexpr char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t v = 0;
        for (std::size_t k = 0; k < 3; ++k) v = v << 8 | (k < n ? static_cast<std::uint8_t>(bytes[i + k]) : 0u);
        // A short last group is padded: the single byte 4Dh gives v = 4D0000h, digits 19 and 16,
        // hence "TQ==".
        for (std::size_t k = 0; k < 4; ++k) out += k <= n ? digits[v >> (18 - 6 * k) & 63] : '=';
    }
    return out;
}

namespace {

// Packs the rows without gaps. The rectangle must lie inside the image, as nothing is clipped
// here.
std::string rect_bytes(const RgbImage& image, const ImageRect& r) {
    std::string raw;
    raw.reserve(static_cast<std::size_t>(r.w * r.h * 3));
    for (int y = r.y; y < r.y + r.h; ++y) {
        const auto* row = image.rgb.data() + static_cast<std::size_t>((y * image.width + r.x) * 3);
        raw.append(reinterpret_cast<const char*>(row), static_cast<std::size_t>(r.w * 3));
    }
    return raw;
}

}  // namespace

bool kitty_can_compress() {
#ifdef TALYX_WITH_ZLIB
    return true;
#else
    return false;
#endif
}

std::string kitty_image(const RgbImage& image, const ImageRect& r, int id, int cols, int rows, bool compressed) {
    std::string raw = rect_bytes(image, r);
#ifdef TALYX_WITH_ZLIB
    if (compressed) {
        uLongf size = compressBound(static_cast<uLong>(raw.size()));
        std::string deflated(size, '\0');
        if (compress2(reinterpret_cast<Bytef*>(deflated.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
                      static_cast<uLong>(raw.size()), 1) == Z_OK) {
            deflated.resize(size);
            raw.swap(deflated);
        } else {
            // The raw bytes are still in place, and clearing the flag keeps "o=z" out of the
            // command so that they are not taken for deflated data.
            compressed = false;
        }
    }
#else
    compressed = false;
#endif
    const std::string data = base64(raw);
    constexpr std::size_t chunk = 4096;  // the longest payload of one command
    std::string out;
    // 10000 characters go out as 4096, 4096 and 1808, with m=1, 1 and 0. The chunk is a multiple
    // of 4, so no base64 group is split. Empty data still gets one command.
    for (std::size_t at = 0; at < data.size() || at == 0; at += chunk) {
        const bool more = at + chunk < data.size();
        out += "\x1B_G";
        // Only the first chunk carries the picture's keys. C=1 leaves the cursor where it is, z=-1
        // puts the picture under the text, and q=2 keeps replies out of the keyboard input.
        if (at == 0)
            out += "a=T,f=24,s=" + std::to_string(r.w) + ",v=" + std::to_string(r.h) + ",i=" + std::to_string(id) +
                   ",c=" + std::to_string(cols) + ",r=" + std::to_string(rows) + ",C=1,z=-1,q=2," +
                   (compressed ? "o=z," : "");
        out += more ? "m=1;" : "m=0;";
        out.append(data, at, chunk);
        out += "\x1B\\";
        if (data.empty()) break;
    }
    return out;
}

std::string kitty_delete(int id) { return "\x1B_Ga=d,d=I,i=" + std::to_string(id) + ",q=2\x1B\\"; }

// The source is counted in cells 8 pixels wide and cell_h high: 16 by 32 pixels with cell_h 16 and
// output cells of 10 by 20 become 20 by 40. Less than one whole cell, or an output size of zero,
// gives an empty string.
std::string sixel_image(const RgbImage& image, const ImageRect& r, int cell_h, int cell_w_out, int cell_h_out) {
    const int cols = r.w / 8, rows = cell_h > 0 ? r.h / cell_h : 0;
    const int w = cols * cell_w_out, h = rows * cell_h_out;
    if (w <= 0 || h <= 0) return {};
    // The pixels scaled (nearest), as palette numbers of the colours they use.
    std::vector<std::uint32_t> palette;
    std::vector<std::uint8_t> index(static_cast<std::size_t>(w * h));
    for (int y = 0; y < h; ++y) {
        // Rounding down keeps the source row inside the rectangle: with r.h 32 and h 40, y = 39
        // reads row 31.
        const int sy = r.y + y * r.h / h;
        for (int x = 0; x < w; ++x) {
            const int sx = r.x + x * r.w / w;
            const auto* p = image.rgb.data() + static_cast<std::size_t>((sy * image.width + sx) * 3);
            const std::uint32_t rgb = std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
            auto at = std::find(palette.begin(), palette.end(), rgb);
            if (at == palette.end()) {
                // Palette numbers must fit one byte, so further colours fall back to entry 0.
                if (palette.size() == 256) at = palette.begin();  // no picture of ours has as many colours
                else at = palette.insert(palette.end(), rgb);
            }
            index[static_cast<std::size_t>(y * w + x)] = static_cast<std::uint8_t>(at - palette.begin());
        }
    }
    std::string out = "\x1BP0;1;0q\"1;1;" + std::to_string(w) + ";" + std::to_string(h);
    for (std::size_t c = 0; c < palette.size(); ++c) {
        // Sixel colour parts run from 0 to 100, so 128 becomes 50.
        const auto percent = [&](int shift) { return std::to_string(((palette[c] >> shift) & 0xFF) * 100 / 255); };
        out += "#" + std::to_string(c) + ";2;" + percent(16) + ";" + percent(8) + ";" + percent(0);
    }
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(w));
    for (int band = 0; band < h; band += 6) {
        bool first = true;
        // Each colour used in the band is drawn in its own pass; '$' goes back to the band's left
        // edge, and pixels of other colours are left as zero bits.
        for (std::size_t c = 0; c < palette.size(); ++c) {
            bool used = false;
            for (int x = 0; x < w; ++x) {
                std::uint8_t b = 0;
                // The top row is bit 0. The last band may be shorter: height 40 leaves it 4 rows.
                for (int k = 0; k < 6 && band + k < h; ++k)
                    if (index[static_cast<std::size_t>((band + k) * w + x)] == c)
                        b |= static_cast<std::uint8_t>(1 << k);
                bits[static_cast<std::size_t>(x)] = b;
                used = used || b != 0;
            }
            if (!used) continue;
            if (!first) out += '$';
            first = false;
            out += "#" + std::to_string(c);
            for (int x = 0; x < w;) {  // runs of the same sixel as "!count" and the sixel
                int run = 1;
                while (x + run < w && bits[static_cast<std::size_t>(x + run)] == bits[static_cast<std::size_t>(x)])
                    ++run;
                const char sixel = static_cast<char>(63 + bits[static_cast<std::size_t>(x)]);
                // From four on the count is shorter than the repeated characters.
                if (run >= 4) out += "!" + std::to_string(run) + sixel;
                else out.append(static_cast<std::size_t>(run), sixel);
                x += run;
            }
        }
        if (band + 6 < h) out += '-';
    }
    out += "\x1B\\";
    return out;
}

}  // namespace talyx
