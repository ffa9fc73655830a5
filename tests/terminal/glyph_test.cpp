// Shift-JIS codes to the UTF-8 the terminal receives, and the glyph widths the writer counts on.
#include <string>

#include <gtest/gtest.h>

#include "terminal/term_glyphs.h"
#include "text/sjis.h"

namespace talyx {
namespace {

struct GlyphCase {
    std::uint16_t code;
    const char* utf8;
};

TEST(TerminalGlyphs, ShiftJisCodesToUtf8) {
    const std::string geta = glyph_placeholder;
    const GlyphCase cases[] = {
        {0x41, "A"},
        {0x5C, "\\"},
        {0xB1, "ｱ"},
        {0xDF, "ﾟ"},
        {0x0D, " "},  // control bytes show blank
        {0x80, "▁"},  // PC-98 single-byte graphics
        {0xA0, " "},
        {0xFD, "▒"},
        {0xFE, "▓"},
        {0xFF, "█"},
        {0x8ABF, "漢"},
        {0x8140, "　"},
        {0x819B, "○"},
        {0x817E, "×"},
        {0x8160, "～"},
        {0x849F, "─"},
        {0x8540, "!"},  // PC-98 row 9: ASCII in double-byte codes
        {0x8541, "\""},
        {0x859F, "｡"},  // row 10: half-width katakana
        {0x8640, "─"},  // row 11: line pieces
        {0x8641, "│"},
        {0x86BA, "┘"},  // completes "<" into a RETURN-key symbol
        {0x86FC, geta.c_str()},
        {0xEFFC, geta.c_str()},
        {0xF040, geta.c_str()},  // user-defined area
        {0x8100, geta.c_str()},  // no such trail byte
        {0x81, geta.c_str()},    // a lead byte alone
        {0xFFFF, geta.c_str()},
    };
    for (const auto& c : cases) EXPECT_EQ(sjis_glyph(c.code), c.utf8) << std::hex << c.code;
}

TEST(TerminalGlyphs, WidthsAndNarrowSafeStandIns) {
    EXPECT_EQ(glyph_columns(U'A', true), 1);
    EXPECT_EQ(glyph_columns(U'漢', false), 2);
    EXPECT_EQ(glyph_columns(U'ｱ', true), 1);
    EXPECT_EQ(glyph_columns(U'○', false), 1);
    EXPECT_EQ(glyph_columns(U'○', true), 2);
    EXPECT_EQ(glyph_columns(U'▒', true), 2);
    EXPECT_EQ(first_code_point("漢字"), U'漢');
    EXPECT_EQ(narrow_safe_glyph("▒"), ":");
    EXPECT_EQ(narrow_safe_glyph("░"), "░");  // light shade and quadrants are narrow everywhere
    EXPECT_EQ(narrow_safe_glyph("▚"), "▚");
    EXPECT_EQ(narrow_safe_glyph("▀"), "\"");
    EXPECT_EQ(narrow_safe_glyph("▏"), "|");
    EXPECT_EQ(narrow_safe_glyph("█"), "#");
    EXPECT_EQ(narrow_safe_glyph("▁"), "_");
    EXPECT_EQ(narrow_safe_glyph("A"), "A");
    EXPECT_EQ(narrow_safe_glyph("ｱ"), "ｱ");
}

}  // namespace
}  // namespace talyx
