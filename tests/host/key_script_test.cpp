/*
 * Checks the parser that turns key script text into a list of items. Accepted scripts are compared
 * item by item: keys by scan code, character and shift state, directives by kind, and non-ASCII
 * text as one burst of Shift-JIS bytes. Refused scripts must return false and leave an error that
 * mentions a line.
 */
#include "host/key_script.h"

#include <gtest/gtest.h>

#include "machine/keyboard.h"

namespace talyx {
namespace {

// One script text and the single key it must parse to; scan::none stands where the item carries a
// character but no scan code.
struct NamedKey {
    const char* script;
    std::uint8_t scan, ch, shift;
};

// The table holds pairs that are easy to mix up: <SPC> carries scan code 0x34 while a plain space
// has none, and > outside a token is an ordinary character while < has to be written <LT>.
// Function keys run on from 0x62, so F10 is 0x62 + 9 = 0x6B, and control letters count from 1, so
// C-Z is 26, or 0x1A.
TEST(KeyScript, NamedKeysGiveTheirScanCharacterAndShift) {
    const NamedKey cases[] = {
        {"<RET>", 0x1C, 0x0D, 0},
        {"<S-RET>", 0x1C, 0x0D, shift_bit},
        {"<ESC>", 0x00, 0x1B, 0},
        {"<BS>", 0x0E, 0x08, 0},
        {"<TAB>", 0x0F, 0x09, 0},
        {"<SPC>", 0x34, 0x20, 0},
        {"<INS>", 0x38, 0, 0},
        {"<DEL>", 0x39, 0, 0},
        {"<UP>", 0x3A, 0, 0},
        {"<DOWN>", 0x3D, 0, 0},
        {"<LEFT>", 0x3B, 0, 0},
        {"<RIGHT>", 0x3C, 0, 0},
        {"<HOME>", 0x3E, 0, 0},
        {"<S-HOME>", 0x3E, 0, shift_bit},
        {"<RUP>", 0x36, 0, 0},
        {"<RDN>", 0x37, 0, 0},
        {"<HELP>", 0x3F, 0, 0},
        {"<F1>", 0x62, 0, 0},
        {"<F10>", 0x6B, 0, 0},
        {"<S-F1>", 0x62, 0, shift_bit},
        {"<S-F10>", 0x6B, 0, shift_bit},
        {"<C-A>", scan::none, 0x01, ctrl_bit},
        {"<C-C>", scan::none, 0x03, ctrl_bit},
        {"<C-Z>", scan::none, 0x1A, ctrl_bit},
        {"<LT>", scan::none, '<', 0},
        {"<X 00>", scan::none, 0x00, 0},
        {"<X fd>", scan::none, 0xFD, 0},
        {"a", scan::none, 'a', 0},
        {" ", scan::none, ' ', 0},
        {">", scan::none, '>', 0},
    };
    for (const auto& c : cases) {
        std::vector<ScriptItem> items;
        std::string error;
        ASSERT_TRUE(parse_key_script(c.script, items, error)) << c.script << ": " << error;
        // Must stop the test on a wrong count, since the checks below index items[0].
        ASSERT_EQ(items.size(), 1u) << c.script;
        EXPECT_EQ(items[0].kind, ScriptItemKind::key) << c.script;
        EXPECT_EQ(items[0].scan, c.scan) << c.script;
        EXPECT_EQ(items[0].ch, c.ch) << c.script;
        EXPECT_EQ(items[0].shift, c.shift) << c.script;
    }
}

TEST(KeyScript, DirectivesBurstsAndLineEnds) {
    std::vector<ScriptItem> items;
    std::string error;
    ASSERT_TRUE(parse_key_script("a\r\n<SNAP><SNAPWAIT><WAIT 12><AHEAD>日本語ｱ\nb<wait 0><SNAPWAITS>", items, error))
        << error;
    // The nine items are a, five directives, the burst, b and one more directive less the line
    // ends: neither CR LF nor LF gives an item. Lower-case <wait 0> is accepted too.
    ASSERT_EQ(items.size(), 9u);
    EXPECT_EQ(items[0].ch, 'a');
    EXPECT_EQ(items[1].kind, ScriptItemKind::snap);
    EXPECT_EQ(items[2].kind, ScriptItemKind::snap_wait);
    EXPECT_EQ(items[3].kind, ScriptItemKind::wait);
    EXPECT_EQ(items[3].seconds, 12);
    EXPECT_EQ(items[4].kind, ScriptItemKind::ahead);
    EXPECT_EQ(items[5].kind, ScriptItemKind::burst);  // one burst, ended by the line end
    // Three double-width characters of two bytes each and one single-byte kana, seven bytes in
    // all.
    EXPECT_EQ(items[5].text, "\x93\xFA\x96\x7B\x8C\xEA\xB1");
    EXPECT_EQ(items[6].ch, 'b');
    EXPECT_EQ(items[7].kind, ScriptItemKind::wait);
    EXPECT_EQ(items[8].kind, ScriptItemKind::snap_waits);
}

TEST(KeyScript, MalformedTokensAreRejectedWithTheirLine) {
    // Unknown names, unclosed tokens, wrong hex digits or too many of them, a missing or
    // non-numeric wait, keys out of range and a line end inside a token.
    const char* bad[] = {"<FOO>",
                         "a\n<RET",
                         "<X 4G>",
                         "<X 123>",
                         "<WAIT x>",
                         "<WAIT>",
                         "<F11>",
                         "<C-1>",
                         "<RET\n>",
                         "\xE9"
                         "ab",                 // no UTF-8: the keys after it would be swallowed
                         "ok\n\xE3\x81",       // a character cut off at the end
                         "\xF0\x9F\x98\x80"};  // no Shift-JIS code
    for (const char* script : bad) {
        // Fresh for each script, so a message left by the one before cannot satisfy the check.
        std::vector<ScriptItem> items;
        std::string error;
        EXPECT_FALSE(parse_key_script(script, items, error)) << script;
        EXPECT_NE(error.find("line "), std::string::npos) << script;
    }
}

}  // namespace
}  // namespace talyx
