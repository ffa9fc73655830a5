/*
 * Gives the terminal back when a handled signal or std::terminate ends the process, and releases
 * and retakes it around a stop. term_signals_install copies the setup into static storage, and the
 * handlers work from that copy, with the taken flag deciding whether there is anything to restore.
 * Installing clears that flag, so the host has to set it after installing.
 */
#include "terminal/term_signals.h"

#include <errno.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <exception>

namespace talyx {

volatile sig_atomic_t term_resized = 0;
volatile sig_atomic_t term_redraw_all = 0;

namespace {

// Everything the handlers use lives in fixed storage filled before they are installed.
struct SignalState {
    int in_fd = 0;
    int out_fd = 1;
    termios original{};
    termios raw{};
    char enter[256] = {};
    std::size_t enter_size = 0;
    char leave[256] = {};
    std::size_t leave_size = 0;
};
SignalState state;
volatile sig_atomic_t taken = 0;
bool installed = false;

constexpr int ending_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int crash_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP};

// Input beyond cap is cut off; size marks the end, as no terminator is stored.
void copy_bytes(char* dst, std::size_t cap, std::size_t& size, std::string_view src) {
    size = src.size() < cap ? src.size() : cap;
    std::memcpy(dst, src.data(), size);
}

void on_end(int sig) {
    if (taken) {
        term_restore_now(true);
        // Cleared so that a further signal on the way out does not restore a second time.
        taken = 0;
    }
    signal(sig, SIG_DFL);
    raise(sig);  // delivered when the handler returns; a real fault strikes again and ends the process
}

void on_stop(int) {
    int saved = errno;
    if (taken) term_restore_now(false);
    signal(SIGTSTP, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTSTP);
    // SIGTSTP is blocked while its own handler runs, so this only makes it pending; the unblocking
    // below lets the default action stop the process.
    raise(SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);  // stops here until SIGCONT
    // The default action was needed for the stop itself; the handler goes back in for the next
    // one.
    struct sigaction sa {};
    sa.sa_handler = on_stop;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTSTP, &sa, nullptr);
    errno = saved;
}

void on_continue(int) {
    int saved = errno;
    // on_stop leaves taken set, which tells this handler to take the screen again.
    if (taken) {
        tcsetattr(state.in_fd, TCSADRAIN, &state.raw);
        write_all_fd(state.out_fd, state.enter, state.enter_size);
        term_redraw_all = 1;
    }
    errno = saved;
}

void on_resize(int) { term_resized = 1; }

void on_terminate() {
    if (taken) {
        term_restore_now(true);
        taken = 0;
    }
    // abort raises SIGABRT and so enters on_end, which finds taken cleared and restores nothing
    // twice.
    std::abort();
}

void install(int sig, void (*handler)(int), int flags) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sa.sa_flags = flags;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, nullptr);
}

}  // namespace

void write_all_fd(int fd, const char* bytes, std::size_t size) {
    int tries = 0;
    while (size > 0) {
        ssize_t n = write(fd, bytes, size);
        if (n > 0) {
            bytes += n;
            size -= static_cast<std::size_t>(n);
            // Progress resets the count, so only 1000 failures in a row end the attempt, and a
            // handler cannot hang here.
            tries = 0;
        } else if (n < 0 && (errno == EINTR || errno == EAGAIN) && ++tries < 1000) {
            continue;
        } else {
            return;  // the terminal is gone: nothing more can be shown
        }
    }
}

void term_restore_now(bool discard_input) {
    write_all_fd(state.out_fd, state.leave, state.leave_size);
    // TCSADRAIN waits until the leave bytes are out before the mode changes.
    tcsetattr(state.in_fd, TCSADRAIN, &state.original);
    if (discard_input) tcflush(state.in_fd, TCIFLUSH);
}

void term_signals_install(const TermSignalSetup& setup) {
    // Cleared first, so that a signal arriving during the copying does not restore from a
    // half-filled state.
    taken = 0;
    state.in_fd = setup.in_fd;
    state.out_fd = setup.out_fd;
    state.original = setup.original;
    state.raw = setup.raw;
    copy_bytes(state.enter, sizeof state.enter, state.enter_size, setup.enter);
    copy_bytes(state.leave, sizeof state.leave, state.leave_size, setup.leave);
    if (installed) return;
    installed = true;
    // A stack of its own, so that a stack overflow can still restore the terminal.
    static char alt_stack[64 * 1024];
    stack_t ss{};
    ss.ss_sp = alt_stack;
    ss.ss_size = sizeof alt_stack;
    sigaltstack(&ss, nullptr);
    for (int sig : ending_signals) install(sig, on_end, 0);
    for (int sig : crash_signals) install(sig, on_end, SA_ONSTACK);
    install(SIGTSTP, on_stop, 0);
    install(SIGCONT, on_continue, 0);
    install(SIGWINCH, on_resize, 0);
    std::set_terminate(on_terminate);
}

void term_signals_set_taken(bool t) { taken = t ? 1 : 0; }

}  // namespace talyx
