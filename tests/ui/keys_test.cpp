// Key codes and key texts as screens see them, the HELP key, function-key strings, beep and waits.
#include "ui/keys.h"

#include "machine/keyboard.h"
#include "machine/machine.h"
#include "support/keys_fixture.h"
#include "ui/ui_state.h"

namespace talyx::test {
namespace {

// Checks how presses on the emulated keyboard come out as key codes, key texts and type-ahead, and
// how HELP, function-key strings, waits and the buzzer behave. Most tests queue presses first and
// then read them back, since a read has to find its key waiting. A function key is the special
// case throughout: it types 01h and then a letter, and the letter stays in the type-ahead until
// something takes it. Time is measured on the machine's virtual clock.
struct KeyCase {
    const char* name;
    Press press;
    int code;
    std::string key_text;
    std::uint8_t character;
    std::string typeahead;
};

// Builds the two-byte key text from its bytes. The list form keeps a zero high byte, where a C
// string would end at it.
std::string kt(int hi, int lo) { return std::string{static_cast<char>(hi), static_cast<char>(lo)}; }

// Outside the function keys the code is the key text read as a big-endian number: ROLL UP is 01h
// 36h, so 0x136 = 310. SHIFT adds 0x1000 and CTRL 0x2000, so both with down give 0x13D + 0x3000 =
// 0x313D. SHIFT+HOME/CLR breaks the pattern with low byte 40h instead of 3Eh. Function keys count
// up from 354, and SHIFT shows only in their key text and letter.
TEST_F(KeysTest, ReadKeyGivesTheCodeKeyTextAndTypeAheadOfEveryKey) {
    const std::vector<KeyCase> cases = {
        {"RETURN", {scan::ret, 0x0D}, 13, kt(0, 0x0D), 0x0D, ""},
        {"ESC", {scan::esc, 0x1B}, 27, kt(0, 0x1B), 0x1B, ""},
        {"BS", {scan::bs, 0x08}, 8, kt(0, 0x08), 0x08, ""},
        {"TAB", {scan::tab, 0x09}, 9, kt(0, 0x09), 0x09, ""},
        {"CTRL+E", {scan::none, 0x05, ctrl_bit}, 5, kt(0, 0x05), 0x05, ""},
        {"CTRL+X", {scan::none, 0x18, ctrl_bit}, 24, kt(0, 0x18), 0x18, ""},
        {"CTRL+S", {scan::none, 0x13, ctrl_bit}, 19, kt(0, 0x13), 0x13, ""},
        {"CTRL+D", {scan::none, 0x04, ctrl_bit}, 4, kt(0, 0x04), 0x04, ""},
        {"CTRL+G", {scan::none, 0x07, ctrl_bit}, 7, kt(0, 0x07), 0x07, ""},
        {"CTRL+V", {scan::none, 0x16, ctrl_bit}, 22, kt(0, 0x16), 0x16, ""},
        {"letter", {scan::none, 'q'}, 'q', kt(0, 'q'), 'q', ""},
        {"ROLL UP", {scan::roll_up, 0}, 310, kt(1, 0x36), 0, ""},
        {"ROLL DOWN", {scan::roll_down, 0}, 311, kt(1, 0x37), 0, ""},
        {"INS", {scan::ins, 0}, 312, kt(1, 0x38), 0, ""},
        {"DEL", {scan::del, 0}, 313, kt(1, 0x39), 0, ""},
        {"up", {scan::up, 0}, 314, kt(1, 0x3A), 0, ""},
        {"left", {scan::left, 0}, 315, kt(1, 0x3B), 0, ""},
        {"right", {scan::right, 0}, 316, kt(1, 0x3C), 0, ""},
        {"down", {scan::down, 0}, 317, kt(1, 0x3D), 0, ""},
        {"HOME/CLR", {scan::home, 0}, 318, kt(1, 0x3E), 0, ""},
        {"HELP without a help page", {scan::help, 0}, 319, kt(1, 0x3F), 0, ""},
        {"SHIFT+HOME/CLR", {scan::home, 0, shift_bit}, 0x1140, kt(0x11, 0x40), 0, ""},
        {"CTRL+up", {scan::up, 0, ctrl_bit}, 0x213A, kt(0x21, 0x3A), 0, ""},
        {"SHIFT+RETURN", {scan::ret, 0x0D, shift_bit}, 0x100D, kt(0x10, 0x0D), 0x0D, ""},
        {"CTRL+RETURN", {scan::ret, 0x0D, ctrl_bit}, 0x200D, kt(0x20, 0x0D), 0x0D, ""},
        {"CTRL+ESC", {scan::esc, 0x1B, ctrl_bit}, 0x201B, kt(0x20, 0x1B), 0x1B, ""},
        {"CTRL+BS", {scan::bs, 0x08, ctrl_bit}, 0x2008, kt(0x20, 0x08), 0x08, ""},
        {"CTRL+TAB", {scan::tab, 0x09, ctrl_bit}, 0x2009, kt(0x20, 0x09), 0x09, ""},
        {"SHIFT+TAB", {scan::tab, 0x09, shift_bit}, 0x1009, kt(0x10, 0x09), 0x09, ""},
        {"CTRL+SHIFT+down", {scan::down, 0, ctrl_bit | shift_bit}, 0x313D, kt(0x31, 0x3D), 0, ""},
        {"SHIFT+letter", {scan::none, 'Q', shift_bit}, 0x1051, kt(0x10, 'Q'), 'Q', ""},
        {"CTRL+SPACE is no CTRL key", {scan::space, 0x20, ctrl_bit}, 0x20, kt(0, 0x20), 0x20, ""},
        {"CTRL+f2", {static_cast<std::uint8_t>(scan::f1 + 1), 0, ctrl_bit}, 355, kt(0, 0x01), 0x01, "B"},
        {"f1", {scan::f1, 0}, 354, kt(0, 0x01), 0x01, "A"},
        {"f10", {static_cast<std::uint8_t>(scan::f1 + 9), 0}, 363, kt(0, 0x01), 0x01, "J"},
        {"SHIFT+f1", {scan::f1, 0, shift_bit}, 354, kt(0x10, 0x01), 0x01, "K"},
        {"SHIFT+f10", {static_cast<std::uint8_t>(scan::f1 + 9), 0, shift_bit}, 363, kt(0x10, 0x01), 0x01, "T"},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops what the previous row may have left, so the type-ahead checked below belongs to
        // this key alone.
        flush_keys();
        press_all({c.press});
        int code = 0;
        std::string text;
        // Starts at a value no row expects, so a read_key that left it unset would fail even in
        // the rows that want 0.
        std::uint8_t character = 0xAA;
        read_key(code, text, character);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(text, c.key_text);
        EXPECT_EQ(character, c.character);
        // For f1 this is "A": the letter is not part of the key text that read_key gives.
        EXPECT_EQ(take_typeahead(), c.typeahead);
    }
}

TEST_F(KeysTest, FunctionKeyWithShiftReleasedLateKeepsTheShiftLetter) {
    // The string of SHIFT+f1 was typed, but the shift state had gone by the time it was read.
    pc98().kb.buffer.push_back({0x01, scan::f1, 0});
    // Goes straight into the buffer, because a Press would carry its shift state along. The fields
    // here are character, scan code, shift state, while a Press starts with the scan code.
    pc98().kb.buffer.push_back({'K', scan::f1, 0});
    int code = 0;
    std::string text;
    std::uint8_t character = 0;
    read_key(code, text, character);
    EXPECT_EQ(code, 354);
    // The two parts are joined, so the test accepts K in either the key text or the type-ahead.
    // The high byte is 0 because SHIFT was already up.
    EXPECT_EQ(text + take_typeahead(), kt(0, 1) + "K");
}

TEST_F(KeysTest, HelpKeyShowsTheHelpPageOnlyWhenThereIsOneAndHelpIsNotBusy) {
    static int shown = 0;
    shown = 0;
    ui().show_help_hook = [](int page) { shown = page; };
    ui().help_page = 7;
    // The 'x' gives wait_key something to return once HELP has been used up.
    press_all({{scan::help, 0}, k_char('x')});
    EXPECT_EQ(wait_key(), 'x');  // the HELP key was taken by the help page
    EXPECT_EQ(shown, 7);

    shown = 0;
    // The page is still 7, so the busy flag alone makes HELP arrive as an ordinary key.
    ui().help_busy = true;
    press_all({{scan::help, 0}});
    int code = 0;
    std::string text;
    std::uint8_t character = 0;
    read_key(code, text, character);
    EXPECT_EQ(code, key::help);
    EXPECT_EQ(shown, 0);
    ui().show_help_hook = nullptr;
}

TEST_F(KeysTest, FunctionKeysAreProgrammedAndTheSystemStringsComeBack) {
    const std::array<std::uint8_t, 16> system = key_string("dir");
    fkey_define(1, system);
    // Has to come before program_function_keys, which overwrites the string that the restore must
    // bring back.
    save_function_keys();
    program_function_keys();
    std::array<std::uint8_t, 16> now{};
    fkey_read(1, now);
    EXPECT_EQ(now[0], 0x01);
    EXPECT_EQ(now[1], 'A');
    EXPECT_EQ(now[2], 0);
    fkey_read(31, now);
    EXPECT_EQ(now[0], 0x1C);
    EXPECT_EQ(now[1], 0x1B);
    set_function_key(5, "0123456789ABCDEFGH");  // cut to 16 bytes
    fkey_read(5, now);
    // The ten digits and A to F fill all 16 bytes, so G and H are lost and no closing zero fits.
    EXPECT_EQ(now[15], 'F');
    restore_function_keys();
    fkey_read(1, now);
    EXPECT_EQ(now, system);
}

TEST_F(KeysTest, TypeAheadIsTakenOrFlushed) {
    press_all({k_char('a'), k_char('b')});
    // poll_key takes one key and leaves 'b' waiting; with nothing waiting it gives 0.
    EXPECT_EQ(poll_key(), 'a');
    EXPECT_EQ(take_typeahead(), "b");
    EXPECT_EQ(poll_key(), 0);
    press_all({k_char('c')});
    flush_keys();
    EXPECT_EQ(poll_key(), 0);
    press_all({k_char('z')});
    EXPECT_EQ(read_raw_key(), 'z');
}

TEST_F(KeysTest, WaitSecondsIsCalibratedAgainstTheClock) {
    std::int64_t start = virtual_ms();
    wait_seconds(1);  // the first call measures, and waits at most two seconds doing it
    std::int64_t first = virtual_ms() - start;
    EXPECT_GE(first, 900);
    EXPECT_LE(first, 2100);
    start = virtual_ms();
    // The bounds are tighter than for the first call, which has to measure while it waits: 2900 to
    // 3200 ms for three seconds.
    wait_seconds(3);
    std::int64_t took = virtual_ms() - start;
    EXPECT_GE(took, 2900);
    EXPECT_LE(took, 3200);
}

TEST_F(KeysTest, BeepSwitchesTheBuzzerOnAndOffAndANegativeLengthWaits) {
    int beeps = pc98().beeps;
    std::int64_t start = virtual_ms();
    beep(-300);
    EXPECT_EQ(pc98().beeps, beeps + 1);
    EXPECT_FALSE(pc98().buzzer_on);
    // The wait is over before beep returns, and 10 ms of slack is allowed on the 300.
    EXPECT_GE(virtual_ms() - start, 290);
    beep(50);
    EXPECT_EQ(pc98().beeps, beeps + 2);
    EXPECT_FALSE(pc98().buzzer_on);
}

TEST_F(KeysTest, ExitKeyListsAreBuiltAndSearched) {
    std::string list = exit_keys({kt_function, kt_tab}, mark_restore);
    // Each key text is followed by FFh and the mark comes last: 00 01 FF 00 09 FF FE.
    EXPECT_EQ(list, kt(0, 1) + "\xFF" + kt(0, 9) + "\xFF\xFE");
    EXPECT_TRUE(in_exit_list(kt_tab, list));
    EXPECT_FALSE(in_exit_list(kt_return, list));
    // 0x136 + 0x1000 = 0x1136, which splits into 11h and 36h.
    EXPECT_EQ(key_text_of(key::roll_up + key::shift), kt(0x11, 0x36));
}

TEST_F(KeysTest, AOneKeyAnswerByFunctionKeyLeavesNoLetterBehind) {
    // f3 types 01h "C": a prompt that takes any key must not leave "C" for the next menu's hot keys,
    // while CTRL+A (01h too) keeps the key typed after it.
    press_all({{static_cast<std::uint8_t>(scan::f1 + 2), 0}, k_char('x')});
    // Both keys answer 01h, so only the next poll shows whether the letter was dropped or the
    // typed key kept.
    EXPECT_EQ(wait_answer_key(), 0x01);
    EXPECT_EQ(poll_key(), 'x');
    press_all({{scan::none, 0x01, ctrl_bit}, k_char('x')});
    EXPECT_EQ(wait_answer_key(), 0x01);
    EXPECT_EQ(poll_key(), 'x');
}

}  // namespace
}  // namespace talyx::test
