// The real program with a fault injected through TALYX_FAULT: a save that fails in the middle shows its
// message and leaves the file as it was.
#include <gtest/gtest.h>

#include "dos/dos_files.h"
#include "support/run_talyx.h"

namespace talyx {
namespace {

const std::string old_def = "C:\\\r\n\r\n5\r\nC:\\PROG\\TEMPFILE.$$$\r\n1\r\n,\r\n";

TEST(FaultRun, AFullDiskDuringTheSettingsSaveShowsMessage7AndKeepsTheOldFile) {
    for (const char* fault : {"write:1:ENOSPC", "write:3:ENOSPC", "write:2+:ENOSPC", "sync:1:EIO", "rename:1:EIO"}) {
        SCOPED_TRACE(fault);
        test::TempDir c;
        c.write("PROG/TALYX.DEF", old_def);
        test::RunOptions o = test::on_drive_c(c.path);
        o.env.emplace_back("TALYX_FAULT", fault);
        o.keys = "8M<SNAP><RET><ESC>y";  // the settings screen, decide (save)
        const test::RunResult r = test::run_talyx(o);
        EXPECT_EQ(r.status, 0) << r.err;
        ASSERT_EQ(r.snaps.size(), 1u);
        EXPECT_TRUE(test::shows(r.snaps[0], "ファイル C:\\PROG\\TALYX.DEF の書き込みに失敗しました。")) << r.snaps[0];
        EXPECT_EQ(c.read("PROG/TALYX.DEF"), old_def);
    }
}

TEST(FaultRun, AKillPointEndsTheProgramAndABadSettingIsRefused) {
    test::TempDir c;
    c.write("PROG/TALYX.DEF", old_def);
    test::RunOptions o = test::on_drive_c(c.path);
    o.env.emplace_back("TALYX_FAULT", "exit:3");
    o.keys = "8M<RET><ESC>y";
    test::RunResult r = test::run_talyx(o);
    EXPECT_EQ(r.status, kill_point_status) << r.err;
    EXPECT_EQ(c.read("PROG/TALYX.DEF"), old_def);

    o.env.back().second = "write:0:ENOSPC";
    r = test::run_talyx(o);
    EXPECT_EQ(r.status, 125);
    EXPECT_NE(r.err.find("TALYX_FAULT \"write:0:ENOSPC\""), std::string::npos) << r.err;
}

}  // namespace
}  // namespace talyx
