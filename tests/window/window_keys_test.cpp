// The window's key table: SDL's scan codes and modifiers to the PC-98 keys the terminal's mapping gives
// them, and text input to characters and bursts.
#include "window/window_keys.h"

#include <gtest/gtest.h>

#include "machine/keyboard.h"

namespace talyx {
namespace {

// Plain ASCII gives one key per character, while a run of other characters is gathered into a
// single burst that carries its Shift-JIS bytes.
TEST(WindowKeys, TextInputIsTypedAsTheTerminalTypesIt) {
    int dropped = 0;
    auto keys = window_text_keys("a ", dropped);
    ASSERT_EQ(keys.size(), 2u);
    // A letter that comes as text has no scan code, only its character; the blank below is the
    // exception and brings the scan code of its own key.
    EXPECT_EQ(keys[0].scan, scan::none);
    EXPECT_EQ(keys[0].ch, 'a');
    EXPECT_EQ(keys[1].scan, scan::space);
    EXPECT_EQ(keys[1].ch, 0x20);
    // The four escaped bytes are one character, U+1F600, which Shift-JIS cannot hold: it is left
    // out and counted once in dropped, and the characters before it still arrive.
    keys = window_text_keys("漢ｱ\xF0\x9F\x98\x80x", dropped);  // composed text with an emoji, then "x"
    // Four characters make two keys: 漢 (8A BF) and the half-width ｱ (B1) share one three-byte
    // burst, and "x" is a key by itself.
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_TRUE(keys[0].burst);
    EXPECT_EQ(keys[0].sjis, "\x8A\xBF\xB1");
    EXPECT_EQ(dropped, 1);
    EXPECT_EQ(keys[1].ch, 'x');
}

#ifdef TALYX_WITH_SDL2
TEST(WindowKeys, TheKeyTable) {
    constexpr std::uint16_t none = KMOD_NONE, shift = KMOD_LSHIFT, ctrl = KMOD_LCTRL;
    // Takes the scan code, the character (0 for a key that types none) and the shift bits, in the
    // order of WindowKey's fields after the kind.
    const auto press = [](std::uint8_t s, std::uint8_t ch, std::uint8_t sh) {
        return WindowKey{WindowKeyKind::press, s, ch, sh};
    };
    const struct {
        const char* name;
        SDL_Scancode key;
        std::uint16_t mod;
        WindowKey want;
    } cases[] = {
        {"F1", SDL_SCANCODE_F1, none, press(0x62, 0, 0)},
        {"F10", SDL_SCANCODE_F10, none, press(0x6B, 0, 0)},
        {"Shift+F3", SDL_SCANCODE_F3, shift, press(0x64, 0, shift_bit)},
        {"F11", SDL_SCANCODE_F11, none, press(0x62, 0, shift_bit)},
        {"F12", SDL_SCANCODE_F12, none, press(0x63, 0, shift_bit)},
        {"Shift+F12", SDL_SCANCODE_F12, shift, {WindowKeyKind::screenshot}},
        {"Print Screen", SDL_SCANCODE_PRINTSCREEN, none, {WindowKeyKind::screenshot}},
        {"PageDown", SDL_SCANCODE_PAGEDOWN, none, press(scan::roll_up, 0, 0)},
        {"PageUp", SDL_SCANCODE_PAGEUP, none, press(scan::roll_down, 0, 0)},
        {"Insert", SDL_SCANCODE_INSERT, none, press(scan::ins, 0, 0)},
        {"Delete", SDL_SCANCODE_DELETE, none, press(scan::del, 0, 0)},
        {"Up", SDL_SCANCODE_UP, none, press(scan::up, 0, 0)},
        {"Left", SDL_SCANCODE_LEFT, none, press(scan::left, 0, 0)},
        {"Right", SDL_SCANCODE_RIGHT, none, press(scan::right, 0, 0)},
        {"Down", SDL_SCANCODE_DOWN, none, press(scan::down, 0, 0)},
        {"Ctrl+Down", SDL_SCANCODE_DOWN, ctrl, press(scan::down, 0, ctrl_bit)},
        {"Home", SDL_SCANCODE_HOME, none, press(scan::home, 0, 0)},
        {"Shift+Home", SDL_SCANCODE_HOME, shift, press(scan::home, 0, shift_bit)},
        {"End", SDL_SCANCODE_END, none, press(scan::help, 0, 0)},
        {"Backspace", SDL_SCANCODE_BACKSPACE, none, press(scan::bs, 0x08, 0)},
        {"Tab", SDL_SCANCODE_TAB, none, press(scan::tab, 0x09, 0)},
        {"Shift+Tab", SDL_SCANCODE_TAB, shift, press(scan::tab, 0x09, shift_bit)},
        {"Esc", SDL_SCANCODE_ESCAPE, none, press(scan::esc, 0x1B, 0)},
        {"Enter", SDL_SCANCODE_RETURN, none, press(scan::ret, 0x0D, 0)},
        {"keypad Enter", SDL_SCANCODE_KP_ENTER, none, press(scan::ret, 0x0D, 0)},
        {"Shift+Enter", SDL_SCANCODE_RETURN, shift, press(scan::ret, 0x0D, shift_bit)},
        {"Ctrl+A", SDL_SCANCODE_A, ctrl, press(scan::none, 0x01, ctrl_bit)},
        {"Ctrl+Z", SDL_SCANCODE_Z, ctrl, press(scan::none, 0x1A, ctrl_bit)},
        {"Ctrl+H", SDL_SCANCODE_H, ctrl, press(scan::bs, 0x08, 0)},
        {"Ctrl+I", SDL_SCANCODE_I, ctrl, press(scan::tab, 0x09, 0)},
        {"Ctrl+J", SDL_SCANCODE_J, ctrl, press(scan::ret, 0x0D, shift_bit)},
        {"Ctrl+M", SDL_SCANCODE_M, ctrl, press(scan::ret, 0x0D, 0)},
        // Printable keys and the keypad's digits press nothing: their text comes as text input.
        {"a", SDL_SCANCODE_A, none, {}},
        {"Shift+a", SDL_SCANCODE_A, shift, {}},
        {"Space", SDL_SCANCODE_SPACE, none, {}},
        {"keypad 5", SDL_SCANCODE_KP_5, none, {}},
        {"Shift", SDL_SCANCODE_LSHIFT, shift, {}},
    };
    // The whole key is compared, so a stray shift bit fails too; EXPECT lets the loop go on, and
    // one run names every wrong row.
    for (const auto& c : cases) EXPECT_EQ(window_key(c.key, c.mod), c.want) << c.name;
}
#endif

}  // namespace
}  // namespace talyx
