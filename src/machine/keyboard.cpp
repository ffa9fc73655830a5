/*
 * Queues typed bytes with the scan code and shift state they came from, and hands them out one at
 * a time to the DOS-style input calls. The host feeds the queue through key_press and
 * key_type_burst while it is polled or waited for. key_press replaces a programmable key by its
 * defined string. The scan and shift registers change when a byte is taken, not when the key is
 * pressed, so they describe the byte last read.
 */
#include "machine/keyboard.h"

// The emulated keyboard: typed-character buffer, scan and shift registers, programmable key strings.
#include "machine/host_interface.h"
#include "machine/machine.h"

namespace talyx {
namespace {

void push_char(std::uint8_t ch, std::uint8_t scan_code, std::uint8_t shift) {
    pc98().kb.buffer.push_back(TypedChar{ch, scan_code, shift});
}

// The buffer must not be empty; callers test it first.
TypedChar take_char() {
    Keyboard& kb = pc98().kb;
    TypedChar c = kb.buffer.front();
    kb.buffer.pop_front();
    kb.last_scan = c.scan;
    kb.shift_state = c.shift;
    return c;
}

bool valid_key_number(int number) { return number >= 1 && number <= 31; }

}  // namespace

int fkey_number(std::uint8_t scan_code, std::uint8_t shift) {
    if (scan_code >= scan::f1 && scan_code <= scan::f1 + 9)
        return scan_code - scan::f1 + 1 + ((shift & shift_bit) ? 10 : 0);
    // Must come before the range test below, which would give HOME/CLR its unshifted number, 29.
    // Function keys add 10 with SHIFT, so SHIFT+f3 is 13.
    if (scan_code == scan::home && (shift & shift_bit)) return 31;
    if (scan_code >= scan::roll_up && scan_code <= scan::help) return scan_code - scan::roll_up + 21;
    return 0;
}

void key_press(std::uint8_t scan_code, std::uint8_t ch, std::uint8_t shift) {
    int number = fkey_number(scan_code, shift);
    // A first byte of 0 means no string is defined, and the key then types its own character, if
    // it has one.
    if (number > 0 && pc98().kb.fkey[static_cast<std::size_t>(number)][0] != 0) {
        for (std::uint8_t b : pc98().kb.fkey[static_cast<std::size_t>(number)]) {
            // The string ends at the first zero byte or after all 16; each byte carries the scan
            // code and shift of the one key.
            if (b == 0) break;
            push_char(b, scan_code, shift);
        }
        return;
    }
    if (ch != 0) push_char(ch, scan_code, shift);
}

void key_type_burst(std::string_view sjis) {
    for (char c : sjis) push_char(static_cast<std::uint8_t>(c), scan::none, 0);
}

// Returns 0 at once when nothing is typed, leaving both registers unchanged.
std::uint8_t dos_direct_input() {
    host().poll_input();
    if (pc98().kb.buffer.empty()) return 0;
    return take_char().ch;
}

bool dos_input_status() {
    host().poll_input();
    return !pc98().kb.buffer.empty();
}

std::uint8_t dos_read_char() {
    host().poll_input();
    // A wait can end without a key, so the buffer is tested again each time round.
    while (pc98().kb.buffer.empty()) {
        wait_for_key_event(1000);
        host().poll_input();
    }
    return take_char().ch;
}

std::uint8_t kb_last_scan() { return pc98().kb.last_scan; }
std::uint8_t kb_shift_state() { return pc98().kb.shift_state; }

void fkey_read(int number, std::array<std::uint8_t, 16>& out) {
    out.fill(0);
    if (valid_key_number(number)) out = pc98().kb.fkey[static_cast<std::size_t>(number)];
}

void fkey_define(int number, const std::array<std::uint8_t, 16>& text) {
    if (valid_key_number(number)) pc98().kb.fkey[static_cast<std::size_t>(number)] = text;
}

void system_key_mode(int mode) { pc98().kb.system_key_mode = mode; }

void wait_for_key_event(int max_ms) {
    // With a key already queued there is no wait and no redraw. Otherwise the page is presented
    // first, so that the screen is current while the program waits.
    if (!pc98().kb.buffer.empty()) return;
    host().present();
    host().wait_input(max_ms);
}

void set_system_fkeys(Keyboard& kb) {
    // Clears every string first, so earlier definitions are lost and each new one is
    // zero-terminated.
    for (auto& k : kb.fkey) k.fill(0);
    auto define = [&kb](int number, std::initializer_list<std::uint8_t> bytes) {
        std::size_t i = 0;
        for (std::uint8_t b : bytes) kb.fkey[static_cast<std::size_t>(number)][i++] = b;
    };
    // f1-f10: ESC "S" and the digits 1-9, 0; SHIFT+f1-f10: ESC "T" and the same digits.
    for (int i = 0; i < 10; ++i) {
        auto digit = static_cast<std::uint8_t>(i == 9 ? '0' : '1' + i);
        define(1 + i, {0x1B, 'S', digit});
        define(11 + i, {0x1B, 'T', digit});
    }
    define(21, {0x1B, 'v'});  // ROLL UP
    define(22, {0x1B, 'w'});  // ROLL DOWN
    define(23, {0x1B, 'P'});  // INS
    define(24, {0x7F});       // DEL
    define(25, {0x0B});       // up
    define(26, {0x08});       // left
    define(27, {0x0C});       // right
    define(28, {0x0A});       // down
    define(29, {0x1E});       // HOME/CLR
    define(30, {0x1B, 'H'});  // HELP
    define(31, {0x1A});       // SHIFT+HOME/CLR (clear)
}

}  // namespace talyx
