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
#include "machine/host_interface.h"
#include "machine/keyboard.h"
#include "machine/machine.h"
#include "machine/machine_services.h"
#include "machine/text_display.h"
#include "machine/time_of_day.h"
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
    Clock::time_point late_answer_until{};  // a probe answer may still come (the probe timed out)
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

void decide_glyph_width() {
    const char* v = std::getenv("TALYX_AMBIGUOUS_WIDTH");
    std::string setting = v ? v : "";
    if (setting == "1" || setting == "narrow") {
        th.narrow_safe = false;
    } else if (setting == "2" || setting == "wide") {
        th.narrow_safe = true;
    } else {
        std::string typeahead;
        int width = probe_ambiguous_width(th.in_fd, th.out_fd, env_int("TALYX_PROBE_MS", 400, 10, 5000), typeahead);
        th.narrow_safe = width != 1;  // drawn wide, or no answer: the safe glyphs
        if (width == 0) th.late_answer_until = Clock::now() + std::chrono::seconds(5);
        std::vector<TermKey> keys;
        decode_input(th.decoder, typeahead, keys);
        th.held.insert(th.held.end(), keys.begin(), keys.end());
    }
}

void terminal_take() {
    if (th.taken) return;
    if (!th.started) {
        if (tcgetattr(th.in_fd, &th.original) != 0) return;  // not a terminal
        th.raw = make_raw(th.original);
        const char* term = std::getenv("TERM");
        th.linux_console = term && std::strncmp(term, "linux", 5) == 0;
        // Alternate screen, no autowrap, cursor hidden, keypad in application mode (its Enter sends
        // ESC O M, not the line feed some terminals send, which is CTRL+J); xterm's modifyOtherKeys and
        // kitty's keyboard protocol, so that SHIFT+RETURN can be told from RETURN.
        th.enter = "\x1B[?1049h\x1B[?7l\x1B[?25l\x1B=";
        if (!th.linux_console) th.enter += "\x1B[>4;1m\x1B[>1u";
        th.enter += "\x1B[0;40m\x1B[2J";
        th.leave.clear();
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
        decide_glyph_width();
    }
    query_size();
    th.shown.cells.clear();
    th.cursor_shown.clear();
}

void terminal_give_back() { leave_terminal(true); }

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
    std::vector<TermCell> wanted;
    compose_frame(m.text.page[0], rows, th.backdrop, th.narrow_safe, wanted);
    std::string frame;
    write_frame(th.shown, wanted, rows, frame);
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

// The answer of a slow terminal to the width probe, arriving after the probe gave up: it is taken out
// of the input (it would read as SHIFT+f3) and decides the glyphs after all.
void take_late_probe_answer(std::string& chunk) {
    if (Clock::now() >= th.late_answer_until) return;
    for (int col : {2, 3}) {
        std::string answer = "\x1B[1;" + std::to_string(col) + "R";
        auto at = chunk.find(answer);
        if (at == std::string::npos) continue;
        chunk.erase(at, answer.size());
        th.narrow_safe = col == 3;
        th.late_answer_until = Clock::time_point{};
        th.shown.cells.clear();
        return;
    }
}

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
            take_late_probe_answer(chunk);
            decode_input(th.decoder, chunk, keys);
            th.last_input = Clock::now();
        }
    } else if (r < 0 && errno != EINTR) {
        terminal_lost();
    }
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
        if (decoder_waiting(th.decoder)) {
            int esc_left = ms_until(th.last_input + std::chrono::milliseconds(th.esc_ms));
            if (esc_left < wait) wait = esc_left;
        }
        if (read_input(wait, true)) return;
        if (Clock::now() >= deadline && !decoder_waiting(th.decoder)) return;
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

}  // namespace talyx
