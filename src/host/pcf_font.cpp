// The PCF reader. A file is a table of contents and tables; each table begins with its format word, which
// gives its byte order and, for the bitmaps, the bit order, the padding of the rows and the scan unit.
#include "host/pcf_font.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#ifdef TALYX_WITH_ZLIB
#include <zlib.h>
#endif

namespace talyx {
namespace {

constexpr std::uint32_t table_accelerators = 1u << 1;
constexpr std::uint32_t table_metrics = 1u << 2;
constexpr std::uint32_t table_bitmaps = 1u << 3;
constexpr std::uint32_t table_encodings = 1u << 5;
constexpr std::uint32_t table_bdf_accelerators = 1u << 8;

constexpr std::uint32_t format_msb_byte = 1u << 2;
constexpr std::uint32_t format_msb_bit = 1u << 3;
constexpr std::uint32_t format_compressed_metrics = 0x100;
// The low byte of a format word holds the byte order, bit order, padding and scan unit; what is
// left above it tells the kind of layout.
constexpr std::uint32_t format_kind_mask = 0xFFFFFF00u;

// Bounds that no font for text cells passes: a damaged file cannot make us allocate without end.
constexpr std::size_t max_file_bytes = 64u << 20;
constexpr int max_glyphs = 1 << 17;
constexpr int max_glyph_side = 64;

// A cursor over one span of bytes. A read past the end sets failed, which then stays set and makes
// every later read return 0, so callers can do a group of reads and test failed once, before they
// trust the values.
struct Reader {
    std::string_view bytes;
    std::size_t at = 0;
    bool msb = false;
    bool failed = false;

