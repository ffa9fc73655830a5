// The merge in the real program: a part appended after the target's last ID and renamed so that it is
// not merged twice, an empty part, and a write-protected disk.
#include <string>

#include <gtest/gtest.h>

#include "splitentry/split_fixture.h"
#include "support/snapshots.h"

namespace talyx {
namespace {

const std::string merge_one = "72Ax<RET><SNAP><ESC><ESC>Qy";

TEST(Merge, AppendsThePartsRecordsAfterTheLastIdAndRenamesThePart) {
    test::SplitDisks d;
    const test::DataFiles part = test::part_records(10);
    d.put_part("SURVE001", part, test::survey_definition());
    const test::RunResult r = d.run(merge_one);
    ASSERT_EQ(r.status, 0) << r.err;
    // IDs 101-110 hold the part's records in its ID order (the garbage copy is not taken).
    EXPECT_EQ(d.on_c("SURVEY.RSD"), d.target.rsd + test::part_live_records(10));
    EXPECT_EQ(d.on_c("SURVEY.EPS"), test::merged_pointers(d.target, 10));
    EXPECT_EQ(d.on_a("SURVE001.BKQ"), part.rsd);
    EXPECT_EQ(d.on_a("SURVE001.BKS"), part.eps);
    EXPECT_EQ(test::host_names(d.a),
              (std::vector<std::string>{"SURVE001.$$L", "SURVE001.BKQ", "SURVE001.BKS", "SURVE001.EDF"}));
    EXPECT_FALSE(std::filesystem::exists(d.c / "SURVEY.$$M"));
    ASSERT_EQ(r.snaps.size(), 1u);
    const auto rows = test::snap_rows(r.snaps[0]);
    EXPECT_EQ(rows[8], "     手分けデータを C:\\SURVEY.RSD に統合します。");
    EXPECT_EQ(rows[12], "      作業終了しました。");
    EXPECT_EQ(rows[14], "      続けますか。  [ESC]:終了");

    // The same disk again: its data file has its backup name now.
    const std::string merged = d.on_c("SURVEY.RSD");
    const test::RunResult again = d.run("72Ax<SNAPWAIT><RET><ESC>Qy");
    ASSERT_EQ(again.status, 0) << again.err;
    ASSERT_EQ(again.snaps.size(), 1u);
    EXPECT_TRUE(test::shows(again.snaps[0], "ファイル A:\\SURVE001.RSD がみつかりません。")) << again.snaps[0];
    EXPECT_EQ(d.on_c("SURVEY.RSD"), merged);
}

TEST(Merge, AnEmptyPartMergesNothingAndIsRenamedAllTheSame) {
    test::SplitDisks d;
    d.put_part("SURVE001", {}, test::survey_definition());
    ASSERT_EQ(d.run(merge_one).status, 0);
    EXPECT_EQ(d.on_c("SURVEY.RSD"), d.target.rsd);
    EXPECT_EQ(d.on_c("SURVEY.EPS"), d.target.eps);
    EXPECT_TRUE(std::filesystem::exists(d.a / "SURVE001.BKQ"));
    EXPECT_TRUE(std::filesystem::exists(d.a / "SURVE001.BKS"));
    EXPECT_FALSE(std::filesystem::exists(d.a / "SURVE001.RSD"));
}

TEST(Merge, AWriteProtectedDiskIsAskedForAgain) {
    test::SplitDisks d;
    d.put_part("SURVE001", test::part_records(3), test::survey_definition());
    const auto before = test::folder_files(d.a);
    const test::RunResult r = d.run("72A<SNAPWAIT>x<SNAP><ESC><ESC>Qy", ":ro");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.snaps.size(), 2u);
    EXPECT_TRUE(test::shows(r.snaps[0], "ドライブ A ：書き込み禁止になっています。")) << r.snaps[0];
    EXPECT_TRUE(test::shows(r.snaps[1], "ドライブ A に 1 番目のディスクをセットしてください。Hit Any key"));
    EXPECT_EQ(test::folder_files(d.a), before);
    EXPECT_EQ(d.on_c("SURVEY.RSD"), d.target.rsd);
}

}  // namespace
}  // namespace talyx
