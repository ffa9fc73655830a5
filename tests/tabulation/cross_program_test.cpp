// Main-menu item C through the real program: the script of keys a user types, the result file and
// the work file it leaves.
#include <gtest/gtest.h>

#include "support/run_talyx.h"
#include "text/sjis.h"

namespace talyx {
namespace {

const std::string attributes = "\x01 \x02N\x06\x07\x08\x09\r\n";
const std::string survey_edf =
    "Survey\r\n3\r\nQ1\r\nQ2\r\nQ3\r\n" + attributes + attributes + attributes + "3\r\n25\r\n5\r\n,\r\n";
const std::string survey_rsd = "135,3142,A,*****\r\n1,12,,*****\r\n,123,A,*****\r\n";
const std::string survey_eps = std::string("\x00\x00\x00\x00\x12\x00\x00\x00\x1F\x00\x00\x00", 12);

// The SURVEY data set on C:\ as the current target, the work file C:\PROG\TEMPFILE.$$$.
test::RunOptions survey_run(const test::TempDir& dir, const std::string& keys) {
    dir.write("c/PROG/TALYX.DEF", "C:\\\r\nC:\\SURVEY.EDF\r\n5\r\nC:\\PROG\\TEMPFILE.$$$\r\n1\r\n,\r\n");
    dir.write("c/SURVEY.EDF", survey_edf);
    dir.write("c/SURVEY.RSD", survey_rsd);
    dir.write("c/SURVEY.EPS", survey_eps);
    test::RunOptions o = test::on_drive_c(dir.path / "c");
    o.cwd = dir.path;
    o.keys = keys;
    return o;
}

std::string sj_lines(std::initializer_list<const char*> lines) {
    std::string s;
    for (const char* l : lines) s += sj(l) + "\r\n";
    return s;
}

// The statistics of a cell with one valid value v.
std::string one_value(const char* v) {
    const std::string x = v;
    return sj_lines({"    無効データ数 = 0", "    有効データ数 = 1"}) + sj("      最 大 値   = ") + x + "\r\n" +
           sj("      最 小 値   = ") + x + "\r\n" + sj("      合    計   = ") + x + "\r\n" + sj("      平    均   = ") +
           x + "\r\n" + sj_lines({"      分    散   = 0", "      標準偏差   = 0"});
}

TEST(CrossProgram, TheSurveyTableInRESULTTXT) {
    test::TempDir dir;
    test::RunResult r = test::run_talyx(survey_run(dir, "C1<RET>13<RET>32<RET>51<F10><RET><RET>3<RET>x<ESC>y"));
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string want = sj_lines({"項目  1 : [   1]Q1 集計方法：１字分解", "項目  2 : [   3]Q3 集計方法：無加工",
                                       "項目  3 : [   2]Q2 集計方法：合計・平均  空データ:無効 として処理"}) +
                             " /A = 1\r\n" + one_value("123") + "1/  = 1\r\n" + one_value("12") + "1/A = 1\r\n" +
                             one_value("3142") + "3/A = 1\r\n" + one_value("3142") + "5/A = 1\r\n" + one_value("3142") +
                             "\r\n";
    EXPECT_EQ(dir.read("c/RESULT.TXT"), want);
    EXPECT_FALSE(dir.exists("c/PROG/TEMPFILE.$$$"));
    EXPECT_EQ(dir.read("c/SURVEY.RSD"), survey_rsd);
    EXPECT_EQ(dir.read("c/SURVEY.EPS"), survey_eps);
    EXPECT_EQ(dir.read("c/SURVEY.EDF"), survey_edf);
}

TEST(CrossProgram, EscTypedAheadOfTheFirstRecordWritesNoTable) {
    test::TempDir dir;
    test::RunResult r =
        test::run_talyx(survey_run(dir, "C1<RET>13<RET>32<RET>51<F10><RET><RET>3<RET>x<AHEAD><ESC><ESC>y"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(dir.exists("c/RESULT.TXT"));
    EXPECT_EQ(dir.read("c/RESULT.TXT"), "");
    EXPECT_FALSE(dir.exists("c/PROG/TEMPFILE.$$$"));
}

TEST(CrossProgram, EscInTheSecondSetKeepsTheFirstTable) {
    // Two sets (Q1 decomposed; Q3 as-is): the second poll is the second set's first record.
    test::TempDir dir;
    test::RunResult r =
        test::run_talyx(survey_run(dir, "C1<RET>1<F5>3<RET>3<F10><RET><RET>3<RET>x<AHEAD 2><ESC><ESC>y"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(dir.read("c/RESULT.TXT"),
              sj_lines({"項目  1 : [   1]Q1 集計方法：１字分解"}) + "  = 1\r\n1 = 2\r\n3 = 1\r\n5 = 1\r\n\r\n");
    EXPECT_FALSE(dir.exists("c/PROG/TEMPFILE.$$$"));
}

TEST(CrossProgram, EscAtTheRangeLeavesTheScriptInTheWorkFile) {
    test::TempDir dir;
    test::RunResult r = test::run_talyx(survey_run(dir, "C1<RET>13<RET>32<RET>51<F10><SNAP><ESC><SNAP><ESC>y"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(dir.read("c/PROG/TEMPFILE.$$$"), "1\r\n1\r\n3\r\n3\r\n2\r\n5\r\n1\r\n/NEXT\r\n/END\r\n");
    EXPECT_FALSE(dir.exists("c/RESULT.TXT"));
    ASSERT_EQ(r.snaps.size(), 2u);
    std::vector<std::string> at_range = test::snap_rows(r.snaps[0]);
    EXPECT_EQ(at_range[3], "     1) Q1");  // the item window stays under the start window
    EXPECT_EQ(at_range[6], "      クロス集計開始");
    EXPECT_EQ(at_range[8], "      集計範囲   開始ＩＤ = 1");
    // Back on the main menu, the job's windows and key guide gone.
    EXPECT_TRUE(test::shows(r.snaps[1], "メインメニュー"));
    EXPECT_FALSE(test::shows(r.snaps[1], "ク ロ ス 集 計"));
    EXPECT_FALSE(test::shows(r.snaps[1], "集計開始"));
}

}  // namespace
}  // namespace talyx