    // at is compared first so that the subtraction cannot wrap below zero.
    bool has(std::size_t n) const { return !failed && at <= bytes.size() && bytes.size() - at >= n; }
    std::uint32_t u32() {
        if (!has(4)) return fail();
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
        at += 4;
        return msb ? std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3]
                   : std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
    }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    std::uint16_t u16() {
        if (!has(2)) return static_cast<std::uint16_t>(fail());
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
        at += 2;
        return static_cast<std::uint16_t>(msb ? p[0] << 8 | p[1] : p[1] << 8 | p[0]);
    }
    std::int16_t i16() { return static_cast<std::int16_t>(u16()); }
    std::uint8_t u8() {
        if (!has(1)) return static_cast<std::uint8_t>(fail());
        return static_cast<std::uint8_t>(bytes[at++]);
    }
    std::uint32_t fail() {
        failed = true;
        return 0;
    }
};

struct Table {
    std::uint32_t type = 0, format = 0, size = 0, offset = 0;
};

// A table's reader, placed after its format word (which must repeat the table of contents' format).
bool open_table(std::string_view file, const Table& t, Reader& r) {
    // Written as a subtraction because offset + size could wrap in 32 bits. A table shorter than 4
    // bytes cannot hold its format word.
    if (t.offset > file.size() || file.size() - t.offset < t.size || t.size < 4) return false;
    // The reader sees this table alone, so a read cannot run on into the next one. It starts with
    // msb false, which the format word needs; the table's own order is set only afterwards.
    r = Reader{file.substr(t.offset, t.size)};
    const std::uint32_t format = r.u32();  // the format word itself is always least significant byte first
    if (format != t.format) return false;
    r.msb = (format & format_msb_byte) != 0;
    return true;
}

bool fail_with(std::string& error, const char* what) {
    error = what;
    return false;
}

// Sets the number of glyphs, which read_bitmaps and read_encodings check against, so it has to run
// before them.
bool read_metrics(std::string_view file, const Table& t, std::vector<PcfGlyph>& glyphs) {
    Reader r;
    if (!open_table(file, t, r)) return false;
    const bool compressed = (t.format & format_kind_mask) == format_compressed_metrics;
    if (!compressed && (t.format & format_kind_mask) != 0) return false;
    const int count = compressed ? r.u16() : r.i32();
    // Checked before the resize, so a damaged count cannot ask for a huge allocation.
    if (r.failed || count <= 0 || count > max_glyphs) return false;
    glyphs.resize(static_cast<std::size_t>(count));
    for (PcfGlyph& g : glyphs) {
        if (compressed) {
            // Compressed metrics are single bytes with a bias of 80h: 85h is 5 and 7Eh is -2.
            g.left = r.u8() - 0x80;
            g.right = r.u8() - 0x80;
            r.u8();  // the advance: every glyph of a cell font advances by its cell
            g.ascent = r.u8() - 0x80;
            g.descent = r.u8() - 0x80;
        } else {
            g.left = r.i16();
            g.right = r.i16();
            r.i16();
            g.ascent = r.i16();
            g.descent = r.i16();
            r.u16();  // attributes
        }
        // Later code turns these sizes into unsigned byte counts, where a negative one would
        // become enormous. Zero is allowed and gives a glyph without pixels.
        if (g.width() < 0 || g.width() > max_glyph_side || g.height() < 0 || g.height() > max_glyph_side) return false;
    }
    return !r.failed;
}

// The bitmaps, turned into rows of whole bytes with the leftmost pixel in bit 7.
bool read_bitmaps(std::string_view file, const Table& t, std::vector<PcfGlyph>& glyphs,
                  std::vector<std::uint8_t>& bits) {
    Reader r;
    if (!open_table(file, t, r) || (t.format & format_kind_mask) != 0) return false;
    const int count = r.i32();
    // One offset per glyph is expected; the equality also bounds the allocation below by
    // max_glyphs.
    if (r.failed || count != static_cast<int>(glyphs.size())) return false;
    std::vector<std::uint32_t> offsets(static_cast<std::size_t>(count));
    for (std::uint32_t& o : offsets) o = r.u32();
    // The table states the size of its data for each of the four row paddings; the low two format
    // bits pick the one that applies.
    std::uint32_t sizes[4];
    for (std::uint32_t& s : sizes) s = r.u32();
    const int pad = 1 << (t.format & 3);
    const int unit = 1 << (t.format >> 4 & 3);
    const std::uint32_t data_size = sizes[t.format & 3];
    if (r.failed || !r.has(data_size) || pad > 8 || unit > 4) return false;
    std::vector<std::uint8_t> data(r.bytes.begin() + static_cast<std::ptrdiff_t>(r.at),
                                   r.bytes.begin() + static_cast<std::ptrdiff_t>(r.at + data_size));
    const bool msb_byte = (t.format & format_msb_byte) != 0, msb_bit = (t.format & format_msb_bit) != 0;
    // When byte order and bit order differ, the bytes inside each scan unit stand in the opposite
    // order to the pixels. Reversing every unit puts them left to right; with a unit of 2, bytes 0
    // and 1 change places. Single-byte units need nothing.
    if (msb_byte != msb_bit && unit > 1)
        for (std::size_t i = 0; i + static_cast<std::size_t>(unit) <= data.size(); i += static_cast<std::size_t>(unit))
            std::reverse(data.begin() + static_cast<std::ptrdiff_t>(i),
                         data.begin() + static_cast<std::ptrdiff_t>(i + static_cast<std::size_t>(unit)));
    // Mirrors each byte by swapping nibbles, then pairs, then neighbouring bits: 01h becomes 10h,
    // 40h and at last 80h, so the leftmost pixel ends in bit 7.
    if (!msb_bit)
        for (std::uint8_t& b : data) {
            b = static_cast<std::uint8_t>((b & 0xF0) >> 4 | (b & 0x0F) << 4);
            b = static_cast<std::uint8_t>((b & 0xCC) >> 2 | (b & 0x33) << 2);
            b = static_cast<std::uint8_t>((b & 0xAA) >> 1 | (b & 0x55) << 1);
        }
    bits.clear();
    for (std::size_t n = 0; n < glyphs.size(); ++n) {
        PcfGlyph& g = glyphs[n];
        // Rows in the file are padded to a multiple of pad bytes. A width of 10 with pad 4 takes
        // (10 + 31) / 32 * 4 = 4 bytes, of which the copy below keeps the first row_bytes() = 2.
        const std::size_t file_row = static_cast<std::size_t>((g.width() + 8 * pad - 1) / (8 * pad) * pad);
        const std::size_t need = file_row * static_cast<std::size_t>(g.height());
        // The offset is tested first so that the subtraction cannot wrap. This check is what lets
        // the copy below, and later pcf_pixel, read without checks of their own.
        if (offsets[n] > data.size() || data.size() - offsets[n] < need) return false;
        g.offset = static_cast<std::uint32_t>(bits.size());
        for (int y = 0; y < g.height(); ++y) {
            const auto* row = data.data() + offsets[n] + static_cast<std::size_t>(y) * file_row;
            bits.insert(bits.end(), row, row + g.row_bytes());
        }
    }
    return true;
}

bool read_encodings(std::string_view file, const Table& t, PcfFont& font) {
    Reader r;
    if (!open_table(file, t, r) || (t.format & format_kind_mask) != 0) return false;
    font.min_byte2 = r.i16();
    font.max_byte2 = r.i16();
    font.min_byte1 = r.i16();
    font.max_byte1 = r.i16();
    r.i16();  // the default character
    // With both bytes held to 0-255 the index has at most 65536 entries, and neither the sizes
    // below nor the lookup in pcf_glyph can go negative.
    if (r.failed || font.min_byte2 < 0 || font.max_byte2 > 255 || font.min_byte2 > font.max_byte2 ||
        font.min_byte1 < 0 || font.max_byte1 > 255 || font.min_byte1 > font.max_byte1)
        return false;
    const std::size_t n =
        static_cast<std::size_t>((font.max_byte2 - font.min_byte2 + 1) * (font.max_byte1 - font.min_byte1 + 1));
    font.index.resize(n);
    // The entries run through all values of byte2 for one byte1, then go on to the next byte1;
    // pcf_glyph computes its position in the same order.
    for (std::uint16_t& i : font.index) {
        i = r.u16();
        // pcf_glyph uses the number as an index into glyphs without a further check, so one out of
        // range must not stay here.
        if (i != 0xFFFF && i >= font.glyphs.size()) i = 0xFFFF;  // a glyph the file does not hold: none
    }
    return !r.failed;
}

// The font's ascent and descent from its accelerators (either table), else from its glyphs.
void read_extent(std::string_view file, const Table* t, PcfFont& font) {
    // The glyphs' own extremes are worked out first and stand as the answer if the accelerator
    // table is absent, cut short or holds values outside 0 to max_glyph_side.
    font.ascent = font.descent = 0;
    for (const PcfGlyph& g : font.glyphs) {
        font.ascent = std::max(font.ascent, g.ascent);
        font.descent = std::max(font.descent, g.descent);
    }
    Reader r;
    if (t == nullptr || !open_table(file, *t, r)) return;
    for (int i = 0; i < 8; ++i) r.u8();  // the flags
    const std::int32_t ascent = r.i32(), descent = r.i32();
    if (!r.failed && ascent >= 0 && ascent <= max_glyph_side && descent >= 0 && descent <= max_glyph_side) {
        font.ascent = ascent;
        font.descent = descent;
    }
}

bool parse_plain(std::string_view file, PcfFont& font, std::string& error) {
    Reader r{file};
    // Read least significant byte first, so the file must begin with byte 01h and then the letters
    // f, c, p.
    if (r.u32() != 0x70636601u) return fail_with(error, "is no PCF font");
    const std::uint32_t count = r.u32();
    // The limit of 64 comes before the multiplication, so count * 16 is at most 1024 and cannot
    // wrap.
    if (r.failed || count > 64 || !r.has(count * 16)) return fail_with(error, "has a damaged table of contents");
    Table metrics, bitmaps, encodings, accel, bdf_accel;
    for (std::uint32_t i = 0; i < count; ++i) {
        Table t;
        t.type = r.u32();
        t.format = r.u32();
        t.size = r.u32();
        t.offset = r.u32();
        // Tables of other types are passed over, and of two with the same type the later one
        // counts. A slot whose type is still 0 afterwards means that the file has no such table.
        for (Table* slot : {&metrics, &bitmaps, &encodings, &accel, &bdf_accel}) {
            const std::uint32_t want = slot == &metrics     ? table_metrics
                                       : slot == &bitmaps   ? table_bitmaps
                                       : slot == &encodings ? table_encodings
                                       : slot == &accel     ? table_accelerators
                                                            : table_bdf_accelerators;
            if (t.type == want) *slot = t;
        }
    }
    // From here on the caller's font is overwritten, so a failure below leaves it partly filled;
    // the failures above leave it as it was.
    font = PcfFont{};
    if (metrics.type == 0 || !read_metrics(file, metrics, font.glyphs)) return fail_with(error, "has damaged metrics");
    if (bitmaps.type == 0 || !read_bitmaps(file, bitmaps, font.glyphs, font.bits))
        return fail_with(error, "has damaged bitmaps");
    if (encodings.type == 0 || !read_encodings(file, encodings, font))
        return fail_with(error, "has a damaged encoding");
    // The BDF accelerators are preferred where the file has both tables.
    read_extent(file, bdf_accel.type != 0 ? &bdf_accel : accel.type != 0 ? &accel : nullptr, font);
    return true;
}

#ifdef TALYX_WITH_ZLIB
bool gunzip(std::string_view in, std::string& out) {
    z_stream z{};
    // Adding 16 to the window bits makes zlib expect a gzip header and trailer instead of its own.
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return false;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    char chunk[1 << 16];
    int status = Z_OK;
    while (status == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(chunk);
        z.avail_out = sizeof chunk;
        status = inflate(&z, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END) break;
        out.append(chunk, sizeof chunk - z.avail_out);
        // A small file can unpack to a huge one, so the output is limited as it grows, after each
        // chunk, and passes the limit by no more than one chunk.
        if (out.size() > max_file_bytes) status = Z_MEM_ERROR;
        // Input used up with room left in the chunk means the stream ended early. If the chunk is
        // full, zlib may still hold output, so the loop goes on.
        if (status == Z_OK && z.avail_in == 0 && z.avail_out != 0) status = Z_BUF_ERROR;  // cut off
    }
    // Reached on every path after a successful init, as the loop is left only by break or by its
    // condition.
    inflateEnd(&z);
    return status == Z_STREAM_END;
}
#endif

}  // namespace

