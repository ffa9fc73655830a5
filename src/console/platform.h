#pragma once
// The emulated PC-9801 and MS-DOS: the machine every screen and file operation of the program runs on.
// Plain data plus free functions. Nothing in here talks to the host directly: the host (headless,
// terminal, ...) sits behind the Host record of operations, and file services map DOS paths onto host
// directories through the drive map (console/dos_files.h).
#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace talyx {

// ---------------------------------------------------------------------------------------------
// Text display: two pages (0 shown, 1 hidden) of 80 x 25 cells. A cell is a 16-bit character code
// word and an attribute byte. Single-byte characters are stored as the byte with a zero high byte;
// a double-width character fills two cells with the JIS code (first byte - 20h low, second byte high),
// the right-hand cell with 80h added to the high byte.
inline constexpr int text_cols = 80;
inline constexpr int text_rows = 25;
inline constexpr int text_cells = text_cols * text_rows;

struct TextPage {
    std::array<std::uint16_t, text_cells> code{};
    std::array<std::uint8_t, text_cells> attr{};
};

// Attribute bits of a cell.
inline constexpr std::uint8_t attr_shown = 0x01;      // 0: secret (not shown)
inline constexpr std::uint8_t attr_blink = 0x02;
inline constexpr std::uint8_t attr_reverse = 0x04;
inline constexpr std::uint8_t attr_underline = 0x08;  // line along the bottom of the cell
inline constexpr std::uint8_t attr_vline = 0x10;      // line along the left edge of the cell
inline constexpr int attr_colour(std::uint8_t a) { return a >> 5; }  // 0-7: GRB bits (1 blue, 2 red, 4 green)

struct TextDisplay {
    TextPage page[2];
    int display_rows = 25;        // 20 or 25 (console driver "\e[>3h" / "\e[>3l")
    bool fkey_line_shown = false; // "\e[>1l" shows, "\e[>1h" hides the function-key display line
    int cursor_col = 1;           // 1-based
    int cursor_row = 1;
    int cursor_type = 1;          // 0 hidden, 1 normal, 2 and 3 further shapes, 4 overwrite
    std::uint8_t text_attr = 0xE1;  // attribute of text written through the console
    std::uint8_t console_colour = 7;// "\e[3<n>m" colour, ANSI numbering 0-7
    std::uint8_t startup_attr = 0xE1; // the attribute the console had when the program started
    std::string console_pending;      // an escape string or lead byte cut off at the end of a write
    int saved_col = 1, saved_row = 1; // "\e[s" / "\e[u"
};

// Cell index of (col, row), both 1-based.
inline int cell_index(int col, int row) { return (row - 1) * text_cols + (col - 1); }

// Shift-JIS character <-> cell code words.
// Converts a double-width Shift-JIS pair to the code word of its left cell (the right cell is +8000h).
std::uint16_t sjis_pair_to_cell(std::uint8_t lead, std::uint8_t trail);
// The Shift-JIS bytes of the character stored at a cell (1 or 2 bytes; for a right-hand cell the
// character it completes). Code 0 gives a blank.
std::string cell_to_sjis(std::uint16_t code);
// The same for a cell known to be a left-hand (or single) cell, such as the first cell of a pair whose
// right cell is code + 8000h; this also decodes the user-defined leads F0h-FFh without doubt.
std::string cell_left_to_sjis(std::uint16_t code);
// True when the code word is the right-hand half of a double-width character.
inline bool cell_is_right_half(std::uint16_t code) { return code > 0xFF && (code & 0x8000) != 0; }

// Writes text through the DOS console: escape strings are interpreted by the console driver
// ("\e[>3h" 20 rows, "\e[>3l" 25 rows, "\e[>1h" hide and "\e[>1l" show the function-key line,
// "\e[3<d>m" text colour, "\e[<row>;<col>H" cursor position, "\e[2J" clear); other bytes are written
// at the cursor with the current attribute and the cursor advances (CR, LF, BS handled).
// A trailing "$" terminator is not expected here: callers pass the text alone.
void dos_console_write(std::string_view text);
void text_set_cursor(int col, int row);
void text_set_cursor_type(int type);
void text_set_attr(std::uint8_t attr);   // colour bits 5-7, reverse bit 2, underline bit 3
void text_clear_screen();                // all 25 rows blank with the current attribute

// ---------------------------------------------------------------------------------------------
// Graphics plane: 640 x 400 pixels of colour indices 0-15 behind the text (console/graphics.h).
inline constexpr int gfx_width = 640;
inline constexpr int gfx_height = 400;

