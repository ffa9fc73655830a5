/*
 * Checks the conversion between Shift-JIS text and 16-bit screen cell words in both directions,
 * first on chosen characters, then over the whole double-width range, then on a user-defined code.
 * A double-width character has a left word and a right word 8000h above it, and either one must
 * give back the full two-byte character.
 */
#include "machine/text_display.h"

#include <gtest/gtest.h>

namespace talyx {
namespace {

struct CellCase {
    const char* what;
    std::string sjis;
    std::uint16_t left;  // the code word of the (left) cell
};

TEST(TextCells, ShiftJisCharactersToCodeWordsAndBack) {
    // The low byte is the JIS row less 20h and the high byte the JIS column: JIS 2422 gives 04h
    // and 22h, so 2204h.
    const CellCase cases[] = {
        {"half-width katakana", "\xB1", 0x00B1},
        {"ASCII", "A", 0x0041},
        {"hiragana a", "\x82\xA0", 0x2204},                  // JIS 2422
        {"katakana a", "\x83\x41", 0x2205},                  // JIS 2522
        {"kanji, trail 9Fh and above", "\x91\xCE", 0x5022},  // JIS 4250
        {"kanji", "\x88\x9F", 0x2110},                       // JIS 3021
        {"wave dash, trail 60h", "\x81\x60", 0x4101},        // JIS 2141
        {"PC-98 row 85h", "\x85\x40", 0x2109},               // JIS 2921
        {"PC-98 row 86h", "\x86\x9E", 0x7E0B},               // JIS 2B7E
        {"lead E0h", "\xE0\x40", 0x213F},                    // JIS 5F21
        {"user-defined lead F0h", "\xF0\x40", 0xF020},       // stored as it is: trail - 20h low, lead high
    };
    for (const auto& c : cases) {
        if (c.sjis.size() == 1) {
            EXPECT_EQ(cell_to_sjis(c.left), c.sjis) << c.what;
            continue;
        }
        // Unsigned bytes keep the comparisons with F0h below valid where char is signed.
        auto lead = static_cast<std::uint8_t>(c.sjis[0]), trail = static_cast<std::uint8_t>(c.sjis[1]);
        EXPECT_EQ(sjis_pair_to_cell(lead, trail), c.left) << c.what;
        EXPECT_EQ(cell_left_to_sjis(c.left), c.sjis) << c.what;
        EXPECT_TRUE(cell_is_right_half(static_cast<std::uint16_t>(c.left + 0x8000)) || lead >= 0xF0) << c.what;
        // F020h is left out because its low 15 bits, 7020h, also read as JIS 4070.
        if (lead < 0xF0) {
            EXPECT_EQ(cell_to_sjis(c.left), c.sjis) << c.what;
            EXPECT_EQ(cell_to_sjis(static_cast<std::uint16_t>(c.left + 0x8000)), c.sjis) << c.what << " right half";
        }
    }
    EXPECT_EQ(cell_to_sjis(0), " ");
}

TEST(TextCells, EveryDoubleWidthCodeSurvivesTheRoundTrip) {
    int failures = 0;
    for (int lead = 0x81; lead <= 0xEF; ++lead) {
        // A0h to DFh lead no pair; half-width katakana are single bytes there.
        if (lead > 0x9F && lead < 0xE0) continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            if (trail == 0x7F) continue;
            std::string sjis{static_cast<char>(lead), static_cast<char>(trail)};
            std::uint16_t left = sjis_pair_to_cell(static_cast<std::uint8_t>(lead), static_cast<std::uint8_t>(trail));
            if (cell_is_right_half(left) || cell_to_sjis(left) != sjis ||
                cell_to_sjis(static_cast<std::uint16_t>(left + 0x8000)) != sjis)
                ++failures;
        }
    }
    EXPECT_EQ(failures, 0);
}

TEST(TextCells, UserDefinedLeadsDecodeWhenNoJisReadingFits) {
    // The low byte is 9Fh - 20h = 7Fh, which would mean JIS row 9Fh, past the last row 7Eh, so
    // only the user-defined reading remains.
    std::uint16_t left = sjis_pair_to_cell(0xF0, 0x9F);
    EXPECT_EQ(left, 0xF07F);
    EXPECT_EQ(cell_to_sjis(left), "\xF0\x9F");
    EXPECT_EQ(cell_to_sjis(static_cast<std::uint16_t>(left + 0x8000)), "\xF0\x9F");
}

}  // namespace
}  // namespace talyx
