// The window host in-process on SDL's dummy video and audio drivers: taken and presented, its rendered
// pixels are the compositor's; pushed events reach the emulated keyboard as the key table says; Print
// Screen writes a PNG and types nothing; a close answered "n" returns, "y" ends as SIGTERM does.
#include "window/host_window.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/png_file.h"
#include "host/screen_image.h"
#include "machine/keyboard.h"
#include "machine/machine.h"
#include "support/run_talyx.h"
#include "support/sanitizers.h"
#include "support/session.h"

#ifdef TALYX_WITH_SDL2
#include "window/sdl_library.h"

namespace talyx {
namespace {

// SDL's table, loaded by the window host before any event is pushed.
const SdlLibrary& sdl() {
    std::string error;
    return *sdl_library(error);
}

// The window host on the dummy drivers at scale 1, on a fresh machine, in a directory of its own (where
// screenshots go); nullptr with the reason when it cannot run.
const Host* dummy_window(std::string& reason) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("TALYX_WINDOW_SCALE", "1", 1);
    test::start_session();
    return window_host(reason);
}

void push_key(SDL_Scancode key, std::uint16_t mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = key;
    e.key.keysym.sym = sdl().GetKeyFromScancode(key);
    e.key.keysym.mod = mod;
    sdl().PushEvent(&e);
}

void push_text(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
    sdl().PushEvent(&e);
}

void push_quit() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    sdl().PushEvent(&e);
}

struct WindowHostTest : testing::Test {
    const Host* h = nullptr;
    test::TempDir dir;
    std::filesystem::path was;
    void SetUp() override {
        was = std::filesystem::current_path();
        std::filesystem::current_path(dir.path);
        std::string reason;
        h = dummy_window(reason);
        if (h == nullptr) GTEST_SKIP() << "the window host cannot run here: " << reason;
        h->take();
    }
    void TearDown() override {
        if (h != nullptr) h->give_back();
        std::filesystem::current_path(was);
    }
};

std::string typed() {
    std::string out;
    for (const TypedChar& t : pc98().kb.buffer) out += static_cast<char>(t.ch);
    return out;
}

// First, in a child of its own (before this process has SDL's audio thread, which a fork does not take
// along): the close question answered "y" ends the program with SIGTERM.
TEST(WindowHostClose, AYesEndsTheProgramAsSigtermDoes) {
    SKIP_UNDER_SANITIZERS();
    test::TempDir dir;
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        std::filesystem::current_path(dir.path);
        std::string reason;
        const Host* h = dummy_window(reason);
        if (h == nullptr) _exit(77);
        h->take();
        push_quit();
        push_key(SDL_SCANCODE_Y);
        h->wait_input(2000);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) GTEST_SKIP() << "the window host cannot run here";
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
}

TEST_F(WindowHostTest, ThePixelsShownAreTheCompositors) {
    TextPage& page = pc98().text.page[0];
    page.code[0] = 'A';
    page.attr[0] = 0xE1 | attr_reverse;
    page.code[81] = sjis_pair_to_cell(0x8A, 0xBF);  // 漢 on row 2
    page.code[82] = static_cast<std::uint16_t>(page.code[81] + 0x8000);
    pc98().gfx.pixel[static_cast<std::size_t>(300 * gfx_width + 320)] = 4;
    ++pc98().gfx.generation;
    text_touched();
    h->present();
    std::vector<std::uint8_t> shown(static_cast<std::size_t>(screen_width * screen_height * 3));
    ASSERT_EQ(
        sdl().RenderReadPixels(window_host_renderer(), nullptr, SDL_PIXELFORMAT_RGB24, shown.data(), screen_width * 3),
        0)
        << sdl().GetError();
    std::string error;
    ScreenImage fresh;
    compose_screen(fresh, pc98(), *shared_screen_fonts(error), {});
    EXPECT_TRUE(shown == window_host_image().rgb);
    EXPECT_TRUE(fresh.image.rgb == window_host_image().rgb);
}

TEST_F(WindowHostTest, EventsReachTheKeyboardAsTheKeyTableSays) {
    pc98().kb.buffer.clear();
    push_key(SDL_SCANCODE_ESCAPE);
    push_key(SDL_SCANCODE_RETURN, KMOD_LSHIFT);
    push_key(SDL_SCANCODE_A, KMOD_LCTRL);
    push_key(SDL_SCANCODE_B);  // a printable key: nothing until its text comes
    push_text("b");
    push_text("漢");
    h->wait_input(500);
    EXPECT_EQ(typed(),
              "\x1B\x0D\x01"
              "b\x8A\xBF");
    const auto& kb = pc98().kb.buffer;
    ASSERT_EQ(kb.size(), 6u);
    EXPECT_EQ(kb[1].scan, scan::ret);
    EXPECT_EQ(kb[1].shift, shift_bit);
    EXPECT_EQ(kb[2].shift, ctrl_bit);
    EXPECT_EQ(kb[3].scan, scan::none);
}

TEST_F(WindowHostTest, PrintScreenWritesNumberedPngsAndTypesNothing) {
    pc98().kb.buffer.clear();
    push_key(SDL_SCANCODE_PRINTSCREEN);
    push_key(SDL_SCANCODE_F12, KMOD_LSHIFT);
    h->wait_input(300);
    h->wait_input(300);
    EXPECT_TRUE(pc98().kb.buffer.empty());
    RgbImage shot;
    std::string error;
    ASSERT_TRUE(read_png_file((dir.path / "TALYX-0001.PNG").string(), shot, error)) << error;
    EXPECT_TRUE(shot.rgb == window_host_image().rgb);  // the screen, without the notice over it
    EXPECT_TRUE(dir.exists("TALYX-0002.PNG"));
}

TEST_F(WindowHostTest, ACloseAnsweredNoReturnsAndTypesNothing) {
    pc98().kb.buffer.clear();
    push_quit();
    push_key(SDL_SCANCODE_LSHIFT, KMOD_LSHIFT);  // a modifier alone is no answer
    push_key(SDL_SCANCODE_N);
    push_text("n");
    h->wait_input(300);
    EXPECT_TRUE(pc98().kb.buffer.empty());
    push_text("x");  // the program has its keys again
    h->wait_input(300);
    EXPECT_EQ(typed(), "x");
}

TEST_F(WindowHostTest, AChildProgramRunsInTheDirectoryGiven) {
    test::TempDir there;
    const std::string check =
        "test \"$(pwd -P)\" = \"" + std::filesystem::canonical(there.path).string() + "\" && exit 3";
    EXPECT_EQ(h->run_child(check, there.path.string(), false), 3);
    EXPECT_EQ(h->run_child("exit 5", "", false), 5);
}

}  // namespace
}  // namespace talyx

#else

TEST(WindowHost, Skipped) { GTEST_SKIP() << "built without SDL2"; }

#endif
