// The key-reading loop, key codes and key texts, type-ahead, function-key programming, buzzer and
// calibrated waits.
#include "ui/keys.h"

#include <array>

#include "machine/console_driver.h"
#include "machine/keyboard.h"
#include "machine/machine.h"
#include "machine/machine_services.h"
#include "ui/message_box.h"
#include "ui/screen.h"
#include "ui/ui_state.h"

namespace talyx {
namespace {

// How long one pass of the waiting loop lets the host wait for input: short enough for the clock.
constexpr int key_wait_slice_ms = 200;

// The keys whose characters read_key shifts by 125h. The scan code is needed because the same
// characters also come from CTRL with a letter: 1Ah is HELP here, but CTRL+Z elsewhere.
bool is_cursor_block_scan(std::uint8_t s) { return s >= 0x36 && s <= 0x3F; }
bool is_function_key_scan(std::uint8_t s) { return s >= 0x62 && s <= 0x6B; }

// A character already typed, with a 1Ch prefix replaced by the character after it; 0 when none.
std::uint8_t poll_console() {
    std::uint8_t c = dos_direct_input();
    if (c == 0x1C) {
        std::uint8_t next = dos_direct_input();
        while (next == 0) {  // the prefix and its character are typed together; wait if they are not
            wait_for_key_event(key_wait_slice_ms);
            next = dos_direct_input();
        }
        c = next;
    }
    return c;
}

// At 100 ms a pass, a second measures as about ten passes, and a stopped clock ends the
// measurement after about ten seconds.
constexpr int pass_sleep_ms = 100;
// A clock that does not move must not hang the program: no wait counts past this many passes.
constexpr int max_passes = 100;

// Returns at the start of a fresh second, so that wait_seconds measures a whole one; gives up
// after 1000 naps of 10 ms.
void wait_for_second_change() {
    int start = time_of_day().second;
    for (int i = 0; i < max_passes * 10 && time_of_day().second == start; ++i) delay_ms(10);
}

}  // namespace

std::string key_text_of(int code) {
    std::string text(2, '\0');
    text[0] = static_cast<char>((code >> 8) & 0xFF);
    text[1] = static_cast<char>(code & 0xFF);
    return text;
}

// With RETURN and the mark FCh the list is 00h 0Dh FFh FCh; mark 0 adds nothing.
std::string exit_keys(std::initializer_list<std::string_view> texts, char mark) {
    std::string list;
    for (std::string_view t : texts) {
        list += t;
        list += '\xFF';
    }
    if (mark != 0) list += mark;
    return list;
}

// The search ignores entry borders, but a two-byte key text can match across two entries only if
// it holds FFh itself.
bool in_exit_list(std::string_view key_text, std::string_view exit_key_list) {
    return exit_key_list.find(key_text) != std::string_view::npos;
}

bool result_key_is(std::string_view result, std::string_view key_text) { return result.substr(0, 2) == key_text; }

// The letter is the first type-ahead byte after the key text, so it must not have been dropped
// before the result was put together.
bool result_function_key_is(std::string_view result, char letter) {
    return result_key_is(result, kt_function) && result.size() > 2 && result[2] == letter;
}

std::uint8_t wait_key() {
    std::uint8_t c = 0;
    for (;;) {
        show_clock();
        c = poll_console();
        if (c == 0x1A && is_cursor_block_scan(kb_last_scan())) {  // the HELP key
            if (!ui().box_closed) close_message_box();
            // help_busy keeps HELP pressed inside the hook from starting it again; in that case,
            // or with no page set, HELP is returned as 1Ah. After the hook, c = 0 keeps the loop
            // waiting.
            if (!ui().help_busy && ui().help_page > 0 && ui().show_help_hook != nullptr) {
                ui().help_busy = true;
                ui().show_help_hook(ui().help_page);
                ui().help_busy = false;
                c = 0;
            }
        }
        if (c != 0) break;
        if (!dos_input_status()) wait_for_key_event(key_wait_slice_ms);
    }
    if (!ui().box_closed) close_message_box();
    return c;
}

// The scan code and shift state belong to the last key read, so they are taken right after
// wait_key. HELP gives 1Ah + 125h = 319, with character 0 so that it is not taken for text.
void read_key(int& code, std::string& key_text, std::uint8_t& character) {
    std::uint8_t c = wait_key();
    if (c == 0x1C) c = wait_key();
    std::uint8_t s = kb_last_scan();
    std::uint8_t shift = kb_shift_state();
    code = c;
    if (is_cursor_block_scan(s)) {
        code += 0x125;
        c = 0;
    }
    // Only these keys get the CTRL offset; CTRL with a letter already has a code of its own, such
    // as 5 for CTRL+E. SHIFT is added to whatever was typed, so a shifted "A" has code 1041h.
    if ((shift & ctrl_bit) != 0 &&
        (s == scan::esc || s == scan::bs || s == scan::tab || s == scan::ret || is_cursor_block_scan(s)))
        code += key::ctrl;
    if ((shift & shift_bit) != 0) code += key::shift;
    // The text is built before the function-key code replaces the character's: f1 has text 00h 01h
    // but code 62h + 100h = 354. Shifted f1 has the same code, and only its text 10h 01h tells
    // them apart.
    key_text = key_text_of(code);
    if (is_function_key_scan(s)) code = s + 0x100;
    character = c;
}

// Reads raw bytes, so a 1Ch prefix stays in the string.
std::string take_typeahead() {
    std::string typed;
    for (std::uint8_t c = dos_direct_input(); c != 0; c = dos_direct_input()) typed += static_cast<char>(c);
    return typed;
}

void flush_keys() {
    while (dos_direct_input() != 0) {}
}

std::uint8_t poll_key() {
    ++pc98().kb.job_polls;
    return dos_direct_input();
}

void drop_function_key_letter(std::string_view key_text) {
    // CTRL+A has the key text 00h 01h as well: only a function key's scan code leaves a letter behind.
    if ((key_text == kt_function || key_text == kt_shift_function) && is_function_key_scan(kb_last_scan()))
        (void)dos_direct_input();
}

// Only the character is known here, so 01h may be CTRL+A or a function key, shifted or not;
// drop_function_key_letter decides by scan code.
std::uint8_t wait_answer_key() {
    const std::uint8_t c = wait_key();
    if (c == 0x01) drop_function_key_letter(kt_function);
    return c;
}

std::uint8_t prompt_key(int col, int row) {
    locate_cursor(col, row);
    set_cursor(1);
    const std::uint8_t c = wait_answer_key();
    set_cursor(0);
    return c;
}

// Bypasses wait_key: no clock, no HELP, no closing of the message box, and a 1Ch prefix comes back
// as a byte of its own.
std::uint8_t read_raw_key() {
    while (!dos_input_status()) wait_for_key_event(key_wait_slice_ms);
    return dos_read_char();
}

// Must run before program_function_keys, or the program's own strings would be saved as the ones
// to restore.
void save_function_keys() {
    for (int n = 1; n <= 31; ++n) fkey_read(n, ui().saved_function_keys[static_cast<std::size_t>(n)]);
    ui().function_keys_saved = true;
}

void restore_function_keys() {
    if (!ui().function_keys_saved) return;
    for (int n = 1; n <= 31; ++n) fkey_define(n, ui().saved_function_keys[static_cast<std::size_t>(n)]);
}

void set_function_key(int number, std::string_view text) {
    std::array<std::uint8_t, 16> padded{};
    for (std::size_t i = 0; i < text.size() && i < padded.size(); ++i) padded[i] = static_cast<std::uint8_t>(text[i]);
    fkey_define(number, padded);
}

// Strings 1-20 send 01h and a letter from "A" to "T", which read_key leaves in the type-ahead.
// Strings 21-30 send 1Ch and 11h-1Ah; poll_console strips the prefix and read_key makes 310-319 of
// the rest. String 31 ends as 1Bh + 125h + 1000h = 1140h with SHIFT held, the code of
// key::shift_home.
void program_function_keys() {
    for (int n = 1; n <= 10; ++n) set_function_key(n, std::string{'\x01', static_cast<char>('A' + n - 1)});
    for (int n = 11; n <= 20; ++n) set_function_key(n, std::string{'\x01', static_cast<char>('K' + n - 11)});
    for (int n = 21; n <= 30; ++n) set_function_key(n, std::string{'\x1C', static_cast<char>(0x11 + n - 21)});
    set_function_key(31, std::string{'\x1C', '\x1B'});
}

// A negative length is a time in milliseconds; zero or more is a count of empty loop turns, which
// volatile keeps from being optimized away.
void beep(int length) {
    buzzer(true);
    if (length < 0) {
        delay_ms(-length);
    } else {
        volatile int counter = 0;
        while (counter < length) counter = counter + 1;
    }
    buzzer(false);
}

void wait_seconds(int n) {
    if (ui().passes_per_second == 0) {
        wait_for_second_change();
        int start = time_of_day().second;
        int passes = 0;
        while (passes < max_passes && time_of_day().second == start) {
            delay_ms(pass_sleep_ms);
            ++passes;
        }
        // Zero means "not measured yet", so at least one pass is stored.
        if (passes == 0) passes = 1;
        ui().passes_per_second = passes;
        --n;  // the measurement itself took one second
    }
    // Each pass reads the clock as the measuring loop did, so that both take the same time.
    for (int i = 0; i < n; ++i)
        for (int p = 0; p < ui().passes_per_second; ++p) {
            (void)time_of_day();
            delay_ms(pass_sleep_ms);
        }
}

}  // namespace talyx