struct GraphicsPlane {
    std::vector<std::uint8_t> pixel = std::vector<std::uint8_t>(gfx_width * gfx_height, 0);
    bool started = false;
    int mode = 1;                 // 0: colours 0-7, 1: colours 0-15
    int vx1 = 0, vy1 = 0, vx2 = gfx_width - 1, vy2 = gfx_height - 1;  // viewport
    int background = 0;
    int draw_colour = 7;
    std::array<std::uint8_t, 8> fill_pattern{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    int fill_colour = 7;
    std::uint64_t generation = 0; // raised on every change, so a backend knows when to resample
};

// ---------------------------------------------------------------------------------------------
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
inline constexpr std::uint8_t f1 = 0x62;  // f1 .. f10 = 62h .. 6Bh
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
std::uint8_t dos_direct_input();      // function 06h, DL = FFh
bool dos_input_status();              // function 0Bh
std::uint8_t dos_read_char();         // function 07h: waits
std::uint8_t kb_last_scan();
std::uint8_t kb_shift_state();
void fkey_read(int number, std::array<std::uint8_t, 16>& out);
void fkey_define(int number, const std::array<std::uint8_t, 16>& text);
void set_system_key_mode(int mode);   // INT DCh CL = 0Fh

// Waits (up to max_ms of host time) until a key has been typed. The program calls this whenever it
// waits for a key and the buffer is empty; the headless host presses the next key of its script here.
void wait_for_key_event(int max_ms);

// ---------------------------------------------------------------------------------------------
// Time, buzzer, front end, printer, memory, child programs.
struct TimeOfDay {
    int hour = 12, minute = 0, second = 0, hundredths = 0;
};
struct DateOfDay {
    int year = 1993, month = 4, day = 1;
};
TimeOfDay time_of_day();
DateOfDay date_of_day();
void delay_ms(int ms);                // a wait for time to pass
void buzzer(bool on);

// The Japanese input front end: on Linux the terminal's input method composes text. A mode switch is
// recorded (visible to tests) and passed to a host command when one is configured.
void front_end_call(int interrupt_number, std::uint16_t ax);
// True when a front end has taken the interrupt vector (its vector differs from the next four).
bool front_end_present(int interrupt_number);

// Printer: bytes go to the configured sink (a file, appended, or a host command).
void printer_send(std::string_view bytes);
bool printer_ready();
void printer_close();                 // ends the output to the sink (a spooler command then prints)

// Memory budget of the DOS heap. Tables that grow on the heap charge it and ask it for free space.
std::int64_t mem_free();
std::int64_t mem_largest_block();
bool mem_take(std::int64_t bytes);    // false (and nothing taken) when the budget is exhausted
void mem_give(std::int64_t bytes);
std::int64_t heap_mark();
void heap_release(std::int64_t mark); // everything taken after the mark is given back
void set_memory_budget(std::int64_t bytes);
// The budget a TALYX_MEMORY value asks for: bytes, or with a K, M or G suffix; 64 MiB when unset or
// not a number.
std::int64_t memory_budget_from_env(const char* value);

// Runs a command line with the console handed back to the host and taken again afterwards.
// Returns the command's exit status. The command interpreter is COMSPEC, else the user's shell.
int run_program(const std::string& program, const std::string& parameters);

// Environment variables of the host, as Shift-JIS.
std::string dos_getenv(std::string_view name);

// Ends the program: hands the console back and exits with code.
[[noreturn]] void program_exit(int code);
// An unguarded file error or a failed heap allocation: ends at once with the console restored and a
// message naming the error number, which is also the exit code.
[[noreturn]] void fatal_error(int code);

// ---------------------------------------------------------------------------------------------
// The whole machine.
struct Pc98 {
    TextDisplay text;
    GraphicsPlane gfx;
    Keyboard kb;
    bool buzzer_on = false;
    int beeps = 0;                                   // buzzer switch-ons, for tests
    std::vector<std::pair<int, std::uint16_t>> front_end_calls;  // (interrupt, AX) for tests
    std::int64_t mem_budget = 64LL * 1024 * 1024;
    std::int64_t mem_used = 0;
    std::uint64_t text_generation = 0;               // raised on every change of the shown page
};

Pc98& pc98();
void reset_pc98();   // a fresh machine (tests)

// Marks the shown text page changed (writers of cells call it).
inline void text_touched() { ++pc98().text_generation; }

// ---------------------------------------------------------------------------------------------
// The host: one small record of operations. The emulation calls it; nothing else does.
struct Host {
    const char* name;
    void (*take)();                         // take the host terminal over
    void (*give_back)();                    // hand it back (end, child program, suspend)
    void (*present)();                      // show the current state of pc98() (only what changed)
    void (*wait_input)(int max_ms);         // wait for keys and press them (key_press, key_type_burst)
    void (*poll_input)();                   // press keys already typed, without waiting
    void (*now)(TimeOfDay& time, DateOfDay& date);
    void (*sleep_ms)(int ms);
    void (*bell)(bool on);
    int (*run_child)(const std::string& command_line);
};

void set_host(const Host* host);
const Host& host();

}  // namespace talyx
