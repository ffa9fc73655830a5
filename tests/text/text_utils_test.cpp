// Shift-JIS-safe text operations, number conversions and the command-line items.
#include "text/text_utils.h"

#include <vector>

#include <gtest/gtest.h>

#include "text/command_items.h"
#include "text/number_text.h"
#include "text/sjis.h"

namespace talyx {
namespace {

// Positions count from 1. The kinds are 0 for a single byte, 1 for the first byte of a pair, 2 for
// the second and -1 for a position outside the text.
TEST(CharKind, LeadByteRunsDecideSecondBytes) {
    const std::string two = sj("日本");  // two double-width characters
    std::vector<int> kinds;
    for (int i = 0; i <= 5; ++i) kinds.push_back(char_kind(two, i));
    EXPECT_EQ(kinds, (std::vector<int>{-1, 1, 2, 1, 2, -1}));

    // Three lead-range bytes then "A": the pairs are (1,2) and (3,"A"), so "A" is a second byte.
    const std::string run(
        "\x88\x9F\xE0"
        "A",
        4);
    EXPECT_EQ(char_kind(run, 1), 1);
    EXPECT_EQ(char_kind(run, 2), 2);
    EXPECT_EQ(char_kind(run, 3), 1);
    EXPECT_EQ(char_kind(run, 4), 2);
    // A second byte that lies in the lead range is still a second byte.
    EXPECT_EQ(char_kind(std::string("\x88\x88"
                                    "a",
                                    3),
                        3),
              0);
    EXPECT_EQ(char_kind("ab", 1), 0);
}

TEST(TrimText, BlanksAndTabsButNeverHalfACharacter) {
    EXPECT_EQ(trim_text(" \tab \t", false), "ab");
    // With true only the right-hand end is trimmed and the indent stays; false trims both ends.
    EXPECT_EQ(trim_text("  ab  ", true), "  ab");
    const std::string wide_blank = sj("あ　");  // ends in 81h 40h
    EXPECT_EQ(trim_text(wide_blank + "  ", false), wide_blank);
    // A blank that is the second byte of a pair stops the right-hand trimming.
    const std::string odd("x\x81 ", 3);
    // Cutting that 20h would leave 81h alone, and the orphaned lead byte would pair with whatever
    // is appended next.
    EXPECT_EQ(trim_text(odd, true), odd);
    EXPECT_EQ(trim_text("   ", false), "");
}

// A result of 0 covers three cases: empty text, an ending that is a second byte, and a lead byte
// with no partner.
TEST(LastChar, OnlySingleByteEndings) {
    EXPECT_EQ(last_char("AB\\"), '\\');
    EXPECT_EQ(last_char(""), 0);
    EXPECT_EQ(last_char(sj("ソ")), 0);  // 83h 5Ch: the 5Ch is a second byte, not a backslash
    EXPECT_EQ(last_char(std::string("a\x88", 2)), 0);
}

TEST(FindText, NeverMatchesOnASecondByte) {
    const std::string so = sj("ソ");  // 83h 5Ch
    const std::string path = "A:" + so + "\\X";
    // The bytes are A, :, 83h, 5Ch, 5Ch, X. The 5Ch at position 4 belongs to the pair, so the
    // separator is found at 5.
    EXPECT_EQ(find_text("\\", path, 1), 5);
    EXPECT_EQ(find_last("\\", path), 5);
    EXPECT_EQ(find_text("\\", so, 1), 0);
    EXPECT_EQ(find_last("\\", so), 0);

    // "@A" occurs inside "\x81@A" only from the second byte; the later real one is found.
    const std::string text = std::string("\x81@A", 3) + "x@A";
    EXPECT_EQ(find_text("@A", text, 1), 5);
    EXPECT_EQ(find_last("@A", text), 5);
    EXPECT_EQ(find_last("@A", std::string("\x81@A", 3)), 0);

    // The third argument is the 1-based position where the search starts, so the "b" at 2 is
    // passed over. A start beyond the end and an empty pattern both give 0, the same as no match.
    EXPECT_EQ(find_text("b", "abcabc", 3), 5);
    EXPECT_EQ(find_text("b", "abc", 9), 0);
    EXPECT_EQ(find_text("", "abc", 1), 0);
    EXPECT_EQ(find_last("abcd", "abc"), 0);
    EXPECT_EQ(find_last("bc", "abcabc"), 5);
}

TEST(SmallTextOperations, RepeatCaseOverlay) {
    EXPECT_EQ(repeat_char(-1, '*'), "");
    EXPECT_EQ(repeat_char(3, '*'), "***");
    // The result is capped at 255 bytes, however large the count.
    EXPECT_EQ(repeat_char(300, '*').size(), 255u);

    // The second byte of "ａ" (82h 81h) and of "Ａ" (82h 60h) are not letters to change.
    const std::string mixed = sj("aＡbａ");
    EXPECT_EQ(change_case(mixed, false), sj("AＡBａ"));
    EXPECT_EQ(change_case(std::string("\x82"
                                      "a",
                                      2),
                          false),
              std::string("\x82"
                          "a",
                          2));
    EXPECT_EQ(change_case("MiXeD", true), "mixed");

    // The overlay replaces bytes from a 1-based position and lengthens the text when it runs past
    // the end. Starting at 5 in a two-byte text, it first fills positions 3 and 4 with blanks.
    EXPECT_EQ(overlay_text("abcdef", 3, "XY"), "abXYef");
    EXPECT_EQ(overlay_text("abc", 3, "XYZ"), "abXYZ");
    EXPECT_EQ(overlay_text("ab", 5, "X"), "ab  X");

    // The limit is in bytes: a, b and あ take four, and a fifth would be only the first half of い.
    // The result may therefore be one byte shorter than asked.
    EXPECT_EQ(cut_text(sj("abあい"), 5), sj("abあ"));  // the lead byte of い stays out
    EXPECT_EQ(cut_text(sj("abあい"), 4), sj("abあ"));
    EXPECT_EQ(cut_text("abc", 9), "abc");
}

TEST(Numbers, IntValueModes) {
    struct Case {
        const char* text;
        int mode;
        std::int32_t want;
    };
    // Mode 0 turns unreadable text into 0, while modes 1 and 2 return number_sentinel. Leading
    // blanks are accepted in each mode, but of the two stricter ones only mode 2 accepts trailing
    // blanks. Values outside 32 bits count as unreadable.
    const Case cases[] = {
        {"12x", 1, number_sentinel},
        {"12x", 0, 0},
        {" 12", 0, 12},
        {" 12", 1, 12},
        {"12 ", 1, number_sentinel},
        {"12 ", 2, 12},
        {"\t12\t", 2, 12},
        {"", 0, 0},
        {"", 1, number_sentinel},
        {"   ", 2, number_sentinel},
        {"-3", 1, -3},
        {"+7", 1, 7},
        {"-", 1, number_sentinel},
        {"2147483647", 1, 2147483647},
        {"2147483648", 1, number_sentinel},
        {"2147483648", 0, 0},
        {"-2147483648", 0, number_sentinel},
        {"99999999999999999999", 0, 0},
        {"1.5", 1, number_sentinel},
    };
    for (const Case& c : cases) EXPECT_EQ(int_value(c.text, c.mode), c.want) << '"' << c.text << "\" mode " << c.mode;
}

TEST(Numbers, HexAndRealValues) {
    EXPECT_EQ(hex_value("E1"), 0xE1);
    EXPECT_EQ(hex_value("ffff"), 0xFFFF);
    EXPECT_EQ(hex_value(""), -1);
    EXPECT_EQ(hex_value("G1"), -1);
    // Nine digits need 33 bits, so this is refused with -1 like a bad digit, not cut down to 0.
    EXPECT_EQ(hex_value("100000000"), -1);

    EXPECT_DOUBLE_EQ(real_value(" 2.5", 1), 2.5);
    EXPECT_DOUBLE_EQ(real_value("-1.5e3", 1), -1500.0);
    EXPECT_DOUBLE_EQ(real_value(".5", 1), 0.5);
    EXPECT_DOUBLE_EQ(real_value("abc", 0), 0.0);
    EXPECT_DOUBLE_EQ(real_value("abc", 1), -2147483648.0);
    EXPECT_DOUBLE_EQ(real_value("2.5 ", 1), -2147483648.0);
    EXPECT_DOUBLE_EQ(real_value(" 2.5 ", 2), 2.5);
    // The whole text must be a plain decimal number. The C library's strtod would read 1 from "1e"
    // and would accept "inf" and "0x10", so its result alone cannot decide.
    EXPECT_DOUBLE_EQ(real_value("1e", 1), -2147483648.0);
    EXPECT_DOUBLE_EQ(real_value("inf", 1), -2147483648.0);
    EXPECT_DOUBLE_EQ(real_value("0x10", 1), -2147483648.0);
    // Overflow counts as a failure, but underflow is a valid zero.
    EXPECT_DOUBLE_EQ(real_value("1e999", 1), -2147483648.0);
    EXPECT_DOUBLE_EQ(real_value("1e-999", 1), 0.0);
    double v = 1;
    // The failure value of real_value is itself a readable number, so here the bool, not the
    // number, tells whether the text was valid.
    EXPECT_FALSE(parse_real("", v));
    EXPECT_TRUE(parse_real("-2147483648", v));
    EXPECT_DOUBLE_EQ(v, -2147483648.0);
}

TEST(Numbers, IntAndRealText) {
    // The second argument is a minimum width, filled with blanks on the left; a longer number is
    // never shortened.
    EXPECT_EQ(int_text(42, 5), "   42");
    EXPECT_EQ(int_text(-42, 0), "-42");
    EXPECT_EQ(int_text(123456, 3), "123456");

    struct Case {
        double value;
        const char* want;
    };
    // Below 1e9 in size, a value is rounded to six decimals and loses its trailing zeros, so 1/3
    // gives 0.333333. From 1e9 on, it takes exponent form with ten decimals.
    const Case cases[] = {
        {3.5, "3.5"},
        {2, "2"},
        {0.125, "0.125"},
        {1.0 / 3, "0.333333"},
        {1e-7, "0"},
        {0, "0"},
        {-0.0, "0"},
        {-1e-7, "0"},  // rounds to zero: no "-0" (a mean of 0.1, 0.2 and -0.3 computes as -1.4E-17)
        {-1.3877787807814457e-17, "0"},
        {-0.000001, "-0.000001"},
        {10, "10"},
        {-2.25, "-2.25"},
        {999999999.5, "999999999.5"},
        {1e9, "1.0000000000E+09"},
        {-1.5e9, "-1.5000000000E+09"},
        {1234567890.5, "1.2345678905E+09"},
        {1.5e-12 * 1e25, "1.5000000000E+13"},
    };
    for (const Case& c : cases) EXPECT_EQ(real_text(c.value), c.want) << c.value;
}

TEST(Numbers, Power) {
    EXPECT_DOUBLE_EQ(power(2, 10), 1024.0);
    EXPECT_DOUBLE_EQ(power(2, -2), 0.25);
    EXPECT_DOUBLE_EQ(power(-3, 3), -27.0);
    EXPECT_DOUBLE_EQ(power(5, 0), 1.0);
    EXPECT_NEAR(power(2, 0.5), 1.41421356237, 1e-10);
    // A negative base with a fractional exponent has no real result; power gives 0 where std::pow
    // would give NaN.
    EXPECT_DOUBLE_EQ(power(-8, 0.5), 0.0);
}

TEST(CommandLine, ItemsSplitAtSlashesFromTheSecondByte) {
    const char* args[] = {"talyx", "A/C", "B", "/B2/c", "//", "-b2"};
    // The program name is skipped, and the other five arguments yield eight items: "A/C" splits
    // into "A" and "/C", and "//" into two single slashes. A dash starts no new item.
    set_command_line(6, const_cast<char**>(args));
    std::vector<std::string> got;
    for (int i = 1; i <= param_count(); ++i) got.push_back(param_item(i));
    EXPECT_EQ(got, (std::vector<std::string>{"A", "/C", "B", "/B2", "/c", "/", "/", "-b2"}));
    EXPECT_EQ(param_item(0), "");
    EXPECT_EQ(param_item(99), "");

    const char* japanese[] = {"talyx", "データ/X"};
    set_command_line(2, const_cast<char**>(japanese));
    ASSERT_EQ(param_count(), 2);
    // Arguments arrive as UTF-8 and are stored as Shift-JIS, so items can go straight to the
    // byte-based text operations above.
    EXPECT_EQ(param_item(1), sj("データ"));
    EXPECT_EQ(param_item(2), "/X");

    // Only the count limits what is read: the array still holds six entries, yet the items of the
    // previous call are gone and none replace them.
    set_command_line(1, const_cast<char**>(args));
    EXPECT_EQ(param_count(), 0);
}

}  // namespace
}  // namespace talyx
