// The distribution in the real program: what a disk receives, the drives it refuses, and a disk filled
// again.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "splitentry/split_fixture.h"
#include "support/snapshots.h"

namespace talyx {
namespace {

// The keys that fill one disk in A:. The first snapshot catches the finished transfer, the second
// is taken after both <ESC>, when the target can be read on the screen again.
const std::string one_disk = "7<RET>A<RET>x<SNAP><ESC><ESC><SNAP>Qy";

TEST(Distribution, FillsADiskWithTheProgramItsFilesAndAnEmptyDataSetAndKeepsTheTarget) {
    for (const bool own_files : {true, false}) {
        SCOPED_TRACE(own_files ? "with TALYX.INI and TALYX.HLP" : "without them");
        // Built anew on each pass, so the second fill also starts from an empty disk.
        test::SplitDisks d(own_files);
        const test::RunResult r = d.run(one_disk);
        ASSERT_EQ(r.status, 0) << r.err;
        // Vector equality checks order as well as names, and an extra file fails too. Without
        // TALYX.INI and TALYX.HLP the fill still succeeds and just leaves them out.
        std::vector<std::string> expected = {"SURVE001.EDF", "SURVE001.EPS", "SURVE001.RSD", "TALYX", "TALYX.DEF"};
        if (own_files)
            expected = {"SURVE001.EDF", "SURVE001.EPS", "SURVE001.RSD", "TALYX", "TALYX.DEF", "TALYX.HLP", "TALYX.INI"};
        EXPECT_EQ(test::host_names(d.a), expected);
        EXPECT_EQ(d.on_a("TALYX"), test::program_stand_in);
        // Equal bytes would not reveal a lost execute bit, so the mode is checked separately.
        const auto perms = std::filesystem::status(d.a / "TALYX").permissions();
        EXPECT_NE(perms & std::filesystem::perms::owner_exec, std::filesystem::perms::none) << "the program runs";
        if (own_files) {
            EXPECT_EQ(d.on_a("TALYX.INI"), test::site_config_text);
            EXPECT_EQ(d.on_a("TALYX.HLP"), d.on_c("PROG/TALYX.HLP"));
        }
        // Written for the disk, not copied: the paths carry no drive letter and name the new data
        // set, while 5, 1 and the separator stay as in the program's own TALYX.DEF.
        EXPECT_EQ(d.on_a("TALYX.DEF"), "\\\r\n\\SURVE001.EDF\r\n5\r\n\\TEMPFILE.$$$\r\n1\r\n,\r\n");
        EXPECT_EQ(d.on_a("SURVE001.EDF"), d.on_c("SURVEY.EDF"));
        // The target has 100 records, but only its definition travels; data and pointers start
        // empty.
        EXPECT_EQ(d.on_a("SURVE001.EPS"), "");
        EXPECT_EQ(d.on_a("SURVE001.RSD"), "");
        // The program's own settings and the target are as they were.
        EXPECT_EQ(d.on_c("PROG/TALYX.DEF"), test::program_environment);
        EXPECT_EQ(d.on_c("SURVEY.RSD"), d.target.rsd);

        ASSERT_EQ(r.snaps.size(), 2u);
        // Rows count from 0, so done[8] is screen row 9.
        const auto done = test::snap_rows(r.snaps[0]);
        EXPECT_EQ(done[8], "     手分け入力を行うためにファイルを転送します。");
        EXPECT_EQ(done[10], "      転送先フロッピードライブは ? (A～C) A");
        EXPECT_EQ(done[13], "      転送後ファイル名 = A:\\SURVE001");
        EXPECT_EQ(done[15], "      A:\\SURVE001(.EDF/.EPS/.RSD) を作成しました。");
        EXPECT_EQ(done[17], "      続けますか ?  [ESC]:おわり");
        EXPECT_TRUE(test::shows(r.snaps[1], "C:\\SURVEY.EDF  SURVEY")) << r.snaps[1];
    }
}

TEST(Distribution, RefusesTheProgramsDriveAlsoThroughAnotherLetter) {
    test::SplitDisks d;
    // D: is the root of the program's drive under another letter; A: is write-protected: never written.
    const test::RunResult r = d.run("7<RET><SNAPWAIT>C<SNAPWAIT>D<ESC><ESC>Qy", ":ro;D=" + d.c.string());
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.snaps.size(), 2u);
    // C is refused by its letter and D because it leads to the same host folder.
    for (const std::string& snap : r.snaps) EXPECT_TRUE(test::shows(snap, "TALYXｼｽﾃﾑﾄﾞﾗｲﾌﾞ は不適当です。")) << snap;
    EXPECT_TRUE(test::host_names(d.a).empty());
    EXPECT_EQ(test::host_names(d.c / "PROG"),
              (std::vector<std::string>{"TALYX", "TALYX.DEF", "TALYX.HLP", "TALYX.INI"}));
}

TEST(Distribution, FillsAnUntouchedDiskAgainButNotOneThatHoldsKeyedInData) {
    test::SplitDisks d;
    ASSERT_EQ(d.run(one_disk).status, 0);
    const auto first = test::folder_files(d.a);
    const test::RunResult again = d.run(one_disk);
    ASSERT_EQ(again.status, 0) << again.err;
    // The second fill meets the first one's files and must reproduce them byte for byte.
    EXPECT_EQ(test::folder_files(d.a), first);

    const std::string keyed = test::numbered_record("k", 1);
    // Only the data file gets content; the pointer file stays empty, so data alone is enough for
    // the refusal.
    test::write_host_file(d.a / "SURVE001.RSD", keyed);
    const test::RunResult refused = d.run("7<RET>A<RET><SNAPWAIT>x<ESC><ESC>Qy");
    ASSERT_EQ(refused.status, 0) << refused.err;
    ASSERT_EQ(refused.snaps.size(), 1u);
    EXPECT_TRUE(test::shows(refused.snaps[0], "同名ファイルが既に存在します。")) << refused.snaps[0];
    EXPECT_EQ(d.on_a("SURVE001.RSD"), keyed);
}

}  // namespace
}  // namespace talyx
