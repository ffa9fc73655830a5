// A notice the program shows while it starts, before it first waits for a key, can be seen by a key
// script that begins with <SNAPWAIT>.
#include <gtest/gtest.h>

#include "support/run_talyx.h"

namespace talyx {
namespace {

TEST(StartupNotice, TheTargetCheckNoticeOfATwentyLineScreenIsSeenAndThenCloses) {
    test::TempDir dir;
    dir.write("TALYX.INI", "LINE0=20\r\n");  // in 20 lines the start-up check shows a timed notice
    test::RunOptions o;
    o.cwd = dir.path;
    o.keys = "<SNAPWAIT><SNAP><ESC>y";
    test::RunResult r = test::run_talyx(o);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.snaps.size(), 2u) << r.snap_file;
    const std::string notice = "         対象が設定されていません。[4)新規設計]または[6)対象選択]をどうぞ。";
    EXPECT_EQ(test::snap_rows(r.snaps[0])[17], notice);                   // row 18, the message row of 20 lines
    EXPECT_EQ(test::snap_rows(r.snaps[1])[17], "          Q) 終    了");  // closed: the menu shows again
}

}  // namespace
}  // namespace talyx
