// The site configuration as a user meets it: line mode and colours of the main screen, the shipped
// example, and the start that cannot get its graphics plane.
#include <gtest/gtest.h>

#include "support/host_files.h"
#include "support/run_talyx.h"

namespace talyx {
namespace {

// Runs the whole program on queued keys and reads text and attributes of the main screen from the
// snapshot. run_with_config points the program at a temporary directory, where a test may first
// have put a TALYX.INI; the keys then take the snapshot and leave with Esc and y. The graphics
// failure test makes its own options, because it needs an environment switch instead of a
// directory.
const std::string subtitle = "    ----------------- questionaire analyzer ver3.40 1993.04 -----------------";

test::RunResult run_with_config(const test::TempDir& prog, const std::string& keys) {
    test::RunOptions o;
    o.keys = keys;
    // Without attributes in the snapshot the colour checks would have nothing to read.
    o.snap_attrs = true;
    o.env = {{"TALYX_PROGRAM_DIR", prog.path.string()}};
    return test::run_talyx(o);
}

TEST(SiteConfigScreen, LineModeAndColoursOfTheMainScreen) {
    test::TempDir prog;
    prog.write("TALYX.INI",
               "; a 20-line screen with colours of its own\r\n"
               "line0=20\r\n"
               "COLOR0=C1  ; yellow text\r\n"
               "COLOR2=A1\r\n"
               "COLOR6=85\r\n");
    test::RunResult r = run_with_config(prog, "<SNAP><ESC>y");
    EXPECT_EQ(r.status, 0) << r.err;
    // Must hold before snaps[0] is used; a run that ended early has no snapshot.
    ASSERT_EQ(r.snaps.size(), 1u) << r.snap_file;
    EXPECT_EQ(r.snaps[0].substr(0, r.snaps[0].find('\n')), "=== snap 1 lines=20 ===");
    test::AttrSnap s{test::snap_rows(r.snaps[0])};
    ASSERT_EQ(s.rows(), 20);
    EXPECT_EQ(s.text(3), "   対象 :");
    EXPECT_EQ(s.text(5), "          1) データ   入力/編集");  // the menu starts a row higher in 20 lines
    EXPECT_EQ(s.text(20), subtitle);
    EXPECT_EQ(s.attr(4, 3), "C1");   // normal text
    EXPECT_EQ(s.attr(12, 5), "85");  // the cursor bar on item 1
    EXPECT_EQ(s.attr(12, 6), "A1");  // the menu window's interior
}

TEST(SiteConfigScreen, TheShippedExampleGivesItsColourScheme) {
    // Read from the source tree, so a change of colours in the shipped file has to be followed by
    // the expectations below.
    const std::string example = test::read_host_file(std::string(TALYX_SOURCE_DIR) + "/config/TALYX.INI");
    ASSERT_FALSE(example.empty());
    test::TempDir prog;
    prog.write("TALYX.INI", example);
    test::RunResult r = run_with_config(prog, "<SNAP><ESC>y");
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.snaps.size(), 1u) << r.snap_file;
    test::AttrSnap s{test::snap_rows(r.snaps[0])};
    ASSERT_EQ(s.rows(), 25);
    EXPECT_EQ(s.text(25), subtitle);
    EXPECT_EQ(s.attr(12, 6), "85");
    EXPECT_EQ(s.attr(4, 3), "E1");
}

TEST(SiteConfigScreen, NoConfigurationAtAllKeepsTheDefaults) {
    test::TempDir prog;
    test::RunResult r = run_with_config(prog, "<SNAP><ESC>y");
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.snaps.size(), 1u) << r.snap_file;
    test::AttrSnap s{test::snap_rows(r.snaps[0])};
    ASSERT_EQ(s.rows(), 25);
    // The same menu cell that shows A1 when COLOR2=A1 is configured.
    EXPECT_EQ(s.attr(12, 6), "E5");
}

TEST(SiteConfigScreen, GraphicsFailureIsReportedOnStandardOutput) {
    test::RunOptions o;
    o.keys = "<SNAP>";
    o.env = {{"TALYX_GFX_FAIL", "1"}};
    test::RunResult r = test::run_talyx(o);
    EXPECT_EQ(r.status, 0) << r.err;
    // The message is the entire output and the exit status stays 0; the queued snapshot is never
    // reached.
    EXPECT_EQ(r.out, "ｸﾞﾗﾌｨｯｸﾄﾞﾗｲﾊﾞｰｴﾗｰ\n");
    EXPECT_TRUE(r.snaps.empty());
}

}  // namespace
}  // namespace talyx
