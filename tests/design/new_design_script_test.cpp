// The new design job through the real program: key scripts in, snapshots and files out.
#include <algorithm>

#include <gtest/gtest.h>

#include "support/host_files.h"
#include "support/run_talyx.h"
#include "support/snapshots.h"
#include "text/sjis.h"

namespace talyx {
namespace {

const std::string crlf = "\r\n";
const std::string message_row_start = "         ";  // the message box's text starts at column 10

std::string edf_of_survey() {
    return sj("顧客調査") + crlf + "3" + crlf + sj("性別") + crlf + sj("年齢") + crlf + sj("満足度") + crlf +
           std::string(
               "\x01 \x02R\x06\x07\x08"
               "1:3\x09") +
           crlf +
           std::string(
               "\x01 \x02N\x06"
               "0123456789\x07\x08\x09") +
           crlf + std::string("\x01 \x02N\x06\x07\x08\x09") + crlf + "7" + crlf + "20" + crlf + "5" + crlf + "," +
           crlf + crlf + crlf;
}

TEST(NewDesignScript, BuildsTriesAndSavesADesignThatBecomesTheTarget) {
    test::TempDir dir;
    test::RunOptions o = test::on_drive_c(dir.path);
    o.keys =
        "4"
        "1顧客調査<RET>"
        "2survey<RET>"
        "3性別<RET>年齢<RET>満足度<S-RET>"
        "4<F2><F10>"
        "5<DOWN><F1><S-RET>"
        "6<F2><F10>"
        "7"
        "1:3<S-RET>"
        "8A"
        "91<RET><ESC>"
        "M<SNAP><RET><SNAP>Qy";
    test::RunResult r = test::run_talyx(o);
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.snaps.size(), 2u) << r.snap_file;
    EXPECT_EQ(test::snap_rows(r.snaps[0])[18], "      定義ファイル = C:\\SURVEY.EDF");
    EXPECT_EQ(test::snap_rows(r.snaps[1])[2], "   対象 : C:\\SURVEY.EDF  顧客調査");
    EXPECT_EQ(dir.read("SURVEY.EDF"), edf_of_survey());
    ASSERT_TRUE(dir.exists("SURVEY.RSD") && dir.exists("SURVEY.EPS"));
    EXPECT_EQ(dir.read("SURVEY.RSD"), "");
    EXPECT_EQ(dir.read("SURVEY.EPS"), "");
    EXPECT_EQ(dir.read("PROG/TALYX.DEF").substr(0, 20), "C:\\\r\nC:\\SURVEY.EDF\r\n");
}

// A design of one item named A with the title T; the file name is left to the case.
const std::string one_item =
    "4"
    "1T<RET>"
    "3A<S-RET>";
const std::string clear_field = "<BS><BS><BS><BS><BS><BS><BS><BS><BS><BS><BS><BS><BS>";  // "C:\SURVEY.EDF"
const std::string give_up =
    "<ESC><ESC>y"
    "Qy";  // out of the field or screen, out of the design, out of the program

struct RefusalCase {
    const char* name;
    std::string keys;  // after the one-item design
    std::string message;
    std::vector<std::pair<std::string, std::string>> fixtures;  // files on C: before the run
};

TEST(NewDesignScript, RefusalsShowTheirMessageAndWriteNothing) {
    const std::string name_notice = message_row_start + "ﾄﾞﾗｲﾌﾞ･ﾃﾞｨﾚｸﾄﾘ名･拡張子を含むことはできません";
    const std::string exists = message_row_start + "同名ファイルが既に存在します。";
    const std::string existing_edf = "OLD\r\n0\r\n0\r\n25\r\n5\r\n,\r\n\r\n\r\n";
    const std::vector<RefusalCase> cases = {
        {"drive in the file name", "2A:X<SNAPWAIT><RET>", name_notice, {}},
        {"directory in the file name", "2DATA\\X<SNAPWAIT><RET>", name_notice, {}},
        {"extension in the file name", "2X.DAT<SNAPWAIT><RET>", name_notice, {}},
        {"blank in the file name", "2X Y<SNAPWAIT><RET>", name_notice, {}},
        {"wildcard in the file name", "2X*<SNAPWAIT><RET>", name_notice, {}},
        {"existing definition", "2survey<RET>M<SNAPWAIT><RET>", exists, {{"SURVEY.EDF", existing_edf}}},
        {"data file without definition", "2survey<RET>M<SNAPWAIT><RET>", exists, {{"SURVEY.RSD", "1,*****\r\n"}}},
        {"pointer file without definition",
         "2survey<RET>M<SNAPWAIT><RET>",
         exists,
         {{"SURVEY.EPS", std::string("\0\0\0\0", 4)}}},
        {"write-protected drive",
         "2survey<RET>M" + clear_field + "B:\\SURVEY.EDF<SNAPWAIT><RET>",
         message_row_start + "ドライブ B ：書き込み禁止になっています。",
         {}},
        {"unmapped drive",
         "2survey<RET>M" + clear_field + "Q:\\SURVEY.EDF<SNAPWAIT><RET>",
         message_row_start + "ドライブ Q ：未準備or未接続です。",
         {}},
        {"data file extension",
         "2survey<RET>M<BS><BS><BS>RSD<SNAPWAIT><RET>",
         message_row_start + "ファイル拡張子は指定できません。.RSD",
         {}},
        {"pointer file extension",
         "2survey<RET>M<BS><BS><BS>EPS<SNAPWAIT><RET>",
         message_row_start + "ファイル拡張子は指定できません。.EPS",
         {}},
        {"blank in the saved name", "2survey<RET>M" + clear_field + "C:\\S Y.EDF<SNAPWAIT><RET>", name_notice, {}},
        {"no name in the saved path", "2survey<RET>M" + clear_field + "C:\\.EDF<SNAPWAIT><RET>", name_notice, {}},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        test::TempDir ro;
        for (const auto& [file, bytes] : c.fixtures) dir.write(file, bytes);
        test::RunOptions o = test::on_drive_c(dir.path, ";B=" + ro.path.string() + ":ro");
        o.keys = one_item + c.keys + "<SNAP>" + give_up;
        test::RunResult r = test::run_talyx(o);
        EXPECT_EQ(r.status, 0) << r.err;
        ASSERT_EQ(r.snaps.size(), 2u) << r.snap_file;
        EXPECT_EQ(test::snap_rows(r.snaps[0])[22], c.message);
        EXPECT_EQ(test::snap_rows(r.snaps[1])[22], "");  // the field is offered again
        // Nothing of a new data set; the fixtures as they were.
        std::vector<std::string> want = {"PROG"};
        for (const auto& [file, bytes] : c.fixtures) {
            want.push_back(file);
            EXPECT_EQ(dir.read(file), bytes);
        }
        std::sort(want.begin(), want.end());
        EXPECT_EQ(test::host_names(dir.path), want);
        EXPECT_FALSE(dir.exists("PROG/TALYX.DEF"));
    }
}

}  // namespace
}  // namespace talyx
