#pragma once
// The emulated keyboard: typed characters with their scan codes, programmable key strings, DOS key services.
#include <array>
#include <cstdint>
#include <deque>
#include <string_view>

namespace talyx {

// Keyboard. Every typed character carries the scan code of the key that typed it and the shift state
// at that moment; reading a character sets the last-scan-code register and the shift-state byte to them.
inline constexpr std::uint8_t shift_bit = 0x01;
inline constexpr std::uint8_t ctrl_bit = 0x10;

// PC-98 scan codes of the keys the program tests.
namespace scan {
inline constexpr std::uint8_t esc = 0x00, bs = 0x0E, tab = 0x0F, ret = 0x1C, space = 0x34;
inline constexpr std::uint8_t roll_up = 0x36, roll_down = 0x37, ins = 0x38, del = 0x39;
inline constexpr std::uint8_t up = 0x3A, left = 0x3B, right = 0x3C, down = 0x3D;
inline constexpr std::uint8_t home = 0x3E, help = 0x3F;
inline constexpr std::uint8_t f1 = 0x62;    // f1 .. f10 = 62h .. 6Bh
inline constexpr std::uint8_t none = 0x80;  // an ordinary character key (letters, digits, bursts)
}  // namespace scan

struct TypedChar {
    std::uint8_t ch;
    std::uint8_t scan;
    std::uint8_t shift;
};

struct Keyboard {
    std::deque<TypedChar> buffer;
    std::uint8_t last_scan = scan::none;
    std::uint8_t shift_state = 0;
    // Programmable key strings 1-31 (index 0 unused), 16 bytes each, zero padded:
    // 1-10 f1-f10, 11-20 SHIFT+f1-f10, 21-30 ROLL UP, ROLL DOWN, INS, DEL, up, left, right, down,
    // HOME/CLR, HELP; 31 SHIFT+HOME/CLR.
    std::array<std::array<std::uint8_t, 16>, 32> fkey{};
    int system_key_mode = 1;      // 0 while the program has the console, 1 when DOS has it
    std::uint64_t job_polls = 0;  // polls of a running job for ESC (poll_key), counted for key scripts
};

// A key pressed on the emulated keyboard (called by hosts and the key script). A key that has a
// programmable string types that string; any other key types ch. ch 0 with no string types nothing.
void key_press(std::uint8_t scan_code, std::uint8_t ch, std::uint8_t shift);
// A burst of characters typed at once (composed Japanese text), each with scan::none.
void key_type_burst(std::string_view sjis);
// The programmable key number (1-31) of a key, or 0.
int fkey_number(std::uint8_t scan_code, std::uint8_t shift);
// The system's own key strings, which a fresh machine starts with (documented in docs/HOST.md).
void set_system_fkeys(Keyboard& kb);

// DOS keyboard services. The non-waiting read gives 0 when no key is there.
std::uint8_t dos_direct_input();  // function 06h, DL = FFh
bool dos_input_status();          // function 0Bh
std::uint8_t dos_read_char();     // function 07h: waits
std::uint8_t kb_last_scan();
std::uint8_t kb_shift_state();
void fkey_read(int number, std::array<std::uint8_t, 16>& out);
void fkey_define(int number, const std::array<std::uint8_t, 16>& text);
void system_key_mode(int mode);  // INT DCh CL = 0Fh: 0 the program has the console, 1 DOS

// Waits (up to max_ms of host time) until a key has been typed. The program calls this whenever it
// waits for a key and the buffer is empty; the headless host presses the next key of its script here.
void wait_for_key_event(int max_ms);

}  // namespace talyx
