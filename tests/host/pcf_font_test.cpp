// The font reader: a tiny font of our own in every byte order, bit order, padding and scan unit the
// font compiler writes (and gzip-compressed) reads to the same glyphs; damaged files are refused.
#include "host/pcf_font.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/host_files.h"

namespace talyx {
namespace {

const std::string corpus = std::string(TALYX_SOURCE_DIR) + "/tests/fuzz/corpus/pcf_font/";

// A glyph's rows as text: "#" a set pixel, "." a clear one.
std::vector<std::string> rows_of(const PcfFont& font, const PcfGlyph& g) {
    std::vector<std::string> rows;
    for (int y = 0; y < g.height(); ++y) {
        std::string row;
        for (int x = 0; x < g.width(); ++x) row += pcf_pixel(font, g, x, y) ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

TEST(PcfFont, EveryFormOfTheTinyFontGivesTheSameGlyphs) {
    if (const char* missing = pcf_font_missing()) GTEST_SKIP() << missing;
    const std::vector<std::string> dot = {"###", "#.#", "###"};
    const std::vector<std::string> wide_top = {"#..............#", ".#............#."};
    for (const char* file : {"tiny.pcf", "tiny_lsb.pcf", "tiny_u2.pcf", "tiny_u4.pcf", "tiny.pcf.gz"}) {
        SCOPED_TRACE(file);
        PcfFont font;
        std::string error;
        ASSERT_TRUE(load_pcf_font(corpus + file, font, error)) << error;
        EXPECT_EQ(font.ascent, 14);
        EXPECT_EQ(font.descent, 2);
        const PcfGlyph* a = pcf_glyph(font, 'A');
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->width(), 8);
        EXPECT_EQ(a->height(), 16);
        const auto rows = rows_of(font, *a);
        EXPECT_EQ(rows[2], "...##...");
        EXPECT_EQ(rows[7], ".######.");
        EXPECT_EQ(rows[15], "#......#");
        const PcfGlyph* d = pcf_glyph(font, '.');
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->left, 2);
        EXPECT_EQ(d->ascent, 3);
        EXPECT_EQ(rows_of(font, *d), dot);
        const PcfGlyph* w = pcf_glyph(font, 0x2422);  // a code of two bytes
        ASSERT_NE(w, nullptr);
        const auto wide = rows_of(font, *w);
        EXPECT_EQ(std::vector<std::string>(wide.begin(), wide.begin() + 2), wide_top);
        EXPECT_EQ(wide[15], std::string(16, '#'));
        EXPECT_EQ(pcf_glyph(font, 'B'), nullptr);
        EXPECT_EQ(pcf_glyph(font, 0x3000), nullptr);
    }
}

TEST(PcfFont, DamagedFilesAreRefused) {
    if (const char* missing = pcf_font_missing()) GTEST_SKIP() << missing;
    const struct {
        const char* file;
        const char* reason;
    } cases[] = {
        {"truncated.pcf", "has a damaged encoding"},     // cut before the end of its encoding
        {"truncated.pcf.gz", "is a damaged gzip file"},  // the compressed stream ends early
        {"bad_offset.pcf", "has damaged metrics"},       // a table placed past the end of the file
        {"bad_counts.pcf", "has damaged metrics"},       // a glyph wider than any cell
        {"tiny.bdf", "is no PCF font"},                  // the source form, not a compiled font
    };
    for (const auto& c : cases) {
        PcfFont font;
        std::string error;
        EXPECT_FALSE(load_pcf_font(corpus + c.file, font, error)) << c.file;
        EXPECT_EQ(error, c.reason) << c.file;
    }
    PcfFont font;
    std::string error;
    EXPECT_FALSE(parse_pcf_font("", font, error));
    EXPECT_FALSE(load_pcf_font(corpus + "no such font", font, error));
    EXPECT_EQ(error, "cannot be read");
}

}  // namespace
}  // namespace talyx
