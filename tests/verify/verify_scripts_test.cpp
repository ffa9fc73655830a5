// talyx-verify as a user runs it: the setup, a second keyer keying the survey blind with two differences
// settled, the report and the verified data set, byte for byte; and the command lines of both programs.
#include <gtest/gtest.h>

#include "support/snapshots.h"
#include "verify_survey.h"

namespace talyx {
namespace {

// Keyer "B": (1,5,甲) as A has it; (1,5,乙) where A has 4, answered "A is right"; 2 (the jump over Q2) and
// 丁 where A has 丙, answered with the right value 戊. Snapshots: record 2 before Q2 is typed, the two
// questions, record 3 before anything is typed.
const std::string keyer_b_keys =
    "1B<RET>1<RET>5<RET>甲<RET>1<RET><SNAP>5<RET><SNAP>1乙<RET><SNAP>2<RET>丁<RET><SNAP>3戊<RET><ESC>";

std::string time_stamp() { return "\"1993/04/01 12:00:00\""; }

TEST(VerifyScripts, SecondEntrySettledReportedAndWrittenAsTheVerifiedSet) {
    test::VerifySurvey s;
    const test::RunResult r =
        s.run(test::setup_keys + "<SNAP>" + keyer_b_keys + "<SNAP>2" + "2<RET>" + "3<RET><SNAP><ESC>");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.snaps.size(), 7u) << r.snap_file;

    // The menu after the setup: nothing keyed yet.
    EXPECT_TRUE(test::shows(r.snaps[0], "照合済 0 件  未照合 3 件  未解決 0 件")) << r.snaps[0];
    // Blind: before a question no value of A shows that B has not typed.
    EXPECT_FALSE(test::shows(r.snaps[1], "1回目")) << r.snaps[1];
    EXPECT_EQ(test::snap_rows(r.snaps[1])[3], "    2] Q2･") << r.snaps[1];
    EXPECT_FALSE(test::shows(r.snaps[3], "丙")) << r.snaps[3];
    // Each question shows both values.
    for (const auto& [snap, first, second] : {std::tuple{2, "4", "5"}, std::tuple{4, "丙", "丁"}}) {
        SCOPED_TRACE(snap);
        EXPECT_TRUE(test::shows(r.snaps[snap], std::string("1回目: ") + first)) << r.snaps[snap];
        EXPECT_TRUE(test::shows(r.snaps[snap], std::string("2回目: ") + second));
        EXPECT_TRUE(test::shows(r.snaps[snap], "1) 1回目が正しい  2) 2回目が正しい  3) 正しい値を入力"));
    }
    EXPECT_TRUE(test::shows(r.snaps[5], "照合済 3 件  未照合 0 件  未解決 0 件")) << r.snaps[5];

    const std::string t = time_stamp();
    EXPECT_EQ(s.read("SURVEY.VFY"),
              test::verify_journal(
                  {"\"1\",\"B\"," + t, "\"2\",\"2\",\"4\",\"5\",\"1\",\"4\",\"B\"," + t, "\"2\",\"B\"," + t,
                   "\"3\",\"3\",\"" + sj("丙") + "\",\"" + sj("丁") + "\",\"3\",\"" + sj("戊") + "\",\"B\"," + t,
                   "\"3\",\"B\"," + t, "\"C:\\SURVEYV.EDF\",\"1993/04/01 12:00:02\""}));
    const test::SetFiles settled =
        test::verify_records({{"1", "5", sj("甲")}, {"1", "4", sj("乙")}, {"2", "", sj("戊")}});
    EXPECT_EQ(s.read("SURVEY2.EDF"), test::verify_definition());
    EXPECT_EQ(s.read("SURVEY2.RSD"), settled.rsd);
    EXPECT_EQ(s.read("SURVEY2.EPS"), settled.eps);
    EXPECT_EQ(s.read("SURVEYV.EDF"), test::verify_definition());
    EXPECT_EQ(s.read("SURVEYV.RSD"), settled.rsd);
    EXPECT_EQ(s.read("SURVEYV.EPS"), settled.eps);
    // A stays as it was; the target stays A.
    EXPECT_EQ(s.read("SURVEY.RSD"), test::verify_records(test::first_entry()).rsd);
    EXPECT_EQ(s.read("PROG/TALYX.DEF"), "C:\\\r\nC:\\SURVEY.EDF\r\n5\r\nC:\\PROG\\TEMPFILE.$$$\r\n1\r\n,\r\n");

    EXPECT_EQ(
        s.read("VERIFY.CSV"),
        sj("\"照合結果\",\"C:\\SURVEY.EDF\",\"C:\\SURVEY2.EDF\"\r\n\r\n"
           "\"1回目の件数\",3\r\n\"2回目の件数\",3\r\n\"照合済\",3\r\n\"未照合\",0\r\n"
           "\"1回目にないデータ\",0\r\n\"照合した項目\",9\r\n\"相違\",2\r\n\"未解決\",0\r\n\r\n"
           "\"項目\",\"項目名\",\"照合数\",\"相違\",\"1回目の誤り\",\"2回目の誤り\",\"両方の誤り\",\"誤り率(%)\"\r\n"
           "1,\"Q1\",3,0,0,0,0,0.00\r\n2,\"Q2\",3,1,0,1,0,33.33\r\n3,\"Q3\",3,1,0,0,1,33.33\r\n\r\n"
           "\"入力者\",\"入力数\",\"誤り\",\"誤り率(%)\"\r\n\"A\",9,1,11.11\r\n\"B\",9,2,22.22\r\n\r\n"
           "\"キー\",\"1回目ID\",\"2回目ID\",\"項目\",\"1回目\",\"2回目\",\"判定\",\"確定値\"\r\n"
           "\"2\",2,2,2,\"4\",\"5\",\"1回目が正しい\",\"4\"\r\n"
           "\"3\",3,3,3,\"丙\",\"丁\",\"正しい値を入力\",\"戊\"\r\n"));
}

TEST(VerifyScripts, CommandLinesOfBothPrograms) {
    const struct {
        const char* name;
        std::string binary;
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {"talyx refuses --verify", TALYX_BINARY, {"--verify"}, "パラメータ指定誤り   Use /?\n"},
        {"talyx-verify takes talyx's /?",
         TALYX_VERIFY_BINARY,
         {"/?"},
         "パラメータ    /?   It's me.\n              /Bn  終了時背景  0:クリア 2:背景色を残す\n"},
        {"talyx-verify refuses what talyx refuses", TALYX_VERIFY_BINARY, {"x"}, "パラメータ指定誤り   Use /?\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::RunOptions o;
        o.binary = c.binary;
        o.args = c.args;
        const test::RunResult r = test::run_talyx(o);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, c.out);
    }
}

}  // namespace
}  // namespace talyx
