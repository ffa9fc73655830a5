#include "terminal/host_terminal.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/backdrop.h"
#include "host/host_clock.h"
#include "host/host_printer.h"
#include "host/host_process.h"
#include "host/screen_image.h"
#include "machine/host_interface.h"
#include "machine/keyboard.h"
#include "machine/machine.h"
#include "machine/machine_services.h"
#include "machine/text_display.h"
#include "machine/time_of_day.h"
#include "terminal/term_graphics.h"
#include "terminal/term_input_decoder.h"
#include "terminal/term_probe.h"
#include "terminal/term_renderer.h"
#include "terminal/term_signals.h"

namespace talyx {
namespace {

using Clock = std::chrono::steady_clock;

struct TerminalHost {
    int in_fd = 0;
    int out_fd = 1;
    bool started = false;  // the terminal as found is saved, the handlers are installed
    bool taken = false;
    bool linux_console = false;
    termios original{};
    termios raw{};
    std::string enter;
    std::string leave;
    InputDecoder decoder;
    Clock::time_point last_input{};
    int esc_ms = 50;
    int keylog_fd = -1;
    std::vector<TermKey> held;  // keys typed while the terminal is too small, or after an ESC key
    bool after_esc = false;     // held keys follow an ESC key pressed since the program last waited
    bool probed = false;
    bool narrow_safe = false;
    bool ask_graphics = false;     // the probe asks for kitty graphics, sixel and the cell size
    std::string graphics_setting;  // TALYX_GRAPHICS
    TermGraphics graphics = TermGraphics::cells;
    ProbeFilter probe;                         // takes the probe's answers out of the input
    Clock::time_point late_answer_until{};     // a probe answer may still come (the probe timed out)
    int window_cell_w = 0, window_cell_h = 0;  // the cell size from the terminal's window size, 0 unknown
    ScreenImage picture;                       // the plane and the fills as last sent as a picture
    ScreenFonts no_fonts;                      // the picture has no glyphs
    int cols = 80;
    int rows = 25;
    bool too_small = false;
    int request_cols = 0, request_rows = 0, request_needed = 0;
    TermShown shown;
    std::vector<CellBackdrop> backdrop;
    std::uint64_t backdrop_generation = 0;
    int backdrop_rows = 0;
    std::string cursor_shown;
};

TerminalHost th;

int env_int(const char* name, int fallback, int lo, int hi) {
    const char* v = std::getenv(name);
    if (!v || !*v) return fallback;
    char* end = nullptr;
    long n = std::strtol(v, &end, 10);
    if (*end != '\0' || n < lo || n > hi) return fallback;
    return static_cast<int>(n);
}

void write_out(const std::string& s) {
    if (!s.empty()) write_all_fd(th.out_fd, s.data(), s.size());
}

void query_size() {
    winsize ws{};
    if (ioctl(th.out_fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
        th.cols = ws.ws_col;
        th.rows = ws.ws_row;
        // The cell size in pixels where the terminal tells it here too (a terminal that does not answer
        // the cell size request, such as xterm by default).
        th.window_cell_w = ws.ws_xpixel / ws.ws_col;
        th.window_cell_h = ws.ws_ypixel / ws.ws_row;
    } else {
        th.cols = text_cols;
        th.rows = text_rows;
    }
}

termios make_raw(const termios& t) {
    termios r = t;
    // ISIG off: CTRL+C and CTRL+Z are characters; IXON off: CTRL+S and CTRL+Q too; ICRNL off:
    // RETURN stays 0Dh and CTRL+J 0Ah.
    r.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
    r.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    r.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    r.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    r.c_cflag |= CS8;
    r.c_cc[VMIN] = 1;
    r.c_cc[VTIME] = 0;
    return r;
}

void open_keylog() {
    const char* path = std::getenv("TALYX_KEYLOG");
    if (path && *path) th.keylog_fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
}

void log_key(const TermKey& key) {
    if (th.keylog_fd < 0) return;
    std::string line = key_log_line(key) + "\n";
    write_all_fd(th.keylog_fd, line.data(), line.size());
}

void press_keys(const std::vector<TermKey>& keys) {
    bool beep = false;
    for (const TermKey& k : keys) {
        log_key(k);
        if (k.burst) {
            if (!k.sjis.empty()) key_type_burst(k.sjis);
            if (k.dropped > 0) beep = true;
        } else {
            key_press(k.scan, k.ch, k.shift);
        }
    }
    if (beep) {  // characters without a Shift-JIS code were dropped
        buzzer(true);
        buzzer(false);
    }
}

bool is_esc_key(const TermKey& k) { return !k.burst && k.scan == scan::esc && k.ch == 0x1B; }

// Keys go to the keyboard unless the terminal is too small to show what they do: then they wait.
// The keys after an ESC key wait for the program's next wait for a key (waiting): tmux and GNU screen
// hold ESC back for their escape time and pass it on together with the next key, which the user typed
// after the ESC, so it must not become type-ahead that the screen the ESC leaves takes away with it.
bool release_held(bool waiting) {
    if (th.too_small || th.held.empty() || (th.after_esc && !waiting)) return false;
    th.after_esc = false;
    std::size_t n = 0;
    while (n < th.held.size() && !th.after_esc) th.after_esc = is_esc_key(th.held[n++]);
    std::vector<TermKey> now(th.held.begin(), th.held.begin() + static_cast<std::ptrdiff_t>(n));
    th.held.erase(th.held.begin(), th.held.begin() + static_cast<std::ptrdiff_t>(n));
    if (th.held.empty()) th.after_esc = false;
    press_keys(now);
    return true;
}

bool deliver(std::vector<TermKey>& keys, bool waiting) {
    th.held.insert(th.held.end(), keys.begin(), keys.end());
    keys.clear();
    return release_held(waiting);
}

void leave_terminal(bool discard_input) {
    if (!th.taken) return;
    term_signals_set_taken(false);
    th.taken = false;
    write_out(th.leave);
    tcsetattr(th.in_fd, TCSADRAIN, &th.original);
    if (discard_input) tcflush(th.in_fd, TCIFLUSH);
}

void at_exit() { leave_terminal(true); }

// The glyph width and the graphics from the probe (or the variables that skip it). A width set by
// TALYX_AMBIGUOUS_WIDTH skips the whole probe: the graphics are then what TALYX_GRAPHICS names, else cells.
void decide_from_probe() {
    const char* v = std::getenv("TALYX_AMBIGUOUS_WIDTH");
    std::string setting = v ? v : "";
    th.probe = ProbeFilter{};
    if (setting == "1" || setting == "narrow") {
        th.narrow_safe = false;
    } else if (setting == "2" || setting == "wide") {
        th.narrow_safe = true;
    } else {
        std::string typeahead;
        th.probe.graphics = th.ask_graphics;
        probe_terminal(th.in_fd, th.out_fd, env_int("TALYX_PROBE_MS", 400, 10, 5000), th.probe, typeahead);
        th.narrow_safe = th.probe.answers.width != 1;  // drawn wide, or no answer: the safe glyphs
        if (!probe_answered(th.probe)) th.late_answer_until = Clock::now() + std::chrono::seconds(5);
        else typeahead += flush_probe_filter(th.probe);
        std::vector<TermKey> keys;
        decode_input(th.decoder, typeahead, keys);
        th.held.insert(th.held.end(), keys.begin(), keys.end());
    }
    query_size();
    if (th.probe.answers.cell_w <= 0 || th.probe.answers.cell_h <= 0) {
        th.probe.answers.cell_w = th.window_cell_w;
        th.probe.answers.cell_h = th.window_cell_h;
    }
    th.graphics = choose_graphics(th.graphics_setting, th.probe.answers);
}

void terminal_take() {
    if (th.taken) return;
    if (!th.started) {
        if (tcgetattr(th.in_fd, &th.original) != 0) return;  // not a terminal
        th.raw = make_raw(th.original);
        const char* term = std::getenv("TERM");
        th.linux_console = term && std::strncmp(term, "linux", 5) == 0;
        const char* graphics = std::getenv("TALYX_GRAPHICS");
        th.graphics_setting = graphics != nullptr ? graphics : "";
        th.ask_graphics = graphics_may_be_asked(term != nullptr ? term : "") && th.graphics_setting != "cells" &&
                          th.graphics_setting != "off";
        // Alternate screen, no autowrap, cursor hidden, keypad in application mode (its Enter sends
        // ESC O M, not the line feed some terminals send, which is CTRL+J); xterm's modifyOtherKeys and
        // kitty's keyboard protocol, so that SHIFT+RETURN can be told from RETURN.
        th.enter = "\x1B[?1049h\x1B[?7l\x1B[?25l\x1B=";
        if (!th.linux_console) th.enter += "\x1B[>4;1m\x1B[>1u";
        th.enter += "\x1B[0;40m\x1B[2J";
        th.leave.clear();
        if (th.ask_graphics || th.graphics_setting == "kitty") th.leave += kitty_delete_all;
        if (!th.linux_console) th.leave += "\x1B[<u\x1B[>4m\x1B[0 q";
        // The screen is cleared before the alternate screen is left: where there is one only it is
        // cleared and the user's screen comes back; without one (the Linux console, GNU screen by
        // default) the screen is left clean with the prompt at the top.
        th.leave += "\x1B>\x1B[?25h\x1B[?7h\x1B[0m\x1B[2J\x1B[H\x1B[?1049l";
        th.esc_ms = env_int("TALYX_ESC_MS", 50, 5, 2000);
        open_keylog();
        term_signals_install({th.in_fd, th.out_fd, th.original, th.raw, th.enter, th.leave});
        static bool exit_handler = false;
        if (!exit_handler) std::atexit(at_exit);
        exit_handler = true;
        th.started = true;
    }
    tcsetattr(th.in_fd, TCSADRAIN, &th.raw);
    write_out(th.enter);
    th.taken = true;
    term_signals_set_taken(true);
    if (!th.probed) {
        th.probed = true;
        decide_from_probe();
    }
    query_size();
    th.shown.cells.clear();
    th.cursor_shown.clear();
}

void terminal_give_back() { leave_terminal(true); }

bool blank_glyph(const TermCell& c) { return c.glyph == " " || c.glyph.empty(); }

// The changed parts of the picture (the plane and the text layer's fills), and for sixel what it covers:
// kitty places a picture of each changed row under the text; sixel draws the changed runs of cells (and
// the cells written blank this frame, which lost their part of the picture) over the text, then the
// cells holding a character there are written again.
std::string picture_frame(bool full, const std::vector<TermCell>& before, const std::vector<TermCell>& wanted,
                          int rows) {
    if (full) th.picture = ScreenImage{};
    std::vector<ImageRect> rects;
    compose_screen(th.picture, pc98(), th.no_fonts, ComposeOptions{false, true}, &rects);
    const int h = cell_height(rows);
    std::vector<bool> dirty(static_cast<std::size_t>(rows * text_cols), false);
    for (const ImageRect& r : rects)
        for (int y = r.y / h; y < (r.y + r.h) / h; ++y)
            for (int x = r.x / 8; x < (r.x + r.w) / 8; ++x) dirty[static_cast<std::size_t>(y * text_cols + x)] = true;
    std::string out;
    if (th.graphics == TermGraphics::kitty) {
        for (int row = 0; row < rows; ++row) {
            bool changed = false;
            for (int c = 0; c < text_cols; ++c)
                changed = changed || dirty[static_cast<std::size_t>(row * text_cols + c)];
            if (!changed) continue;
            const int id = 100 + row;
            out += "\x1B[" + std::to_string(row + 1) + ";1H" + kitty_delete(id);
            out += kitty_image(th.picture.image, {0, row * h, screen_width, h}, id, text_cols, 1, kitty_can_compress());
        }
        return out;
    }
    for (std::size_t i = 0; i < dirty.size() && i < before.size(); ++i)
        if (!(before[i] == th.shown.cells[i]) && blank_glyph(th.shown.cells[i])) dirty[i] = true;
    const int cell_w = th.probe.answers.cell_w > 0 ? th.probe.answers.cell_w : 8;
    const int cell_h = th.probe.answers.cell_h > 0 ? th.probe.answers.cell_h : h;
    bool again = false;
    for (int row = 0; row < rows; ++row)
        for (int c = 0; c < text_cols;) {
            if (!dirty[static_cast<std::size_t>(row * text_cols + c)]) {
                ++c;
                continue;
            }
            int end = c;
            while (end < text_cols && dirty[static_cast<std::size_t>(row * text_cols + end)]) ++end;
            out += "\x1B[" + std::to_string(row + 1) + ";" + std::to_string(c + 1) + "H";
            out += sixel_image(th.picture.image, {c * 8, row * h, (end - c) * 8, h}, h, cell_w, cell_h);
            for (int k = c; k < end; ++k) {
                const auto i = static_cast<std::size_t>(row * text_cols + k);
                if (blank_glyph(wanted[i])) continue;
                th.shown.cells[i].glyph = "\x7F";  // not what is shown: written again over the picture
                again = true;
            }
            c = end;
        }
    if (again) write_frame(th.shown, wanted, rows, out);
    return out;
}

void terminal_present() {
    if (!th.taken) return;
    if (term_redraw_all) {
        term_redraw_all = 0;
        th.shown.cells.clear();
        th.cursor_shown.clear();
    }
    if (term_resized) {
        term_resized = 0;
        query_size();
        th.shown.cells.clear();
        th.cursor_shown.clear();
    }
    const Pc98& m = pc98();
    int rows = m.text.display_rows == 20 ? 20 : 25;
    if (th.cols < text_cols || th.rows < rows) {
        if (!th.too_small || th.request_cols != th.cols || th.request_rows != th.rows || th.request_needed != rows)
            write_out(enlarge_request(text_cols, rows, th.cols, th.rows));
        th.too_small = true;
        th.request_cols = th.cols;
        th.request_rows = th.rows;
        th.request_needed = rows;
        th.shown.cells.clear();
        th.cursor_shown.clear();
        return;
    }
    th.too_small = false;
    if (m.gfx.generation != th.backdrop_generation || rows != th.backdrop_rows || th.backdrop.empty()) {
        sample_backdrop(m.gfx, rows, th.backdrop);
        th.backdrop_generation = m.gfx.generation;
        th.backdrop_rows = rows;
    }
    // A picture of the plane under the characters where the terminal shows one (sixel only where the
    // terminal has rows below the screen: a picture that reaches its last row would scroll it).
    const bool picture = th.graphics == TermGraphics::kitty || (th.graphics == TermGraphics::sixel && th.rows > rows);
    const BackdropStyle style = picture                            ? BackdropStyle::picture
                                : th.graphics == TermGraphics::off ? BackdropStyle::light_shade
                                                                   : BackdropStyle::braille;
    std::vector<TermCell> wanted;
    compose_frame(m.text.page[0], rows, th.backdrop, th.narrow_safe, wanted, style);
    const bool full = th.shown.cells.empty() || th.shown.rows != rows;
    const std::vector<TermCell> before =
        picture && th.graphics == TermGraphics::sixel ? th.shown.cells : std::vector<TermCell>{};
    std::string frame;
    write_frame(th.shown, wanted, rows, frame);
    if (picture) frame += picture_frame(full, before, wanted, rows);
    // The Linux console has no cursor shapes: there it is only shown or hidden.
    std::string cursor =
        cursor_sequence(m.text.cursor_type, m.text.cursor_col, m.text.cursor_row, rows, !th.linux_console);
    if (frame.empty() && cursor == th.cursor_shown) return;
    std::string out = "\x1B[?25l" + frame + cursor;
    th.cursor_shown = cursor;
    write_out(out);
}

void terminal_lost() {
    leave_terminal(true);
    std::exit(1);
}

// The answers of a slow terminal to the probe, arriving after the probe gave up: they are taken out of
// the input before the decoder sees them (the width answer would read as SHIFT+f3, a late string command
// as ESC and keys) and decide the glyphs and the graphics after all.
void take_late_probe_answers(std::string& chunk) {
    if (th.late_answer_until == Clock::time_point{}) return;
    if (Clock::now() >= th.late_answer_until) {
        chunk.insert(0, flush_probe_filter(th.probe));
        th.late_answer_until = Clock::time_point{};
        return;
    }
    const ProbeAnswers was = th.probe.answers;
    chunk = filter_probe_answers(th.probe, chunk);
    const ProbeAnswers& now = th.probe.answers;
    if (now.width != was.width) th.narrow_safe = now.width != 1;
    th.graphics = choose_graphics(th.graphics_setting, now);
    if (now.width != was.width || now.kitty != was.kitty || now.sixel != was.sixel) th.shown.cells.clear();
    if (probe_answered(th.probe)) {
        chunk += flush_probe_filter(th.probe);
        th.late_answer_until = Clock::time_point{};
    }
}

// Bytes are waiting for the rest of a sequence: in the decoder, or held back as the beginning of a late answer.
bool input_waiting() { return decoder_waiting(th.decoder) || !th.probe.pending.empty(); }

// Reads what the terminal has sent (waiting up to wait_ms) and decodes it; true when keys were pressed.
// waiting: the program waits for a key (else it only polls).
bool read_input(int wait_ms, bool waiting) {
    pollfd p{th.in_fd, POLLIN, 0};
    int r = poll(&p, 1, wait_ms);
    std::vector<TermKey> keys;
    if (r > 0) {
        char buf[4096];
        ssize_t n = read(th.in_fd, buf, sizeof buf);
        if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) terminal_lost();
        if (n > 0) {
            std::string chunk(buf, static_cast<std::size_t>(n));
            take_late_probe_answers(chunk);
            decode_input(th.decoder, chunk, keys);
            th.last_input = Clock::now();
        }
    } else if (r < 0 && errno != EINTR) {
        terminal_lost();
    }
    if (!th.probe.pending.empty() && Clock::now() - th.last_input >= std::chrono::milliseconds(th.esc_ms))
        decode_input(th.decoder, flush_probe_filter(th.probe), keys);
    if (decoder_waiting(th.decoder) && Clock::now() - th.last_input >= std::chrono::milliseconds(th.esc_ms))
        decode_flush(th.decoder, keys);
    return deliver(keys, waiting);
}

int ms_until(Clock::time_point t) {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t - Clock::now()).count();
    return ms < 0 ? 0 : static_cast<int>(ms);
}

void terminal_wait_input(int max_ms) {
    if (!th.taken) {
        if (max_ms > 0) usleep(static_cast<useconds_t>(max_ms) * 1000);
        return;
    }
    terminal_present();
    if (release_held(true)) return;
    auto deadline = Clock::now() + std::chrono::milliseconds(max_ms < 0 ? 0 : max_ms);
    for (;;) {
        if (term_resized || term_redraw_all) {
            terminal_present();
            if (release_held(true)) return;
        }
        int wait = ms_until(deadline);
        if (input_waiting()) {
            int esc_left = ms_until(th.last_input + std::chrono::milliseconds(th.esc_ms));
            if (esc_left < wait) wait = esc_left;
        }
        if (read_input(wait, true)) return;
        if (Clock::now() >= deadline && !input_waiting()) return;
        if (Clock::now() >= deadline + std::chrono::milliseconds(th.esc_ms)) return;
    }
}

void terminal_poll_input() {
    if (!th.taken) return;
    if (term_resized || term_redraw_all) terminal_present();
    for (int i = 0; i < 64; ++i) {
        pollfd p{th.in_fd, POLLIN, 0};
        if (poll(&p, 1, 0) <= 0) break;
        read_input(0, false);
    }
    read_input(0, false);
}

void terminal_bell(bool on) {
    if (on && th.taken) write_out("\a");
}

// After a command whose output the user is to read: the prompt below it on the handed-back terminal,
// and one key waited for without echo. The key stays unread, so that the terminal, taken again, delivers
// it to the keyboard like any other key.
void wait_for_a_key_after_child() {
    write_out("\r\n--- Hit Any Key --- ");
    tcsetattr(th.in_fd, TCSADRAIN, &th.raw);
    pollfd p{th.in_fd, POLLIN, 0};
    while (poll(&p, 1, -1) < 0 && errno == EINTR) {}
}

// The child gets the terminal as it was found and runs through the command interpreter in host_dir;
// CTRL+C and CTRL+\ in its terminal reach it alone (run_argv_at_terminal). The interactive interpreter
// gets the hint how to come back on the terminal itself.
int terminal_run_child(const std::string& command_line, const std::string& host_dir, bool wait_key) {
    bool was_taken = th.taken;
    if (was_taken) {
        terminal_present();
        leave_terminal(false);
        if (command_line.empty()) write_out("Type EXIT to return\r\n");
    }
    int status = run_argv_at_terminal(interpreter_argv(command_line), ChildIo::inherit, host_dir);
    if (was_taken && wait_key) wait_for_a_key_after_child();
    if (was_taken) {
        terminal_take();
        terminal_present();
    }
    return status;
}

const Host the_terminal_host{
    "terminal",          terminal_take,       terminal_give_back,    terminal_present,
    terminal_wait_input, terminal_poll_input, host_local_now,        host_sleep_ms,
    terminal_bell,       terminal_run_child,  run_front_end_command, host_printer_ready,
    host_printer_send,   host_printer_close,
};

}  // namespace

const Host* terminal_host() { return isatty(th.in_fd) && isatty(th.out_fd) ? &the_terminal_host : nullptr; }

void terminal_host_use_fds(int in_fd, int out_fd) {
    if (th.taken) return;
    th.in_fd = in_fd;
    th.out_fd = out_fd;
    th.started = false;  // a new terminal: found anew, probed anew
    th.probed = false;
    th.decoder = InputDecoder{};
    th.held.clear();
}

bool terminal_host_narrow_safe() { return th.narrow_safe; }

TermGraphics terminal_host_graphics() { return th.graphics; }

}  // namespace talyx
