/*
 * Checks conversion between UTF-8 literals and Shift-JIS bytes in both directions, and the glyph
 * given for a single code. On the way to Shift-JIS, an unmappable character becomes a question
 * mark in sj but is left out and counted in utf8_to_sjis. On the way back, an unmapped code
 * becomes glyph_placeholder.
 */
#include "text/sjis.h"

#include <gtest/gtest.h>

namespace talyx {
namespace {

struct Conversion {
    const char* utf8;
    const char* sjis;
};

TEST(Sjis, LiteralsConvertToShiftJis) {
    const Conversion cases[] = {
        {"ABC", "ABC"},
        {"ｺﾞﾐ$", "\xBA\xDE\xD0\x24"},
        {"対象", "\x91\xCE\x8F\xDB"},
        {"0～9",
         "0\x81\x60"
         "9"},
        {"○×", "\x81\x9B\x81\x7E"},
        {"･", "\xA5"},
    };
    for (const auto& c : cases) EXPECT_EQ(sj(c.utf8), c.sjis) << c.utf8;
}

TEST(Sjis, UnmappableCharactersBecomeQuestionMarks) {
    EXPECT_EQ(sj("a\xF0\x9F\x98\x80z"), "a?z");  // an emoji has no Shift-JIS code
    int dropped = 0;
    EXPECT_EQ(utf8_to_sjis("a\xF0\x9F\x98\x80z", dropped), "az");
    EXPECT_EQ(dropped, 1);
}

TEST(Sjis, GlyphTableCoversPc98RowsAndUnmappedCodes) {
    EXPECT_EQ(sjis_to_utf8("\x91\xCE\x8F\xDB"), "対象");
    EXPECT_EQ(sjis_to_utf8("\xBA\xDE"), "ｺﾞ");
    EXPECT_EQ(sjis_glyph(0x86BA), "┘");
    EXPECT_EQ(sjis_glyph(0x8541), "\"");  // JIS row 9 holds half-width ASCII
    EXPECT_EQ(sjis_glyph(0xEFFC), glyph_placeholder);
    // The lone lead byte costs one placeholder and leaves the "A" before it intact.
    EXPECT_EQ(sjis_to_utf8("A\x81"), std::string("A") + glyph_placeholder);
}

}  // namespace
}  // namespace talyx
