#pragma once
// Signals while the terminal host has the terminal: every way the process can end hands the terminal
// back first (a restore string built in advance, the saved termios, unread input discarded), a stop
// (SIGTSTP) leaves the screen and a continue (SIGCONT) takes it again, a resize is noted.
#include <signal.h>
#include <termios.h>

#include <string_view>

namespace talyx {

struct TermSignalSetup {
    int in_fd;
    int out_fd;
    termios original;        // the terminal as it was found
    termios raw;             // the terminal as the program uses it
    std::string_view enter;  // bytes that take the screen (alternate screen, key protocols)
    std::string_view leave;  // bytes that undo them
};

// Installs the handlers (once; later calls only update the setup).
void term_signals_install(const TermSignalSetup& setup);
// Whether the terminal is taken now: the handlers restore only a taken terminal.
void term_signals_set_taken(bool taken);

// Hands the terminal back from anywhere, async-signal-safe: leave string, original termios, and with
// discard_input the type-ahead thrown away so that it cannot reach the shell.
void term_restore_now(bool discard_input);

// Set by the handlers, cleared by the host when it has acted on them.
extern volatile sig_atomic_t term_resized;
extern volatile sig_atomic_t term_redraw_all;

// Writes all of bytes to fd, retrying after interrupts and short writes (async-signal-safe).
void write_all_fd(int fd, const char* bytes, std::size_t size);

}  // namespace talyx
