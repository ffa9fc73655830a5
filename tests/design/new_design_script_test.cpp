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

// Runs the program on keys with dir as C:, with extra environment variables; the run must end well.
test::RunResult run_in(const test::TempDir& dir, const std::string& keys,
                       const std::vector<std::pair<std::string, std::string>>& env = {}) {
    test::RunResult r = test::run_on_drive_c(dir.path, keys, env);
    EXPECT_EQ(r.status, 0) << r.err;
    return r;
}

// Nothing but the program's folder on C:, and no environment file written.
void expect_nothing_written(const test::TempDir& dir) {
    EXPECT_EQ(test::host_names(dir.path), std::vector<std::string>{"PROG"});
    // TALYX.DEF lies inside PROG, which the listing above names without looking into it.
    EXPECT_FALSE(dir.exists("PROG/TALYX.DEF"));
}

std::string edf_of_survey() {
    // The order is title, item count, names, one attribute line per item, then name width, lines
    // per screen, cushion length, separator and two empty lines. The width 7 is the 6 bytes of 満足度
    // in Shift-JIS plus one. Literals are split behind some hex escapes because such an escape
    // takes in every hex digit that follows: "\x08" written straight before "1:3" would be read as
    // \x081.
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
    // Digits pick menu entries and the rest of each line goes to that screen. Entry 3 must come
    // before 4 to 7, which set attributes of the items it names. In the saved definition 4 shows
    // as the 'R' of item 1, 5 with <DOWN> as the digits of item 2, and 7 as the 1:3 of item 1. M
    // opens the save field, <RET> accepts it and leads back to the main menu, where Q and y end
    // the program.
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
    // Entry 9 tried an input, yet both record files are empty: the trial leaves no record.
    // Existence is asked first so that an empty file is told apart from a missing one.
    ASSERT_TRUE(dir.exists("SURVEY.RSD") && dir.exists("SURVEY.EPS"));
    EXPECT_EQ(dir.read("SURVEY.RSD"), "");
    EXPECT_EQ(dir.read("SURVEY.EPS"), "");
    // 20 bytes are the first two lines, 3 + 2 and 13 + 2 with their line ends; the second names
    // the saved design as the target.
    EXPECT_EQ(dir.read("PROG/TALYX.DEF").substr(0, 20), "C:\\\r\nC:\\SURVEY.EDF\r\n");
}

// A design of one item named A with the title T; the file name is left to the case.
const std::string one_item =
    "4"
    "1T<RET>"
    "3A<S-RET>";
// One <BS> for each of the 13 characters, so it empties the field only after the name survey; a
// longer name would leave its start standing.
const std::string clear_field = "<BS><BS><BS><BS><BS><BS><BS><BS><BS><BS><BS><BS><BS>";  // "C:\SURVEY.EDF"
const std::string give_up =
    "<ESC><ESC>y"
    "Qy";  // out of the field or screen, out of the design, out of the program

// The keys of a case must take one snapshot, of the message, and then close that message; the test
// adds the second snapshot and the way out.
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
    // The cases follow the way to a save. Bad names are refused in the file name field; a name
    // counts as taken when just one of SURVEY.EDF, .RSD and .EPS exists; and the path offered by M
    // is tested again after editing, where three <BS> and RSD make C:\SURVEY.RSD.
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
        // Fresh directories for each case, since a file left by one would make the name taken in
        // the next. The second is mounted as B: and marked ro for the write-protected case; Q:
        // stays unmapped for the case that needs it.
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
        // Nothing of a new data set; the fixtures as they were. A name refused as taken was tested under
        // the set's lock, whose file stays.
        std::vector<std::string> want = {"PROG"};
        // The refusals without fixtures leave no lock file on C:, so its name is expected only
        // here.
        if (!c.fixtures.empty()) want.push_back("SURVEY.$$L");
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

