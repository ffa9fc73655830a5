// The simple tabulation through the real program: main-menu S on key scripts, results byte for byte.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/run_talyx.h"
#include "support/snapshots.h"
#include "text/sjis.h"

namespace talyx {
namespace {

const std::string attr_default = "\x01 \x02N\x06\x07\x08\x09";

// The data set SURVEY on C: as the current target: items Q1-Q3, name column width 3, separator ",",
// cushion 5.
struct SurveyRun {
    test::TempDir dir;
    std::string data;
    explicit SurveyRun(const std::vector<std::string>& records = {"135,3142,A,*****", "1,12,,*****", ",123,A,*****"},
                       const std::vector<std::string>& names = {"Q1", "Q2", "Q3"}) {
        std::string edf = "SURVEY\r\n" + std::to_string(names.size()) + "\r\n";
        std::size_t width = 0;
        for (const std::string& n : names) {
            edf += n + "\r\n";
            width = std::max(width, n.size() + 1);
        }
        for (std::size_t i = 0; i < names.size(); ++i) edf += attr_default + "\r\n";
        edf += std::to_string(width) + "\r\n25\r\n5\r\n,\r\n";
        dir.write("SURVEY.EDF", edf);
        std::string pointers;
        for (const std::string& r : records) {
            const auto p = static_cast<std::uint32_t>(data.size());
            for (int b = 0; b < 4; ++b) pointers += static_cast<char>(p >> (8 * b) & 0xFF);
            data += r + "\r\n";
        }
        dir.write("SURVEY.RSD", data);
        dir.write("SURVEY.EPS", pointers);
        dir.write("PROG/TALYX.DEF", "C:\\\r\nC:\\SURVEY.EDF\r\n5\r\nC:\\PROG\\TEMPFILE.$$$\r\n1\r\n,\r\n");
    }
    test::RunResult run(const std::string& keys) { return test::run_on_drive_c(dir.path, keys); }
};

TEST(SimpleJob, DecompositionOfThreeItemsToCsv) {
    SurveyRun p;
    const std::string pointers = p.dir.read("SURVEY.EPS");
    test::RunResult r = p.run("S1<RET><RET>2<RET><F1><F1><F1><F10><SNAP>x<ESC>y");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string title = "\"" + sj("単純集計：１字分解 / ID = 1-3") + "\"\r\n";
    const std::string heading = "\"" + sj("ﾃﾞｰﾀ") + "\",\"" + sj("ｶｳﾝﾄ") + "\"\r\n";
    EXPECT_EQ(p.dir.read("RESULT.CSV"),
              title + "\"" + sj("項目 1)Q1") + "\"\r\n\"" + sj("空のデータ数") + "\",1\r\n" + heading +
                  "\"1\",2\r\n\"3\",1\r\n\"5\",1\r\n\r\n\r\n" + title + "\"" + sj("項目 2)Q2") + "\"\r\n" + heading +
                  "\"1\",3\r\n\"2\",3\r\n\"3\",2\r\n\"4\",1\r\n\r\n\r\n" + title + "\"" + sj("項目 3)Q3") + "\"\r\n\"" +
                  sj("空のデータ数") + "\",1\r\n" + heading + "\"A\",2\r\n\r\n\r\n");
    EXPECT_FALSE(p.dir.exists("PROG/TEMPFILE.$$$"));
    EXPECT_EQ(p.dir.read("SURVEY.RSD"), p.data);
    EXPECT_EQ(p.dir.read("SURVEY.EPS"), pointers);
    ASSERT_EQ(r.snaps.size(), 1u);
    const auto rows = test::snap_rows(r.snaps[0]);
    EXPECT_NE(rows[12].find(sjis_to_utf8(sj("集計項目")) + " 1,2,3"), std::string::npos) << rows[12];
}

// Mode 4 prints each block (after the printer check) and writes the same CSV as mode 2.
TEST(SimpleJob, PrinterAndCsvGetTheSameBlocks) {
    SurveyRun p;
    test::RunResult csv_only = p.run("S1<RET><RET>2<RET><F1><F10>x<ESC>y");
    ASSERT_EQ(csv_only.status, 0) << csv_only.err;
    const std::string csv = p.dir.read("RESULT.CSV");
    test::RunOptions o = test::on_drive_c(p.dir.path);
    o.env.push_back({"TALYX_PRINTER", (p.dir.path / "PRINTER.OUT").string()});
    o.keys = "S1<RET><RET>4<RET><F1><F10>x<ESC>y";
    test::RunResult r = test::run_talyx(o);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(p.dir.read("RESULT.CSV"), csv);
    const std::string printed = p.dir.read("PRINTER.OUT");
    ASSERT_FALSE(printed.empty());
    EXPECT_EQ(printed.back(), '\x0C');  // the page end after the block
    EXPECT_NE(printed.find("1      2\r\n"), std::string::npos);
}

// ESC typed during the pass (at its first poll, or at a later one through <AHEAD n>) ends the job:
// the result file stays empty, no end message, and the main menu returns.
TEST(SimpleJob, EscapeDuringThePassLeavesAnEmptyResultFile) {
    std::vector<std::string> records(3000, "1,2,3,*****");
    SurveyRun p(records);
    for (const char* ahead : {"<AHEAD>", "<AHEAD 2>"}) {
        SCOPED_TRACE(ahead);
        p.dir.write("RESULT.TXT", "old");
        test::RunResult r = p.run(std::string("S3<RET><RET>3<RET><F1><F1><F10>x") + ahead + "<ESC><SNAP><ESC>y");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(p.dir.read("RESULT.TXT"), "");
        EXPECT_FALSE(p.dir.exists("PROG/TEMPFILE.$$$"));
        ASSERT_EQ(r.snaps.size(), 1u);
        EXPECT_TRUE(test::shows(r.snaps[0], " メインメニュー")) << r.snaps[0];
    }
}

// A definition the loader refuses ends the job after its message, before any question: the job does not
// go on with the set it could not read.
TEST(SimpleJob, ARefusedDefinitionEndsTheJob) {
    SurveyRun p;
    p.dir.write("SURVEY.EDF", "SURVEY\r\nx\r\n");
    test::RunResult r = p.run("S<SNAP><RET><SNAP><ESC>y");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.snaps.size(), 2u);
    EXPECT_TRUE(test::shows(r.snaps[0], "SURVEY.EDF は扱えません。")) << r.snaps[0];
    EXPECT_FALSE(test::shows(r.snaps[1], "基礎的な単純集計を行います。")) << r.snaps[1];
    EXPECT_TRUE(test::shows(r.snaps[1], " メインメニュー")) << r.snaps[1];
    EXPECT_FALSE(p.dir.exists("RESULT.CSV"));
}

}  // namespace
}  // namespace talyx
