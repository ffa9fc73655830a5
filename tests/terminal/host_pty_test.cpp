// The terminal host on a pseudo-terminal: the glyph-width probe against a fake terminal (its answer
// decides whether the writer uses the narrow-safe glyphs), the child-program hand-over, and the
// terminal handed back when the process ends by a crash or std::terminate.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <exception>
#include <filesystem>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "machine/host_interface.h"
#include "machine/keyboard.h"
#include "machine/machine.h"
#include "machine/text_display.h"
#include "support/host_files.h"
#include "support/sanitizers.h"
#include "terminal/host_terminal.h"
#include "terminal/term_probe.h"

namespace talyx {
namespace {

struct Pty {
    int master = -1;
    int slave = -1;
    explicit Pty(bool raw = true) {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
        slave = open(ptsname(master), O_RDWR | O_NOCTTY);
        winsize ws{};
        ws.ws_col = 80;
        ws.ws_row = 25;
        ioctl(master, TIOCSWINSZ, &ws);
        termios t{};
        tcgetattr(slave, &t);
        if (raw) cfmakeraw(&t);  // as the host has it while it asks
        tcsetattr(slave, TCSANOW, &t);
    }
    ~Pty() {
        if (slave >= 0) close(slave);
        if (master >= 0) close(master);
    }
    // Everything the program wrote, until it has been quiet for quiet_ms.
    std::string drain(int quiet_ms = 150) const {
        std::string out;
        char buf[4096];
        pollfd p{master, POLLIN, 0};
        while (poll(&p, 1, quiet_ms) > 0) {
            ssize_t n = read(master, buf, sizeof buf);
            if (n <= 0) break;
            out.append(buf, static_cast<std::size_t>(n));
        }
        return out;
    }
};

// Handing back clears the screen before it leaves the alternate screen: a terminal without one (GNU
// screen by default) is left clean, the prompt at the top.
constexpr const char* clean_hand_back = "\x1B[0m\x1B[2J\x1B[H\x1B[?1049l";

// A terminal that waits for the position request and answers with the given report, after a key.
std::thread fake_terminal(const Pty& pty, std::string report) {
    return std::thread([&pty, report] {
        std::string seen;
        char buf[512];
        pollfd p{pty.master, POLLIN, 0};
        while (seen.find("\x1B[6n") == std::string::npos && poll(&p, 1, 2000) > 0) {
            ssize_t n = read(pty.master, buf, sizeof buf);
            if (n <= 0) return;
            seen.append(buf, static_cast<std::size_t>(n));
        }
        std::string answer = "q" + report;  // a key typed during the probe comes first
        write(pty.master, answer.data(), answer.size());
    });
}

TEST(TerminalWidthProbe, ReadsTheColumnTheTestGlyphLeftTheCursorIn) {
    const struct {
        const char* report;
        int width;
    } cases[] = {{"\x1B[1;2R", 1}, {"\x1B[1;3R", 2}};
    for (const auto& c : cases) {
        Pty pty;
        ASSERT_GE(pty.slave, 0);
        std::thread t = fake_terminal(pty, c.report);
        std::string typeahead;
        EXPECT_EQ(probe_ambiguous_width(pty.slave, pty.slave, 2000, typeahead), c.width) << c.report;
        EXPECT_EQ(typeahead, "q");
        t.join();
    }
    Pty silent;
    std::string typeahead;
    EXPECT_EQ(probe_ambiguous_width(silent.slave, silent.slave, 50, typeahead), 0);
}

// The terminal host pointed at the pseudo-terminal, on a fresh machine. width is TALYX_AMBIGUOUS_WIDTH
// (nullptr: the probe runs).
const Host* host_on(const Pty& pty, const char* width) {
    if (width) setenv("TALYX_AMBIGUOUS_WIDTH", width, 1);
    else unsetenv("TALYX_AMBIGUOUS_WIDTH");
    unsetenv("TALYX_KEYLOG");
    reset_pc98();
    terminal_host_use_fds(pty.slave, pty.slave);
    return terminal_host();
}

TEST(TerminalWidthProbe, WideAnswerSwitchesTheWriterToNarrowSafeGlyphs) {
    Pty pty(false);
    ASSERT_GE(pty.slave, 0);
    const Host* h = host_on(pty, nullptr);
    ASSERT_NE(h, nullptr);
    TextPage& page = pc98().text.page[0];
    page.code.fill(0x20);
    page.attr.fill(0xE1);
    page.attr[static_cast<std::size_t>(cell_index(5, 3))] = 0xE1 | attr_vline;
    page.code[static_cast<std::size_t>(cell_index(6, 3))] = 0xFF;  // a full block
    pc98().text.cursor_type = 0;
    std::thread t = fake_terminal(pty, "\x1B[1;3R");
    h->take();
    t.join();
    EXPECT_TRUE(terminal_host_narrow_safe());
    pty.drain();
    h->present();
    std::string frame = pty.drain();
    EXPECT_NE(frame.find("\x1B[3;1H    |#  "), std::string::npos) << frame;
    EXPECT_EQ(frame.find("\xE2\x96\x8F"), std::string::npos);  // no ▏
    h->give_back();
    std::string left = pty.drain();
    EXPECT_NE(left.find(clean_hand_back), std::string::npos) << left;
    termios now{};
    tcgetattr(pty.slave, &now);
    EXPECT_NE(now.c_lflag & ICANON, 0u);  // cooked again, as it was found
}

TEST(TerminalWidthProbe, LateAnswerStillDecidesAndTypesNoKey) {
    Pty pty(false);
    ASSERT_GE(pty.slave, 0);
    setenv("TALYX_PROBE_MS", "20", 1);
    const Host* h = host_on(pty, nullptr);
    ASSERT_NE(h, nullptr);
    h->take();
    EXPECT_TRUE(terminal_host_narrow_safe());  // no answer yet: the safe glyphs
    std::string late = "\x1B[1;2R";            // would read as SHIFT+f3
    write(pty.master, late.data(), late.size());
    h->wait_input(300);
    EXPECT_FALSE(terminal_host_narrow_safe());
    EXPECT_TRUE(pc98().kb.buffer.empty());
    EXPECT_EQ(pc98().kb.last_scan, scan::none);
    h->give_back();
    unsetenv("TALYX_PROBE_MS");
}

// The graphics questions ride on the width probe: a terminal that answers the kitty query gets the
// plane as pictures under the text; one that never answers gets the cells once TALYX_PROBE_MS passed; a
// late string answer reaches no screen as ESC and keys, and still decides.
TEST(TerminalGraphicsProbe, AKittyAnswerBringsPicturesUnderTheText) {
    Pty pty(false);
    ASSERT_GE(pty.slave, 0);
    setenv("TERM", "xterm-kitty", 1);
    const Host* h = host_on(pty, nullptr);
    ASSERT_NE(h, nullptr);
    pc98().gfx.pixel[0] = 4;
    ++pc98().gfx.generation;
    std::thread t = fake_terminal(pty, "\x1B[1;2R\x1B_Gi=31;OK\x1B\\\x1B[6;16;8t\x1B[?62;22c");
    h->take();
    t.join();
    EXPECT_EQ(terminal_host_graphics(), TermGraphics::kitty);
    pty.drain();
    std::string frame;  // a whole screen of pictures is more than the terminal's buffer: read meanwhile
    std::thread reader([&] { frame = pty.drain(300); });
    h->present();
    reader.join();
    EXPECT_NE(
        frame.find("\x1B[1;1H\x1B_Ga=d,d=I,i=100,q=2\x1B\\\x1B_Ga=T,f=24,s=640,v=16,i=100,c=80,r=1,C=1,z=-1,q=2,"),
        std::string::npos);
    EXPECT_EQ(frame.find("\xE2\xA0"), std::string::npos);  // no Braille: the picture shows the plane
    h->give_back();
    EXPECT_NE(pty.drain().find("\x1B_Ga=d,d=A,q=2\x1B\\"), std::string::npos);  // the pictures go with the program
    unsetenv("TERM");
}

TEST(TerminalGraphicsProbe, ASilentTerminalGetsCellsAndALateAnswerTypesNoKey) {
    Pty pty(false);
    ASSERT_GE(pty.slave, 0);
    setenv("TERM", "xterm-256color", 1);
    setenv("TALYX_PROBE_MS", "20", 1);
    const Host* h = host_on(pty, nullptr);
    ASSERT_NE(h, nullptr);
    h->take();
    EXPECT_EQ(terminal_host_graphics(), TermGraphics::cells);
    pc98().kb.buffer.clear();
    const std::string late = "\x1B[1;2R\x1B_Gi=31;OK\x1B\\";  // a string answer, split from the rest
    write(pty.master, late.data(), late.size());
    h->wait_input(100);
    const std::string rest =
        "\x1B[?62c"
        "x";
    write(pty.master, rest.data(), rest.size());
    std::thread reader([&] { pty.drain(300); });  // the pictures that come with kitty fill the terminal's buffer
    h->wait_input(300);
    reader.join();
    std::string typed;
    for (const TypedChar& k : pc98().kb.buffer) typed += static_cast<char>(k.ch);
    EXPECT_EQ(typed, "x");
    EXPECT_EQ(terminal_host_graphics(), TermGraphics::kitty);
    h->give_back();
    unsetenv("TALYX_PROBE_MS");
    unsetenv("TERM");
}

TEST(TerminalInput, TextBecomesOneBurstAndUnmappableCharactersBeep) {
    Pty pty(false);
    ASSERT_GE(pty.slave, 0);
    const Host* h = host_on(pty, "1");
    ASSERT_NE(h, nullptr);
    h->take();
    std::string typed = "\xE6\xBC\xA2\xEF\xBD\xB1\xF0\x9F\x98\x80";  // 漢ｱ and an emoji
    write(pty.master, typed.data(), typed.size());
    h->wait_input(500);
    std::string got;
    for (const TypedChar& t : pc98().kb.buffer) got += static_cast<char>(t.ch);
    EXPECT_EQ(got, "\x8A\xBF\xB1");
    EXPECT_EQ(pc98().beeps, 1);
    h->give_back();
}

// ESC and the next key in one burst (a multiplexer's escape time): the key after the ESC is not
// type-ahead of the screen the ESC leaves; it reaches the keyboard at the program's next wait.
TEST(TerminalInput, KeysAfterAnEscWaitForTheNextWait) {
    Pty pty(false);
    ASSERT_GE(pty.slave, 0);
    const Host* h = host_on(pty, "1");
    ASSERT_NE(h, nullptr);
    h->take();
    auto typed = [] {
        std::string got;
        for (const TypedChar& t : pc98().kb.buffer) got += static_cast<char>(t.ch);
        return got;
    };
    std::string burst = "\x1By";
    write(pty.master, burst.data(), burst.size());
    h->wait_input(500);
    EXPECT_EQ(typed(), "\x1B");
    h->poll_input();  // what a screen does when it takes the type-ahead
    EXPECT_EQ(typed(), "\x1B");
    pc98().kb.buffer.clear();
    h->wait_input(500);
    EXPECT_EQ(typed(), "y");
    h->give_back();
}

// The child-program hand-over: the child finds the terminal as it was, the program gets it back.
TEST(TerminalChildProgram, RunsWithTheTerminalHandedBackAndTakesItAgain) {
    Pty pty(false);
    ASSERT_GE(pty.slave, 0);
    unsetenv("COMSPEC");
    setenv("SHELL", "/bin/sh", 1);
    const Host* h = host_on(pty, "1");
    ASSERT_NE(h, nullptr);
    h->take();
    pty.drain();
    std::string out_file = testing::TempDir() + "talyx_child_stty.txt";
    std::string command = std::string("stty -a -F ") + ptsname(pty.master) + " > " + out_file + "; exit 3";
    EXPECT_EQ(h->run_child(command, "", false), 3);
    const std::string child_saw = test::read_host_file(out_file);
    for (const char* flag : {"icanon", "isig", "echo", "icrnl", "ixon"}) {  // as the terminal was found
        EXPECT_NE(child_saw.find(flag), std::string::npos) << flag;
        EXPECT_EQ(child_saw.find(std::string("-") + flag + " "), std::string::npos) << flag;
    }
    termios now{};
    tcgetattr(pty.slave, &now);
    EXPECT_EQ(now.c_lflag & (ICANON | ISIG | ECHO), 0u);  // raw again
    std::string written = pty.drain();
    std::size_t left = written.find(clean_hand_back), back = written.rfind("\x1B[?1049h");
    ASSERT_NE(left, std::string::npos);
    ASSERT_NE(back, std::string::npos);
    EXPECT_LT(left, back);
    EXPECT_NE(written.find("\x1B[2J", back), std::string::npos);  // everything drawn again
    h->give_back();
    std::remove(out_file.c_str());
}

// With a key asked for: the command runs in the directory given, the prompt follows its output on the
// handed-back terminal, the terminal is taken again only after a key, and that key reaches the keyboard.
TEST(TerminalChildProgram, WaitsForAKeyBelowTheOutputAndPassesItOn) {
    Pty pty(false);
    ASSERT_GE(pty.slave, 0);
    unsetenv("COMSPEC");
    setenv("SHELL", "/bin/sh", 1);
    const Host* h = host_on(pty, "1");
    ASSERT_NE(h, nullptr);
    h->take();
    pty.drain();
    const std::filesystem::path dir = test::make_temp_dir("talyx_child_dir");
    int status = -1;
    // The child inherits the test's own output: it writes to the terminal by its name.
    const std::string command = std::string("{ pwd; echo done; } > ") + ptsname(pty.master);
    std::thread child([&] { status = h->run_child(command, dir.string(), true); });
    std::string shown;
    for (int i = 0; i < 50 && shown.find("--- Hit Any Key --- ") == std::string::npos; ++i) shown += pty.drain(100);
    shown += pty.drain(200);  // nothing more comes while the key is awaited
    const std::size_t left = shown.find("\x1B[?1049l"), output = shown.find(dir.string() + "\r\ndone\r\n", left);
    const std::size_t prompt = shown.find("\n--- Hit Any Key --- ", output);
    ASSERT_NE(left, std::string::npos);
    ASSERT_NE(output, std::string::npos) << shown;
    ASSERT_NE(prompt, std::string::npos) << shown;
    EXPECT_EQ(shown.find("\x1B[?1049h", prompt), std::string::npos);  // not taken yet
    write(pty.master, "k", 1);
    child.join();
    EXPECT_EQ(status, 0);
    EXPECT_NE(pty.drain().find("\x1B[?1049h"), std::string::npos);
    h->wait_input(300);
    ASSERT_EQ(pc98().kb.buffer.size(), 1u);
    EXPECT_EQ(pc98().kb.buffer.front().ch, 'k');
    h->give_back();
    std::filesystem::remove_all(dir);
}

// A process that has the terminal and ends abnormally hands it back on its way out.
void crash_by_null_pointer() {
    volatile int* nowhere = nullptr;
    *nowhere = 1;
}
[[noreturn]] void crash_by_terminate() { std::terminate(); }
volatile bool keep_going = true;
int go_deeper(int n) {
    volatile char frame[1024];
    frame[0] = static_cast<char>(n);
    return keep_going ? go_deeper(n + 1) + frame[0] : 0;
}
void crash_by_stack_overflow() { go_deeper(0); }

TEST(TerminalRestore, CrashAndTerminateHandTheTerminalBack) {
    SKIP_UNDER_SANITIZERS();  // the sanitizer takes the crashes for findings of its own
    const struct {
        const char* what;
        void (*end)();
        int signal;
    } cases[] = {{"SIGSEGV", crash_by_null_pointer, SIGSEGV},
                 {"stack overflow", crash_by_stack_overflow, SIGSEGV},
                 {"std::terminate", crash_by_terminate, SIGABRT}};
    for (const auto& c : cases) {
        Pty pty(false);
        ASSERT_GE(pty.slave, 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            rlimit no_core{0, 0};
            setrlimit(RLIMIT_CORE, &no_core);
            const Host* h = host_on(pty, "1");
            h->take();
            h->present();
            c.end();
            _exit(0);
        }
        std::string written = pty.drain(300);
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << c.what << " status " << status;
        std::size_t entered = written.find("\x1B[?1049h"), left = written.rfind(clean_hand_back);
        ASSERT_NE(entered, std::string::npos) << c.what;
        EXPECT_NE(left, std::string::npos) << c.what;
        EXPECT_GT(left, entered) << c.what;
        termios now{};
        tcgetattr(pty.slave, &now);
        EXPECT_NE(now.c_lflag & ICANON, 0u) << c.what;
        EXPECT_NE(now.c_lflag & ECHO, 0u) << c.what;
    }
}

}  // namespace
}  // namespace talyx