const char* pcf_font_missing() {
#ifdef TALYX_WITH_ZLIB
    return nullptr;
#else
    return "built without zlib";
#endif
}

bool parse_pcf_font(std::string_view bytes, PcfFont& font, std::string& error) {
    // The two gzip signature bytes decide the form, not the file's name. Without zlib a plain PCF
    // file can still be parsed.
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0x1F &&
        static_cast<unsigned char>(bytes[1]) == 0x8B) {
#ifdef TALYX_WITH_ZLIB
        std::string plain;
        if (!gunzip(bytes, plain)) return fail_with(error, "is a damaged gzip file");
        return parse_plain(plain, font, error);
#else
        return fail_with(error, pcf_font_missing());
#endif
    }
    return parse_plain(bytes, font, error);
}

bool load_pcf_font(const std::string& path, PcfFont& font, std::string& error) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr) return fail_with(error, "cannot be read");
    std::string bytes;
    char chunk[1 << 16];
    // Stops as soon as the limit is passed, so at most one chunk too many is held, and the size
    // test below can tell an oversized file from one that just fits.
    for (std::size_t n; bytes.size() <= max_file_bytes && (n = std::fread(chunk, 1, sizeof chunk, in)) > 0;)
        bytes.append(chunk, n);
    // Has to be asked before fclose, after which the stream may not be used.
    const bool failed = std::ferror(in) != 0;
    std::fclose(in);
    if (failed) return fail_with(error, "cannot be read");
    if (bytes.size() > max_file_bytes) return fail_with(error, "is too large for a font");
    return parse_pcf_font(bytes, font, error);
}

const PcfGlyph* pcf_glyph(const PcfFont& font, std::uint16_t code) {
    const int b1 = code >> 8, b2 = code & 0xFF;
    if (b1 < font.min_byte1 || b1 > font.max_byte1 || b2 < font.min_byte2 || b2 > font.max_byte2) return nullptr;
    // With bounds of 21h-7Eh for both bytes, code 222Eh lies at 1 * 94 + 13 = 107.
    const std::size_t at =
        static_cast<std::size_t>((b1 - font.min_byte1) * (font.max_byte2 - font.min_byte2 + 1) + (b2 - font.min_byte2));
    if (at >= font.index.size() || font.index[at] == 0xFFFF) return nullptr;
    // Points into font.glyphs, so it is good only while the font is neither changed nor destroyed.
    return &font.glyphs[font.index[at]];
}

}  // namespace talyx
