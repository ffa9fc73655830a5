// The settings screen (main menu 8) and the target selection (main menu 6) run through the program
// headless on key scripts.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/run_talyx.h"
#include "support/snapshots.h"
#include "text/sjis.h"

namespace talyx {
namespace {

struct ProgramRun {
    test::TempDir dir;
    test::RunResult run(const std::string& keys) { return test::run_on_drive_c(dir.path, keys); }
};

TEST(ShellScripts, SettingsWithoutAnEnvironmentFileAndSavingACarriageReturnSeparator) {
    ProgramRun p;
    test::RunResult r = p.run("8<SNAP>2<RET><SNAP>M<SNAP>Qy");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.snaps.size(), 3u) << r.snap_file;
    for (const char* line : {"1) データディレクトリ : C:\\", "2) 項目間 分離記号    :[,]", "3) クッション項目長さ : 5",
                             "4) 一時作業用ファイル : C:\\PROG\\TEMPFILE.$$$", "5) データ入力 背景    : 1",
                             "M)  決  定 ( 環境ﾌｧｲﾙ = C:\\PROG\\TALYX.DEF )"})
        EXPECT_TRUE(test::shows(r.snaps[0], line)) << line << "\n" << r.snaps[0];
    EXPECT_TRUE(test::shows(r.snaps[1], "2) 項目間 分離記号    :[#13]")) << r.snaps[1];
    EXPECT_TRUE(test::shows(r.snaps[2], " メインメニュー")) << r.snaps[2];
    EXPECT_EQ(p.dir.read("PROG/TALYX.DEF"), "C:\\\r\n\r\n5\r\nC:\\PROG\\TEMPFILE.$$$\r\n1\r\n\r\r\n");
}

TEST(ShellScripts, ChoosingATargetShowsItOnTheMainMenu) {
    ProgramRun p;
    p.dir.write("SURVEY.EDF", sj("顧客満足度調査") + "\r\n0\r\n");
    // The listing of C:\ holds the directory PROG first, then the definition file.
    test::RunResult r = p.run("6<SNAP><DOWN><RET><SNAP>Qy");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.snaps.size(), 2u) << r.snap_file;
    EXPECT_TRUE(test::shows(r.snaps[0], "ファイル選択 C:\\")) << r.snaps[0];
    EXPECT_TRUE(test::shows(r.snaps[1], "対象 : C:\\SURVEY.EDF  顧客満足度調査")) << r.snaps[1];
    EXPECT_EQ(p.dir.read("PROG/TALYX.DEF"), "C:\\\r\nC:\\SURVEY.EDF\r\n5\r\nC:\\PROG\\TEMPFILE.$$$\r\n1\r\n,\r\n");

    // The next start reads the target back and shows it with its title.
    r = p.run("<SNAP>Qy");
    ASSERT_EQ(r.snaps.size(), 1u) << r.snap_file;
    EXPECT_TRUE(test::shows(r.snaps[0], "対象 : C:\\SURVEY.EDF  顧客満足度調査")) << r.snaps[0];
}

}  // namespace
}  // namespace talyx
