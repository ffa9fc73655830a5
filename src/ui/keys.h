#pragma once
// Keys: the key-reading loop (clock, HELP), key codes and key texts, exit-key lists, function-key strings,
// the buzzer and waits.
#include <cstdint>
#include <string>
#include <string_view>

namespace talyx {

// Key codes that screens test.
namespace key {
inline constexpr int ret = 13, esc = 27, bs = 8, tab = 9;
inline constexpr int ctrl_e = 5, ctrl_x = 24, ctrl_s = 19, ctrl_d = 4, ctrl_g = 7, ctrl_v = 22;
inline constexpr int roll_up = 310, roll_down = 311, ins = 312, del = 313;
inline constexpr int up = 314, left = 315, right = 316, down = 317, home = 318, help = 319;
inline constexpr int f1 = 354;  // f1 .. f10 = 354 .. 363
inline constexpr int shift = 0x1000, ctrl = 0x2000;
// SHIFT+HOME/CLR: its string 1Ch 1Bh is read as a cursor-block key with the character 1Bh.
inline constexpr int shift_home = 0x1140;
}  // namespace key

// Key texts (two bytes: high byte of the code, then its low byte) and exit-key lists.
// An exit-key list is key texts each followed by FFh; its last byte may be a mark:
// FCh keeps the cursor visible, FDh skips saving the screen under the window, FEh restores it.
inline const std::string kt_return("\x00\x0D", 2);
inline const std::string kt_escape("\x00\x1B", 2);
inline const std::string kt_function("\x00\x01", 2);        // every unshifted function key
inline const std::string kt_shift_function("\x10\x01", 2);  // every shifted function key
inline const std::string kt_shift_return("\x10\x0D", 2);
inline const std::string kt_bs("\x00\x08", 2);
inline const std::string kt_tab("\x00\x09", 2);
inline const std::string kt_space("\x00\x20", 2);
inline const std::string kt_ctrl_d("\x00\x04", 2);
// A key text of a special key (code 310-319, with optional shift/ctrl offsets).
std::string key_text_of(int code);
// Builds an exit-key list from key texts (each gets its FFh) and an optional mark byte.
std::string exit_keys(std::initializer_list<std::string_view> texts, char mark = 0);
inline const std::string idle_list = "idle";
inline constexpr char mark_keep_cursor = static_cast<char>(0xFC);
inline constexpr char mark_no_save = static_cast<char>(0xFD);
inline constexpr char mark_restore = static_cast<char>(0xFE);

std::uint8_t wait_key();
void read_key(int& code, std::string& key_text, std::uint8_t& character);
std::string take_typeahead();
void flush_keys();
std::uint8_t poll_key();  // 0 when no key
std::uint8_t read_raw_key();
// After a function key that a screen does not take: drops its letter from the type-ahead, so that the
// letter is not read as a key of its own (a hot key "A" to "T").
void drop_function_key_letter(std::string_view key_text);
// wait_key for a one-key answer: a function key answers with 01h and its letter is dropped, so that it
// is not read as a hot key by the next menu.
std::uint8_t wait_answer_key();
// One key at a prompt (wait_answer_key), with the cursor shown at (col, row) while it is awaited.
std::uint8_t prompt_key(int col, int row);

void save_function_keys();
void restore_function_keys();
void program_function_keys();
void set_function_key(int number, std::string_view text);

void beep(int length);
void wait_seconds(int n);

// True when key_text occurs in an exit-key list.
bool in_exit_list(std::string_view key_text, std::string_view exit_key_list);
// True when the result of a menu or field (its key text, then the type-ahead) begins with key_text.
bool result_key_is(std::string_view result, std::string_view key_text);
// True when that result is an unshifted function key whose letter is letter ('A' for f1).
bool result_function_key_is(std::string_view result, char letter);

}  // namespace talyx