namespace talyx {
namespace {

// A definition of two items with rules, a remembered backup base and CSV settings.
std::string template_edf() {
    return "Old survey\r\n2\r\nAGE\r\nSEX\r\n" +
           std::string(
               "\x01"
               "B\x02R\x06"
               "0123\x07\x08"
               "1:2\x09\x0A"
               "3") +
           "\r\n" + std::string("\x01 \x02N\x06\x07\x08\x09") + "\r\n4\r\n20\r\n3\r\n;\r\nA:\\SAVE\\OLD\r\n" +
           "C:\\OLD.CSV\x01"
           "1\x02"
           "9\r\n";
}

TEST(NewDesignScript, ATemplateGivesItsItemsButNotItsNameBackupOrCsvSettings) {
    test::TempDir dir;
    dir.write("TPL.EDF", template_edf());
    // The file selector lists the directory PROG first, then TPL.EDF.
    test::RunResult r = run_in(dir,
                               "4<F9><DOWN><RET><SNAP>"
                               "2new<RET>M<RET>Qy");
    ASSERT_EQ(r.snaps.size(), 1u) << r.snap_file;
    const std::vector<std::string> rows = test::snap_rows(r.snaps[0]);
    EXPECT_EQ(rows[3], "     1)タイトル    : Old survey");
    EXPECT_EQ(rows[4], "     2)ファイル名  :");
    EXPECT_EQ(rows[5], "     3)各項目名    : 項目数=2");
    EXPECT_EQ(rows[23], "");  // no "既存設計" over f9 once there are items
    std::string want = template_edf();
    // Takes out everything from the backup base to the end of the CSV settings and puts one line
    // end there; with the one that follows, two empty lines remain. The rest must match byte for
    // byte, so the title, attributes, 20, 3 and ';' do come over.
    want.replace(want.find("A:\\SAVE\\OLD"),
                 std::string("A:\\SAVE\\OLD\r\nC:\\OLD.CSV\x01"
                             "1\x02"
                             "9")
                     .size(),
                 "\r\n");
    EXPECT_EQ(dir.read("NEW.EDF"), want);
    EXPECT_EQ(dir.read("TPL.EDF"), template_edf());
}

TEST(NewDesignScript, ATemplateThatCannotBeLoadedLeavesTheEmptyDesign) {
    struct Case {
        const char* name;
        std::string edf;
        std::string message;
        std::vector<std::pair<std::string, std::string>> env;
    };
    // 513 is one item over the limit and "many" is no number; both give the same message. The
    // three names of 255 bytes are within the rules but do not fit with TALYX_MEMORY at 9000.
    const std::vector<Case> cases = {
        {"more than 512 items", "Big\r\n513\r\n", "作業に失敗しました。C:\\TPL.EDF は扱えません。", {}},
        {"damaged", "Bad\r\nmany\r\n", "作業に失敗しました。C:\\TPL.EDF は扱えません。", {}},
        {"too big for the memory",
         "Long\r\n3\r\n" + std::string(255, 'a') + "\r\n" + std::string(255, 'b') + "\r\n" + std::string(255, 'c') +
             "\r\n\r\n\r\n\r\n4\r\n25\r\n5\r\n,\r\n",
         "メモリが足りません。C:\\TPL.EDF は扱えません。",
         {{"TALYX_MEMORY", "9000"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        dir.write("TPL.EDF", c.edf);
        dir.write("GOOD.EDF", "Good\r\n0\r\n0\r\n25\r\n5\r\n,\r\n\r\n\r\n");
        // GOOD.EDF is the target before the run, so a refused template that still replaced it
        // would show in the last snapshot.
        dir.write("PROG/TALYX.DEF", "C:\\\r\nC:\\GOOD.EDF\r\n5\r\nC:\\PROG\\TEMPFILE.$$$\r\n1\r\n,\r\n");
        // Two <DOWN> pass PROG and GOOD.EDF to reach TPL.EDF. The first snapshot has the message,
        // which x closes, the second the design menu, and the third the main menu after the design
        // is given up.
        test::RunResult r = run_in(dir, "4<F9><DOWN><DOWN><RET><SNAP>x<SNAP><ESC>y<SNAP>Qy", c.env);
        ASSERT_EQ(r.snaps.size(), 3u) << r.snap_file;
        EXPECT_EQ(test::snap_rows(r.snaps[0])[22], message_row_start + c.message);
        const std::vector<std::string> rows = test::snap_rows(r.snaps[1]);
        EXPECT_EQ(rows[3], "     1)タイトル    :");
        EXPECT_EQ(rows[5], "     3)各項目名    :");
        EXPECT_EQ(rows[23].substr(63), "既存設計");
        // The target is still the one of the environment file (the main menu names it).
        EXPECT_EQ(test::snap_rows(r.snaps[2])[2], "   対象 : C:\\GOOD.EDF  Good");
    }
}

TEST(NewDesignScript, TooLittleMemoryForTheItemNameEditorIsToldAndTheDesignStaysEmpty) {
    test::TempDir dir;
    // The cleared design fits in 12K, the editor's copy does not.
    test::RunResult r = run_in(dir, "43<SNAP>x<SNAP><ESC>yQy", {{"TALYX_MEMORY", "12K"}});
    ASSERT_EQ(r.snaps.size(), 2u) << r.snap_file;
    EXPECT_EQ(test::snap_rows(r.snaps[0])[22], message_row_start + "メモリが足りません。");
    EXPECT_EQ(test::snap_rows(r.snaps[1])[5], "     3)各項目名    :");
}

TEST(NewDesignScript, TooLittleMemoryForTheClearedDesignIsToldAndTheMenuOpensEmpty) {
    test::TempDir dir;
    // With 4K the message comes as soon as 4 starts the job, whereas with 12K above it waits until
    // 3 opens the editor.
    test::RunResult r = run_in(dir, "4<SNAP>x<SNAP><ESC>yQy", {{"TALYX_MEMORY", "4K"}});
    ASSERT_EQ(r.snaps.size(), 2u) << r.snap_file;
    EXPECT_EQ(test::snap_rows(r.snaps[0])[22], message_row_start + "メモリが足りません。");
    EXPECT_EQ(test::snap_rows(r.snaps[1])[1], "    [ 新 規 設 計 ]");
    EXPECT_EQ(test::snap_rows(r.snaps[1])[5], "     3)各項目名    :");
    expect_nothing_written(dir);
}

TEST(NewDesignScript, EscAsksAndOnlyYesGivesTheDesignUp) {
    test::TempDir dir;
    // The second question is answered with a capital Y; other tests here use the small one, so
    // both count as yes.
    test::RunResult r = run_in(dir,
                               "4"
                               "3A<S-RET>"
                               "<ESC><SNAP>n<SNAP>"
                               "<ESC>Y<SNAP>Qy");
    ASSERT_EQ(r.snaps.size(), 3u) << r.snap_file;
    EXPECT_EQ(test::snap_rows(r.snaps[0])[22],
              message_row_start + "[新規設計]を中止します Ok(y/n)? (設計完了はメニューの[決定])");
    EXPECT_EQ(test::snap_rows(r.snaps[1])[5], "     3)各項目名    : 項目数=1");  // "n": the design stays
    EXPECT_EQ(test::snap_rows(r.snaps[2])[2], "   対象 :");                      // "Y": back in the main menu
    expect_nothing_written(dir);
}

TEST(NewDesignScript, OnATwentyLineScreenTheJobRunsInTwentyFiveAndTheMenuComesBackInTwenty) {
    test::TempDir dir;
    dir.write("PROG/TALYX.INI", "LINE0=20\r\n");
    test::RunResult r = run_in(dir, "4<SNAP><ESC>y<SNAP>Qy");  // the start-up notice closes by itself
    ASSERT_EQ(r.snaps.size(), 2u) << r.snap_file;
    // Cuts out a snapshot's first line, which tells how many lines the screen had when it was
    // taken.
    auto header = [](const std::string& snap) { return snap.substr(0, snap.find('\n')); };
    EXPECT_EQ(header(r.snaps[0]), "=== snap 1 lines=25 ===");
    EXPECT_EQ(test::snap_rows(r.snaps[0])[1], "    [ 新 規 設 計 ]");
    EXPECT_EQ(test::snap_rows(r.snaps[0])[23].substr(63), "既存設計");
    EXPECT_EQ(header(r.snaps[1]), "=== snap 2 lines=20 ===");
    EXPECT_EQ(test::snap_rows(r.snaps[1])[17], "          Q) 終    了");
}

TEST(NewDesignScript, SaveDoesNothingWithoutItemsOrWithoutAFileName) {
    test::TempDir dir;
    // The first two snapshots have the name X but no items, with M and <F10> tried in turn. Then
    // <DEL> empties the name and one item is added, so the third has an item but no name.
    test::RunResult r = run_in(dir,
                               "4"
                               "2X<RET>M<SNAP>"
                               "<F10><SNAP>"
                               "2<DEL><RET>3A<S-RET>M<SNAP><ESC>yQy");
    ASSERT_EQ(r.snaps.size(), 3u) << r.snap_file;
    for (const std::string& snap : r.snaps) EXPECT_FALSE(test::shows(snap, "定義をディスクに記録します"));
    expect_nothing_written(dir);
}

}  // namespace
}  // namespace talyx
