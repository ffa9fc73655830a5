// Records matched by a key item (the form's number): keyed in any order, a second entry made elsewhere
// walked difference by difference with f6, and the verified set refused while anything is open.
#include <gtest/gtest.h>

#include "support/snapshots.h"
#include "verify_survey.h"

namespace talyx {
namespace {

const std::vector<std::vector<std::string>> numbered = {{"101", "1", "a"}, {"102", "2", "b"}, {"103", "3", "c"}};

std::string q(const std::string& v) { return "\"" + v + "\""; }
const std::string t = q("1993/04/01 12:00:00");

TEST(VerifyKeys, FormsKeyedInAnyOrderMatchByTheirNumber) {
    test::VerifySurvey s(numbered, test::numbered_definition());
    // The setup with NO as the key; then 103, 101 (Q2 typed x, A's a is right) and 102, each new record
    // starting on NO; then the verified set.
    const test::RunResult r = s.run(
        "<RET><DEL>1<RET><RET>A<RET>y"
        "1B<RET>"
        "103<RET>3<RET>c<RET>"
        "101<RET>1<RET>x<RET><SNAP>1"
        "102<RET>2<RET>b<RET><ESC>"
        "3<RET><SNAP><ESC>");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.snaps.size(), 2u);
    EXPECT_TRUE(test::shows(r.snaps[0], "1回目: a")) << r.snaps[0];
    EXPECT_TRUE(test::shows(r.snaps[0], "2回目: x"));
    EXPECT_TRUE(test::shows(r.snaps[1], "照合済 3 件  未照合 0 件  未解決 0 件")) << r.snaps[1];
    EXPECT_EQ(s.read("SURVEY.VFY"), "\"TALYX VERIFY\",\"1\",\"C:\\SURVEY2.EDF\",\"1\",\"0\",\"A\"\r\n" + q("103") +
                                        ",\"B\"," + t + "\r\n" + "\"101\",\"3\",\"a\",\"x\",\"1\",\"a\",\"B\"," + t +
                                        "\r\n" + q("101") + ",\"B\"," + t + "\r\n" + q("102") + ",\"B\"," + t +
                                        "\r\n\"C:\\SURVEYV.EDF\"," + t + "\r\n");
    EXPECT_EQ(s.read("SURVEY2.RSD"),
              test::verify_records({{"103", "3", "c"}, {"101", "1", "a"}, {"102", "2", "b"}}).rsd);
    // The verified set in A's order.
    EXPECT_EQ(s.read("SURVEYV.EDF"), test::numbered_definition());
    EXPECT_EQ(s.read("SURVEYV.RSD"), test::verify_records(numbered).rsd);
    EXPECT_EQ(s.read("SURVEYV.EPS"), test::verify_records(numbered).eps);
}

TEST(VerifyKeys, F6VisitsExactlyTheDifferencesOfASecondEntryMadeElsewhere) {
    test::VerifySurvey s(numbered, test::numbered_definition());
    // As a merge of split parts leaves it: another order, two differences (102's Q2, 101's Q1).
    s.second({{"102", "2", "y"}, {"103", "3", "c"}, {"101", "9", "a"}});
    s.journal(test::verify_journal({}, 1));
    const test::RunResult r = s.run("1B<RET><F6><F6><SNAP>2<F6><SNAP>1<F6><SNAP><ESC><SNAP><ESC>");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.snaps.size(), 4u) << r.snap_file;
    // The first question: record 1 of B (102), Q2; the second: record 3 (101), Q1.
    EXPECT_TRUE(test::shows(r.snaps[0], "[ ID = 1 ]")) << r.snaps[0];
    EXPECT_TRUE(test::shows(r.snaps[0], "3] Q2"));
    EXPECT_TRUE(test::shows(r.snaps[0], "1回目: b"));
    EXPECT_TRUE(test::shows(r.snaps[0], "2回目: y"));
    EXPECT_TRUE(test::shows(r.snaps[1], "[ ID = 3 ]")) << r.snaps[1];
    EXPECT_TRUE(test::shows(r.snaps[1], "2] Q1"));
    EXPECT_TRUE(test::shows(r.snaps[1], "1回目: 1"));
    EXPECT_TRUE(test::shows(r.snaps[1], "2回目: 9"));
    // Nothing is left: f6 stays where it is, with no question.
    EXPECT_TRUE(test::shows(r.snaps[2], "[ ID = 3 ]")) << r.snaps[2];
    EXPECT_FALSE(test::shows(r.snaps[2], "1回目:"));
    EXPECT_TRUE(test::shows(r.snaps[3], "照合済 3 件  未照合 0 件  未解決 0 件")) << r.snaps[3];
    EXPECT_EQ(s.read("SURVEY2.RSD"),
              test::verify_records({{"102", "2", "y"}, {"103", "3", "c"}, {"101", "1", "a"}}).rsd);
}

