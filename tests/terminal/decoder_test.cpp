// The terminal's key bytes as PC-98 keys: one row per byte form of every key of the key table.
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "terminal/term_input_decoder.h"

namespace talyx {
namespace {

// Expected keys in key-log form: scan code, character, shift state.
std::string F(int n, int shift = 0) {
    // The longest line made here is 22 characters and the closing zero, well inside the 40.
    char line[40];
    // The scan code is counted up from 0x61, so F(1) gives 62 and F(10) gives 6B; n is the key's
    // own number, starting at 1, not an index from 0.
    std::snprintf(line, sizeof line, "scan=%02X ch=00 shift=%02X", 0x61 + n, shift);
    return line;
}
// SHIFT is bit 0x01 of the shift state and leaves the scan code alone: SF(1) is "scan=62 ch=00
// shift=01".
std::string SF(int n) { return F(n, 0x01); }
// The paging keys cross over by name: the table expects ROLL_UP from PageDown and ROLL_DOWN from
// PageUp.
constexpr const char* ROLL_UP = "scan=36 ch=00 shift=00";
constexpr const char* ROLL_DOWN = "scan=37 ch=00 shift=00";
constexpr const char* INS = "scan=38 ch=00 shift=00";
constexpr const char* DEL = "scan=39 ch=00 shift=00";
constexpr const char* UP = "scan=3A ch=00 shift=00";
constexpr const char* LEFT = "scan=3B ch=00 shift=00";
constexpr const char* RIGHT = "scan=3C ch=00 shift=00";
constexpr const char* DOWN = "scan=3D ch=00 shift=00";
constexpr const char* HOME = "scan=3E ch=00 shift=00";
constexpr const char* SHIFT_HOME = "scan=3E ch=00 shift=01";
// The End key's forms are expected to arrive as this key.
constexpr const char* HELP = "scan=3F ch=00 shift=00";
constexpr const char* RET = "scan=1C ch=0D shift=00";
// Differs from RET in the shift state alone. Ctrl+J and Alt+Enter are expected to give it too,
// besides the two modified forms of Enter.
constexpr const char* SHIFT_RET = "scan=1C ch=0D shift=01";
// The scan code is 00 here; the ESC is told by its character 1B.
constexpr const char* ESC = "scan=00 ch=1B shift=00";
constexpr const char* BS = "scan=0E ch=08 shift=00";
constexpr const char* TAB = "scan=0F ch=09 shift=00";
constexpr const char* SHIFT_TAB = "scan=0F ch=09 shift=01";
// CTRL is bit 0x10 of the shift state, and the character is the control code itself. The scan code
// 80 is the one the table also expects for plain letters.
constexpr const char* CTRL_C = "scan=80 ch=03 shift=10";

// One row: the reads go to a single decoder in order, the timeout may follow, and the key-log
// lines of all the keys together must equal the expected list.
struct DecoderCase {
    const char* what;
    std::vector<std::string> reads;  // successive reads from the terminal
    bool timeout;                    // the Esc timeout passes after the last read
    // In order, with an empty list for input that types nothing. A "burst=" line stands for a
    // whole run of text: its Shift-JIS bytes in hex, then how many characters were dropped.
    std::vector<std::string> keys;
};

// The final byte counts as much as the numbers: 13~ is F3, 13;2~ is SHIFT+F3, but 13;2u is
// SHIFT+RETURN. In the text rows ASCII ahead of a kanji stays a key of its own, while ASCII behind
// it joins the burst: A, 漢, B gives the key 41 and then burst=8ABF42. A RETURN ends the burst and
// follows as a key. Where parameters run on too long, the digits are swallowed and the final A is
// typed as a plain letter.
const DecoderCase decoder_cases[] = {
    // f1-f10: SS3 (xterm, VTE, tmux), VT220 (rxvt, PuTTY, screen), the Linux console, kitty.
    {"F1 SS3", {"\x1BOP"}, false, {F(1)}},
    {"F1 vt220", {"\x1B[11~"}, false, {F(1)}},
    {"F1 linux", {"\x1B[[A"}, false, {F(1)}},
    {"F1 csi", {"\x1B[P"}, false, {F(1)}},
    {"F2 SS3", {"\x1BOQ"}, false, {F(2)}},
    {"F2 vt220", {"\x1B[12~"}, false, {F(2)}},
    {"F2 linux", {"\x1B[[B"}, false, {F(2)}},
    {"F3 SS3", {"\x1BOR"}, false, {F(3)}},
    {"F3 vt220 and kitty", {"\x1B[13~"}, false, {F(3)}},
    {"F3 linux", {"\x1B[[C"}, false, {F(3)}},
    {"F4 SS3", {"\x1BOS"}, false, {F(4)}},
    {"F4 vt220", {"\x1B[14~"}, false, {F(4)}},
    {"F4 linux", {"\x1B[[D"}, false, {F(4)}},
    {"F5", {"\x1B[15~"}, false, {F(5)}},
    {"F5 linux", {"\x1B[[E"}, false, {F(5)}},
    {"F6", {"\x1B[17~"}, false, {F(6)}},
    {"F7", {"\x1B[18~"}, false, {F(7)}},
    {"F8", {"\x1B[19~"}, false, {F(8)}},
    {"F9", {"\x1B[20~"}, false, {F(9)}},
    {"F10", {"\x1B[21~"}, false, {F(10)}},
    // SHIFT+f1-f10: xterm's modifier, the old SS3 modifier, F11/F12 and the Linux console's codes.
    {"Shift+F1 xterm", {"\x1B[1;2P"}, false, {SF(1)}},
    {"Shift+F1 old", {"\x1BO2P"}, false, {SF(1)}},
    {"Shift+F1 as F11", {"\x1B[23~"}, false, {SF(1)}},
    {"Shift+F2 xterm", {"\x1B[1;2Q"}, false, {SF(2)}},
    {"Shift+F2 as F12", {"\x1B[24~"}, false, {SF(2)}},
    {"Shift+F3 xterm", {"\x1B[1;2R"}, false, {SF(3)}},
    {"Shift+F3 kitty", {"\x1B[13;2~"}, false, {SF(3)}},
    {"Shift+F3 linux", {"\x1B[25~"}, false, {SF(3)}},
    {"Shift+F4 xterm", {"\x1B[1;2S"}, false, {SF(4)}},
    {"Shift+F4 linux", {"\x1B[26~"}, false, {SF(4)}},
    {"Shift+F5 xterm", {"\x1B[15;2~"}, false, {SF(5)}},
    {"Shift+F5 linux", {"\x1B[28~"}, false, {SF(5)}},
    {"Shift+F6 xterm", {"\x1B[17;2~"}, false, {SF(6)}},
    {"Shift+F6 linux", {"\x1B[29~"}, false, {SF(6)}},
    {"Shift+F7 xterm", {"\x1B[18;2~"}, false, {SF(7)}},
    {"Shift+F7 linux", {"\x1B[31~"}, false, {SF(7)}},
    {"Shift+F8 xterm", {"\x1B[19;2~"}, false, {SF(8)}},
    {"Shift+F8 linux", {"\x1B[32~"}, false, {SF(8)}},
    {"Shift+F9 xterm", {"\x1B[20;2~"}, false, {SF(9)}},
    {"Shift+F9 linux", {"\x1B[33~"}, false, {SF(9)}},
    {"Shift+F10 xterm", {"\x1B[21;2~"}, false, {SF(10)}},
    {"Shift+F10 linux", {"\x1B[34~"}, false, {SF(10)}},
    // Paging, Home, End, Insert, Delete.
    {"PageDown", {"\x1B[6~"}, false, {ROLL_UP}},
    {"PageUp", {"\x1B[5~"}, false, {ROLL_DOWN}},
    {"Home xterm", {"\x1B[H"}, false, {HOME}},
    {"Home SS3", {"\x1BOH"}, false, {HOME}},
    {"Home vt220 screen linux", {"\x1B[1~"}, false, {HOME}},
    {"Home rxvt", {"\x1B[7~"}, false, {HOME}},
    {"Shift+Home xterm", {"\x1B[1;2H"}, false, {SHIFT_HOME}},
    {"Shift+Home rxvt", {"\x1B[7$"}, false, {SHIFT_HOME}},
    {"End xterm", {"\x1B[F"}, false, {HELP}},
    {"End SS3", {"\x1BOF"}, false, {HELP}},
    {"End vt220 screen linux", {"\x1B[4~"}, false, {HELP}},
    {"End rxvt", {"\x1B[8~"}, false, {HELP}},
    {"Insert", {"\x1B[2~"}, false, {INS}},
    {"Delete", {"\x1B[3~"}, false, {DEL}},
    // Arrows in normal and application cursor mode.
    {"Up", {"\x1B[A"}, false, {UP}},
    {"Up SS3", {"\x1BOA"}, false, {UP}},
    {"Down", {"\x1B[B"}, false, {DOWN}},
    {"Down SS3", {"\x1BOB"}, false, {DOWN}},
    {"Right", {"\x1B[C"}, false, {RIGHT}},
    {"Right SS3", {"\x1BOC"}, false, {RIGHT}},
    {"Left", {"\x1B[D"}, false, {LEFT}},
    {"Left SS3", {"\x1BOD"}, false, {LEFT}},
    {"Shift+Up", {"\x1B[1;2A"}, false, {"scan=3A ch=00 shift=01"}},
    // Backspace, Tab, Esc, Enter.
    {"Backspace DEL", {"\x7F"}, false, {BS}},
    {"Backspace BS", {"\x08"}, false, {BS}},
    {"Tab", {"\t"}, false, {TAB}},
    {"Shift+Tab", {"\x1B[Z"}, false, {SHIFT_TAB}},
    {"lone Esc after the timeout", {"\x1B"}, true, {ESC}},
    {"lone Esc before the timeout", {"\x1B"}, false, {}},
    {"Esc kitty", {"\x1B[27u"}, false, {ESC}},
    {"Esc twice", {"\x1B\x1B"}, true, {ESC, ESC}},
    {"Enter", {"\r"}, false, {RET}},
    {"keypad Enter SS3", {"\x1BOM"}, false, {RET}},
    {"keypad Enter kitty", {"\x1B[57414u"}, false, {RET}},
    {"Shift+Enter modifyOtherKeys", {"\x1B[27;2;13~"}, false, {SHIFT_RET}},
    {"Shift+Enter kitty", {"\x1B[13;2u"}, false, {SHIFT_RET}},
    {"Ctrl+J", {"\n"}, false, {SHIFT_RET}},
    {"Alt+Enter", {"\x1B\r"}, false, {SHIFT_RET}},
    // CTRL+letters, plain and in the CSI u and modifyOtherKeys forms.
    {"Ctrl+C", {"\x03"}, false, {CTRL_C}},
    {"Ctrl+C kitty", {"\x1B[99;5u"}, false, {CTRL_C}},
    {"Ctrl+C modifyOtherKeys", {"\x1B[27;5;99~"}, false, {CTRL_C}},
    {"Ctrl+J kitty", {"\x1B[106;5u"}, false, {SHIFT_RET}},
    {"Ctrl+S Ctrl+Q", {"\x13\x11"}, false, {"scan=80 ch=13 shift=10", "scan=80 ch=11 shift=10"}},
    {"Ctrl+E X D G V",
     {"\x05\x18\x04\x07\x16"},
     false,
     {"scan=80 ch=05 shift=10", "scan=80 ch=18 shift=10", "scan=80 ch=04 shift=10", "scan=80 ch=07 shift=10",
      "scan=80 ch=16 shift=10"}},
    // Text.
    {"letters and space",
     {"aZ "},
     false,
     {"scan=80 ch=61 shift=00", "scan=80 ch=5A shift=00", "scan=34 ch=20 shift=00"}},
    {"Alt+letter: ESC, then the letter", {"\x1Bx"}, false, {ESC, "scan=80 ch=78 shift=00"}},
    {"UTF-8 burst with half-width katakana and kanji",
     {"\xEF\xBD\xB1\xEF\xBD\xB2\xEF\xBD\xB3\xE6\xBC\xA2\xE5\xAD\x97"},  // ｱｲｳ漢字
     false,
     {"burst=B1B2B38ABF8E9A dropped=0"}},
    {"ASCII then a burst",
     {"A\xE6\xBC\xA2"
      "B"},
     false,
     {"scan=80 ch=41 shift=00", "burst=8ABF42 dropped=0"}},
    {"character without Shift-JIS code dropped", {"\xE6\xBC\xA2\xF0\x9F\x98\x80"}, false, {"burst=8ABF dropped=1"}},
    {"broken UTF-8 dropped",
     {"\xE9"
      "a\r"},
     false,
     {"burst=61 dropped=1", RET}},
    // Sequences split across reads.
    {"Shift+F1 split", {"\x1B[1", ";2P"}, false, {SF(1)}},
    {"F1 split after Esc", {"\x1B", "OP"}, false, {F(1)}},
    {"kanji split", {"\xE6\xBC", "\xA2"}, false, {"burst=8ABF dropped=0"}},
    {"cut-off kanji at the timeout", {"\xE6\xBC"}, true, {"burst= dropped=1"}},
    {"cut-off sequence at the timeout", {"\x1B["}, true, {ESC, "scan=80 ch=5B shift=00"}},
    // Reports and unknown sequences type nothing.
    {"bracketed paste marker", {"\x1B[200~"}, false, {}},
    {"focus report", {"\x1B[I"}, false, {}},
    {"private reply", {"\x1B[?1;2c"}, false, {}},
    {"keys around an unknown sequence", {"a\x1B[99Xb"}, false, {"scan=80 ch=61 shift=00", "scan=80 ch=62 shift=00"}},
    {"endless parameters are dropped", {"\x1B[" + std::string(200, '1'), "A"}, false, {"scan=80 ch=41 shift=00"}},
    {"... also when they go on in the next read",
     {"\x1B[" + std::string(70, '1'), "111A"},
     false,
     {"scan=80 ch=41 shift=00"}},
};

// Runs each row through the decoder and compares the result in key-log form, so a failure shows
// readable keys and the name of the row.
TEST(TerminalDecoder, EveryFormOfEveryKey) {
    for (const auto& c : decoder_cases) {
        // A fresh decoder for each row, because it keeps unfinished bytes between reads and a
        // leftover would spoil the next row.
        InputDecoder d;
        std::vector<TermKey> keys;
        // The keys pile up in one list over all the reads, so a sequence split in two must still
        // come out as a single key.
        for (const auto& r : c.reads) decode_input(d, r, keys);
        // Stands in for the Esc timeout without any real waiting. What is still held then comes
        // out: a lone 1B as ESC, a cut-off "ESC [" as ESC and the character 5B, and half a kanji
        // as one dropped character.
        if (c.timeout) decode_flush(d, keys);
        std::vector<std::string> got;
        for (const auto& k : keys) got.push_back(key_log_line(k));
        EXPECT_EQ(got, c.keys) << c.what;
        // Checked after a flush alone, since a row without the timeout may rightly end with bytes
        // held: the lone Esc before the timeout expects no key yet.
        if (c.timeout) {
            EXPECT_FALSE(decoder_waiting(d)) << c.what;
        }
    }
}

// ESC and a quick next key in one burst (tmux and GNU screen pass them so): the same keys whether the
// bytes come in one read or byte by byte.
struct BurstCase {
    const char* what;
    // Given whole; the test itself cuts it into single bytes for its second run.
    std::string bytes;
    std::vector<std::string> keys;
};

// A byte that cannot go on with the sequence breaks it up, and what was held is typed as separate
// keys: "ESC [1;" before a kanji gives ESC, 5B, 31, 3B and then the burst. A sequence that is
// complete but unknown, such as ESC O z, types nothing instead. The row "ESC 1" splits its literal
// because a hex escape takes in every hex digit that follows.
const BurstCase burst_cases[] = {
    {"ESC y", "\x1By", {ESC, "scan=80 ch=79 shift=00"}},
    {"ESC 1",
     "\x1B"
     "1",
     {ESC, "scan=80 ch=31 shift=00"}},
    {"ESC ESC y", "\x1B\x1By", {ESC, ESC, "scan=80 ch=79 shift=00"}},
    {"ESC [ RETURN", "\x1B[\r", {ESC, "scan=80 ch=5B shift=00", RET}},
    {"ESC [1; and a kanji",
     "\x1B[1;\xE6\xBC\xA2",
     {ESC, "scan=80 ch=5B shift=00", "scan=80 ch=31 shift=00", "scan=80 ch=3B shift=00", "burst=8ABF dropped=0"}},
    {"ESC O RETURN", "\x1BO\r", {ESC, "scan=80 ch=4F shift=00", RET}},
    {"ESC O z: an SS3 the table does not know", "\x1BOz", {}},
    {"ESC RETURN stays SHIFT+RETURN", "\x1B\r", {SHIFT_RET}},
    {"ESC [ [ and a control byte", "\x1B[[\x03", {ESC, "scan=80 ch=5B shift=00", "scan=80 ch=5B shift=00", CTRL_C}},
    {"ESC and a typed-ahead arrow", "\x1B\x1B[Aq", {ESC, UP, "scan=80 ch=71 shift=00"}},
};

// No row here calls the flush, so the bytes after the ESC have to settle by themselves that it was
// a key.
TEST(TerminalDecoder, EscBeforeAnotherKeyIsTheEscKey) {
    for (const auto& c : burst_cases) {
        // Both ways share one expected list, so the decoder must not depend on where a read
        // happens to end.
        for (bool byte_by_byte : {false, true}) {
            InputDecoder d;
            std::vector<TermKey> keys;
            if (byte_by_byte) {
                // Each byte is a read of its own; the kanji therefore arrives in three reads and
                // must still make one burst.
                for (char b : c.bytes) decode_input(d, std::string(1, b), keys);
            } else {
                decode_input(d, c.bytes, keys);
            }
            std::vector<std::string> got;
            for (const auto& k : keys) got.push_back(key_log_line(k));
            EXPECT_EQ(got, c.keys) << c.what << (byte_by_byte ? ", byte by byte" : ", at once");
            // Every row ends on a finished key or sequence, so nothing may be left for a timeout
            // to release.
            EXPECT_FALSE(decoder_waiting(d)) << c.what;
        }
    }
}

// Covers the state between two reads, which the tables above see only by its final result.
TEST(TerminalDecoder, UnfinishedSequenceWaitsForTheRest) {
    InputDecoder d;
    std::vector<TermKey> keys;
    // The x is complete and comes out at once; the four bytes from the ESC on are held back.
    decode_input(d, "x\x1B[1;", keys);
    ASSERT_EQ(keys.size(), 1u);
    // This is how a caller can tell that bytes are held and a timeout still matters.
    EXPECT_TRUE(decoder_waiting(d));
    // Completes the held bytes to ESC [1;5A. The modifier is one more than the sum of its bits,
    // SHIFT being 1 and CTRL 4, so 5 means CTRL alone and 2 in the table above means SHIFT.
    decode_input(d, "5A", keys);  // Ctrl+Up
    // An ASSERT, because the next check reads keys[1] and must not run when the arrow is missing.
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(key_log_line(keys[1]), "scan=3A ch=00 shift=10");
    EXPECT_FALSE(decoder_waiting(d));
}

}  // namespace
}  // namespace talyx
