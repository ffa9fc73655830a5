// The choice of host: a window that cannot open and an unknown TALYX_DISPLAY end the run before anything
// is drawn, with one line on standard error and status 125; an empty value counts as unset. SDL2 and
// libpng are opened only when a window or PNG files are wanted, and a broken one is refused the same way.
#include <gtest/gtest.h>

#include "host/png_file.h"
#include "support/run_talyx.h"

namespace talyx {
namespace {

TEST(HostChoice, RefusalsEndAtOnceWithOneLine) {
    const struct {
        const char* what;
        std::vector<std::pair<std::string, std::string>> env;
        std::string line;
    } cases[] = {
        {"an unknown display",
         {{"TALYX_DISPLAY", "windw"}},
         "TALYX: TALYX_DISPLAY=windw is none of headless, terminal and window\n"},
#ifdef TALYX_WITH_SDL2
        {"no font files",
         {{"TALYX_DISPLAY", "window"}, {"TALYX_FONT_DIR", "/nonexistent"}},
         "TALYX: TALYX_DISPLAY=window: font file /nonexistent/shnmk16.pcf.gz cannot be read\n"},
#else
        {"no SDL2 in the build", {{"TALYX_DISPLAY", "window"}}, "TALYX: TALYX_DISPLAY=window: built without SDL2\n"},
#endif
    };
    for (const auto& c : cases) {
        test::RunOptions o;
        o.env = c.env;
        o.keys = "<SNAP>";
        const test::RunResult r = test::run_talyx(o);
        EXPECT_EQ(r.status, 125) << c.what;
        EXPECT_EQ(r.err, c.line) << c.what;
        EXPECT_EQ(r.out, "") << c.what;  // nothing drawn, the terminal untouched
        EXPECT_TRUE(r.snaps.empty()) << c.what;
    }
}

#ifdef TALYX_WITH_SDL2
TEST(HostChoice, AWindowWithoutADisplayIsRefused) {
    test::RunOptions o;
    o.env = {{"TALYX_DISPLAY", "window"}, {"SDL_VIDEODRIVER", "x11"}, {"DISPLAY", ":4242"}, {"WAYLAND_DISPLAY", ""}};
    const test::RunResult r = test::run_talyx(o);
    EXPECT_EQ(r.status, 125);
    EXPECT_EQ(r.err.rfind("TALYX: TALYX_DISPLAY=window: no display for a window (", 0), 0u) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    EXPECT_EQ(r.out, "");
}

// No display at all: SDL would fall back on a driver that shows nothing; unless SDL_VIDEODRIVER names it,
// that is no display either.
TEST(HostChoice, ADriverThatShowsNothingIsNoDisplay) {
    test::TempDir runtime;  // no compositor's socket in it (and libwayland says nothing of a missing one)
    test::RunOptions o;
    o.env = {{"TALYX_DISPLAY", "window"},
             {"SDL_VIDEODRIVER", ""},
             {"DISPLAY", ""},
             {"WAYLAND_DISPLAY", ""},
             {"XDG_RUNTIME_DIR", runtime.path.string()}};
    const test::RunResult r = test::run_talyx(o);
    EXPECT_EQ(r.status, 125);
    EXPECT_EQ(r.err.rfind("TALYX: TALYX_DISPLAY=window: no display for a window (", 0), 0u) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    EXPECT_EQ(r.out, "");
}
#endif

// A library that is there but cannot be loaded (an empty file first on LD_LIBRARY_PATH): the run that
// needs it is refused at once, naming the library; a run that does not need it is not troubled.
TEST(HostChoice, ALibraryThatCannotBeLoadedIsRefusedWhereItIsNeeded) {
    test::TempDir libs;
    libs.write("libSDL2-2.0.so.0", "");
    libs.write("libpng16.so.16", "");
    const char* built_without_png = "built without libpng";
    const char* png = png_missing();
    const bool png_built = png == nullptr || std::string(png) != built_without_png;
    const struct {
        const char* what;
        std::pair<std::string, std::string> wants;
        std::string line;  // the start of the line
    } cases[] = {
#ifdef TALYX_WITH_SDL2
        {"SDL2 for the window",
         {"TALYX_DISPLAY", "window"},
         "TALYX: TALYX_DISPLAY=window: libSDL2-2.0.so.0 cannot be loaded: "},
#endif
        {"libpng for the snapshots' PNG files",
         {"TALYX_SNAP_PNG", (libs.path / "shot").string()},
         std::string("TALYX: TALYX_SNAP_PNG: ") +
             (png_built ? "libpng16.so.16 cannot be loaded: " : built_without_png)},
        {"neither, headless", {"TALYX_DISPLAY", "headless"}, ""},
    };
    for (const auto& c : cases) {
        test::RunOptions o;
        o.env = {c.wants, {"LD_LIBRARY_PATH", libs.path.string()}};
        o.keys = "<SNAP>";
        const test::RunResult r = test::run_talyx(o);
        if (c.line.empty()) {
            EXPECT_EQ(r.status, 124) << c.what << ": " << r.err;
            EXPECT_EQ(r.snaps.size(), 1u) << c.what;
            continue;
        }
        EXPECT_EQ(r.status, 125) << c.what;
        EXPECT_EQ(r.err.rfind(c.line, 0), 0u) << c.what << ": " << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << c.what << ": " << r.err;
        EXPECT_EQ(r.out, "") << c.what;
        EXPECT_TRUE(r.snaps.empty()) << c.what;
    }
}

TEST(HostChoice, AnEmptyDisplayCountsAsUnset) {
    test::RunOptions o;
    o.env = {{"TALYX_DISPLAY", ""}};
    o.keys = "<SNAP>";
    const test::RunResult r = test::run_talyx(o);
    EXPECT_EQ(r.status, 124) << r.err;  // headless (no terminal), until the keys ran out
    EXPECT_EQ(r.snaps.size(), 1u);
}

}  // namespace
}  // namespace talyx