TEST(VerifyKeys, TheLastItemAsksTheFieldsAJumpSkippedAndARecordAHasNot) {
    test::VerifySurvey s({{"2", "9", sj("丙")}});
    s.second({});
    s.journal(test::verify_journal({}));
    // Record 1: Q1 2 jumps to Q3; RETURN there asks Q2 (A has 9, B nothing): ESC journals nothing and puts
    // the cursor on Q2, leaving it asks again, B is right. Record 2, which A has not: kept.
    const test::RunResult r = s.run(
        "1B<RET>2<RET>丙<RET><ESC><RET><SNAP>2<RET>"
        "1<RET>1<RET>x<RET><SNAP>1<ESC><ESC>");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.snaps.size(), 2u) << r.snap_file;
    EXPECT_TRUE(test::shows(r.snaps[0], "2] Q2")) << r.snaps[0];
    EXPECT_TRUE(test::shows(r.snaps[0], "1回目: 9"));
    EXPECT_TRUE(test::shows(r.snaps[1], "1回目にないデータです  1) 残す  2) 捨てる")) << r.snaps[1];
    EXPECT_EQ(s.read("SURVEY.VFY"),
              test::verify_journal({"\"1\",\"2\",\"9\",\"\",\"2\",\"\",\"B\"," + t, q("1") + ",\"B\"," + t,
                                    "\"2\",\"0\",\"\",\"\",\"1\",\"\",\"B\"," + t, q("2") + ",\"B\"," + t}));
    EXPECT_EQ(s.read("SURVEY2.RSD"), test::verify_records({{"2", "", sj("丙")}, {"1", "1", "x"}}).rsd);
}

TEST(VerifyKeys, F7GoesToTheNextUnverifiedRecord) {
    test::VerifySurvey s;
    s.second({{"1", "5", sj("甲")}});
    s.journal(test::verify_journal({}));
    // From ID 1, f7 goes to B's next new record (ID 2, which A has); there it beeps and stays.
    const test::RunResult r = s.run("1B<RET><F1><SNAP><F7><SNAP><F7><SNAP><ESC><ESC>");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.snaps.size(), 3u);
    EXPECT_TRUE(test::shows(r.snaps[0], "[ ID = 1 ]")) << r.snaps[0];
    EXPECT_TRUE(test::shows(r.snaps[1], "[ ID = 2 ]")) << r.snaps[1];
    EXPECT_TRUE(test::shows(r.snaps[2], "[ ID = 2 ]")) << r.snaps[2];
}

TEST(VerifyKeys, TheVerifiedSetIsRefusedWithTheCounts) {
    test::VerifySurvey s;
    s.second({{"1", "5", sj("甲")}, {"1", "5", sj("乙")}});
    s.journal(test::verify_journal({}));
    const test::RunResult r = s.run("3<SNAP><RET><ESC>");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.snaps.size(), 1u);
    EXPECT_TRUE(test::shows(r.snaps[0], "作業に失敗しました。未照合 1 件  未決定 0 件  未解決 1 件")) << r.snaps[0];
    EXPECT_FALSE(s.dir.exists("SURVEYV.EDF"));
    EXPECT_FALSE(s.dir.exists("SURVEYV.RSD"));
}

}  // namespace
}  // namespace talyx
