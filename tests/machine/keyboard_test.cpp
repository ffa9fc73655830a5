/*
 * Presses keys and checks the bytes a program then reads, along with the scan code and shift state
 * reported for them. A key that has a programmable string types that string, otherwise its own
 * character if it has one. Pressed keys wait in a buffer that dos_direct_input polls, giving 0
 * when it is empty, while dos_read_char waits and so brings in the next script key.
 */
#include "machine/keyboard.h"

#include <gtest/gtest.h>

#include "support/keys_fixture.h"
#include "support/session.h"

namespace talyx {
namespace {

// Takes what is buffered without waiting, so it never pulls further keys from a script. The status
// is asked first because a returned 0 could also mean an empty buffer.
std::string drain() {
    std::string out;
    while (dos_input_status()) out += static_cast<char>(dos_direct_input());
    return out;
}

using test::key_string;

TEST(Keyboard, ProgrammableKeysTypeTheirStringsWithTheirScanAndShift) {
    test::start_session();
    // The literal is split because \x01A would be read as one hex escape.
    fkey_define(1, key_string("\x01"
                              "A"));
    fkey_define(11, key_string("\x01"
                               "K"));
    fkey_define(30, key_string("\x1C\x1A"));
    fkey_define(31, key_string("\x1C\x1B"));

    key_press(scan::f1, 0, 0);
    EXPECT_EQ(dos_direct_input(), 0x01);
    EXPECT_EQ(kb_last_scan(), scan::f1);
    EXPECT_EQ(dos_direct_input(), 'A');

    // SHIFT selects another string, number 11 instead of 1, while the scan code stays that of F1.
    key_press(scan::f1, 0, shift_bit);
    EXPECT_EQ(drain(), "\x01K");
    EXPECT_EQ(kb_last_scan(), scan::f1);
    EXPECT_EQ(kb_shift_state(), shift_bit);

    key_press(scan::help, 0, 0);
    EXPECT_EQ(drain(), "\x1C\x1A");
    EXPECT_EQ(kb_last_scan(), scan::help);
    EXPECT_EQ(kb_shift_state(), 0);

    key_press(scan::home, 0, shift_bit);
    EXPECT_EQ(drain(), "\x1C\x1B");
}

TEST(Keyboard, KeysWithoutAStringTypeTheirCharacter) {
    test::start_session();
    fkey_define(25, key_string(""));  // up: no string
    key_press(scan::up, 0, 0);
    EXPECT_FALSE(dos_input_status());
    key_press(scan::ret, 0x0D, shift_bit);
    key_press(scan::none, 0x03, ctrl_bit);  // CTRL+C is a plain character
    key_press(scan::none, 0x13, ctrl_bit);  // so is CTRL+S
    EXPECT_EQ(dos_direct_input(), 0x0D);
    // The state belongs to the character read last, not the key pressed last: both CTRL keys are
    // already in the buffer here.
    EXPECT_EQ(kb_shift_state(), shift_bit);
    EXPECT_EQ(dos_read_char(), 0x03);
    EXPECT_EQ(kb_shift_state(), ctrl_bit);
    EXPECT_EQ(drain(), "\x13");
    EXPECT_EQ(dos_direct_input(), 0);
}

TEST(Keyboard, SystemStringsAreThereFromTheStart) {
    test::start_session();
    std::array<std::uint8_t, 16> s{};
    fkey_read(1, s);
    EXPECT_EQ(s, key_string("\x1BS1"));
    fkey_read(20, s);
    EXPECT_EQ(s, key_string("\x1BT0"));
    key_press(scan::left, 0, 0);
    EXPECT_EQ(drain(), "\x08");
    // Number 0 belongs to no key and reads as an empty string.
    fkey_read(0, s);
    EXPECT_EQ(s, key_string(""));
}

// F1 to F10 are 1 to 10, and SHIFT adds 10. HOME has a separate number with SHIFT, 31 instead of
// 29, but the up key stays 25. Keys without a string give 0, as does 0x6C, just past F10.
TEST(Keyboard, KeyNumbers) {
    struct Case {
        std::uint8_t scan, shift;
        int number;
    } cases[] = {{0x62, 0, 1},          {0x6B, 0, 10}, {0x62, shift_bit, 11}, {0x6B, shift_bit, 20},
                 {0x36, 0, 21},         {0x3F, 0, 30}, {0x3E, 0, 29},         {0x3E, shift_bit, 31},
                 {0x3A, shift_bit, 25}, {0x1C, 0, 0},  {scan::none, 0, 0},    {0x6C, 0, 0}};
    for (const auto& c : cases) EXPECT_EQ(fkey_number(c.scan, c.shift), c.number) << int(c.scan);
}

TEST(Keyboard, BurstsArriveAtOnceAndScriptKeysOnlyWhenWaited) {
    test::start_session();
    test::push_keys("日本x");
    EXPECT_EQ(dos_direct_input(), 0);  // nobody presses a key while the program does not wait
    // Waiting brings in the whole burst of four bytes; the other three can then be polled, but x
    // needs a wait of its own.
    EXPECT_EQ(dos_read_char(), 0x93);
    EXPECT_EQ(kb_last_scan(), scan::none);
    EXPECT_EQ(drain(), "\xFA\x96\x7B");
    EXPECT_EQ(dos_read_char(), 'x');
    EXPECT_THROW(dos_read_char(), test::NoMoreKeys);
}

}  // namespace
}  // namespace talyx
