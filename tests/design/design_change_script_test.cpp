// The design change through the real program: key scripts in, snapshots and files out.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "design_change_survey.h"
#include "support/host_files.h"
#include "support/run_talyx.h"
#include "support/snapshots.h"

namespace talyx::testing_design {
namespace {

const std::string message_row_start = "         ";  // the message box's text starts at column 10

// One run of the real program on its own temporary host directory, which stands as drive C. The
// constructor lays the files out, run() plays the keys through to the program's end, and the
// checks then read the host files directly. A set written here must include PROG/TALYX.DEF, since
// it names the target and the work file.
struct ChangeRun {
    test::TempDir dir;
    explicit ChangeRun(const std::vector<std::pair<std::string, std::string>>& files = survey_files()) {
        for (const auto& [name, bytes] : files) dir.write(name, bytes);
    }
    // Appends more_drives to the drive C mapping, so a caller writes it as ";B=path:ro". The keys
    // must end the program themselves.
    test::RunResult run(const std::string& keys, const std::string& more_drives = "") const {
        test::RunOptions o = test::on_drive_c(dir.path, more_drives);
        o.keys = keys;
        test::RunResult r = test::run_talyx(o);
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns a result. A bad status is recorded and the caller still gets the
        // snapshots.
        EXPECT_EQ(r.status, 0) << r.err;
        return r;
    }
    std::string read(const std::string& name) const { return dir.read(name); }
    std::vector<std::string> data_files() const { return test::host_names(dir.path / "DATA"); }
    // No work file and nothing of a replacement is left.
    void expect_no_work_files() const {
        // These are the names that follow from the default work file C:\PROG\TEMPFILE.$$$: the
        // definition goes into .$$$, the pointers into .$$2 and the records into .$$3.
        for (const char* w : {"PROG/TEMPFILE.$$$", "PROG/TEMPFILE.$$2", "PROG/TEMPFILE.$$3"})
            EXPECT_FALSE(dir.exists(w)) << w;
        // SURVEY.$$L passes this check on purpose: it stays in DATA after a finished change, as
        // the first test's directory list shows.
        for (const std::string& name : data_files()) {
            EXPECT_EQ(name.find("$SET"), std::string::npos) << name;
            EXPECT_EQ(name.find(".$$N"), std::string::npos) << name;
        }
    }
    // Compares with the default survey_files(), so it only fits a ChangeRun built without
    // arguments. TALYX.DEF lies under PROG/ and is left out of the comparison.
    void expect_target_unchanged() const {
        for (const auto& [name, bytes] : survey_files())
            if (name.rfind("DATA/", 0) == 0) {
                EXPECT_EQ(read(name), bytes) << name;
            }
        // The starting set holds no backups, so one found here was made by the run.
        for (const char* b : {"DATA/SURVEY.BKF", "DATA/SURVEY.BKS", "DATA/SURVEY.BKQ"}) EXPECT_FALSE(dir.exists(b));
    }
};

// Rows count from 1 as on the screen, snapshots from 0. A row beyond the snapshot's last one reads
// as empty, while a snapshot number out of range throws, so the tests assert the snapshot count
// first.
std::string row(const test::RunResult& r, std::size_t snap, std::size_t row_number) {
    const std::vector<std::string> rows = test::snap_rows(r.snaps.at(snap));
    return row_number <= rows.size() ? rows[row_number - 1] : std::string();
}

TEST(DesignChangeScript, ChangesTheDesignAndConvertsEveryRecordKeepingTheOldFiles) {
    ChangeRun c;
    // The snapshots come in key order: 0 the mapping, 1 the notice about the converted separator,
    // 2 the keep question, 3 the menu after the change.
    const test::RunResult r = c.run(
        "5"
        "2<DOWN><DOWN><F1><UP><UP><F2><S-RET>"  // item 3 deleted, an item inserted before item 1
        "7<TAB>"
        "9<SNAP><ESC>"
        "M<SNAPWAIT>y"  // the notice: ID 3's TAB became a blank
        "<SNAP>y"       // the keep question
        "<SNAP>Qy");
    ASSERT_EQ(r.snaps.size(), 4u) << r.snap_file;
    // The mapping: the inserted item takes nothing, the others their old items.
    EXPECT_EQ(row(r, 0, 7), "                  新ファイル（元ﾌｧｲﾙの項目番号を指定）     元ﾌｧｲﾙ [R.UP][R.DN]");
    // In these rows the number after the new name is the old item it takes its data from. Old item
    // 3 was deleted, so the map reads 0, 1, 2, 4, 5, where 0 means no old data.
    EXPECT_EQ(row(r, 0, 8), "                    1] ･･･ 0                                1)Q1");
    EXPECT_EQ(row(r, 0, 9), "                    2] Q1･ 1                                2)Q2");
    EXPECT_EQ(row(r, 0, 10), "                    3] Q2･ 2                                3)Q3");
    EXPECT_EQ(row(r, 0, 11), "                    4] Q4･ 4                                4)Q4");
    EXPECT_EQ(row(r, 0, 12), "                    5] Q5･ 5                                5)Q5");
    EXPECT_EQ(row(r, 1, 11), "         C:\\DATA\\SURVEY.EDF(.EPS/.RSD) を更新します。 Ok ? (y/n) Y");
    EXPECT_EQ(row(r, 1, 13), "         作業中");
    EXPECT_EQ(row(r, 1, 15), "         データ中に分離記号が含まれていたので、スペースに変換しました。");
    EXPECT_EQ(row(r, 2, 13), "         変更終了しました。元のファイルを残しますか ? (y/n)");
    EXPECT_EQ(row(r, 3, 3), "   対象 : C:\\DATA\\SURVEY.EDF  SURVEY");

    // Item 1 takes nothing, so the records start with the separator. ID 3's "c<TAB>3" became "c
    // 3", because a TAB inside an item would now split it in two.
    const std::vector<std::string> converted = {"\ta1\ta2\ta4\ta5\t***\r\n", "\tbb1\tb2\tb4\tb5\t***\r\n",
                                                "\tc1\tc 3\tc4\tc5\t***\r\n"};
    EXPECT_EQ(c.read("DATA/SURVEY.RSD"), records_of(converted));
    // The pointers follow the new lengths: the records take 18, 19 and 18 bytes, so the offsets
    // are 0, 18 and 37. In the old file ID 2 lay last, at 61, after ID 3 at 40.
    EXPECT_EQ(c.read("DATA/SURVEY.EPS"), pointers_of(converted));
    EXPECT_EQ(c.read("DATA/SURVEY.EDF"), survey_definition({"\xA5", "Q1", "Q2", "Q4", "Q5"}, '\t'));
    // survey_files() gives the definition, records and pointers in this order, and they are kept
    // as .BKF, .BKQ and .BKS.
    const auto old = survey_files();
    EXPECT_EQ(c.read("DATA/SURVEY.BKF"), old[0].second);
    EXPECT_EQ(c.read("DATA/SURVEY.BKQ"), old[1].second);
    EXPECT_EQ(c.read("DATA/SURVEY.BKS"), old[2].second);
    c.expect_no_work_files();
    // The whole directory is compared, so an unexpected extra file fails the test as well.
    EXPECT_EQ(c.data_files(), (std::vector<std::string>{"SURVEY.$$L", "SURVEY.BKF", "SURVEY.BKQ", "SURVEY.BKS",
                                                        "SURVEY.EDF", "SURVEY.EPS", "SURVEY.RSD"}));
}

// One key script from the main menu and the state it must leave on the disk. Empty records mean
// that the data files must still match the starting set byte for byte.
struct ScriptCase {
    const char* what;
    std::string keys;                  // from the main menu to the program's end
    std::vector<std::string> records;  // the data file afterwards, in ID order; empty: unchanged
    bool backups;
    bool work_files_kept = false;  // the work files hold the new set (the commit was not made)
};

TEST(DesignChangeScript, QuestionsAndTheMapDecideWhatIsWritten) {
    // In the duplicate cases, <DEL>4 on the third line turns the map 1, 2, 3, 4, 5 into 1, 2, 4,
    // 4, 5, so a4 appears twice and a3 is lost. The letters after M answer the questions in turn:
    // convert, duplicate, keep; the duplicate question comes only for such a map.
    const std::vector<ScriptCase> cases = {
        {"n at the first question writes nothing", "5MnQy", {}, false},
        {"f10 converts from any line", "5<F10>nQy", {}, false},
        {"SHIFT+RETURN converts from any line", "5<DOWN><S-RET>nQy", {}, false},
        {"another function key acts as RETURN", "5<DOWN><F3><ESC><ESC>Qy", {}, false},
        {"another function key on the M line converts",
         "5<DOWN><DOWN><DOWN><DOWN><DOWN><DOWN><DOWN><DOWN><DOWN><F3>ynQy", same_design, false},
        {"ESC at the keep question leaves the target and keeps the work files", "5My<ESC><ESC>Qy", {}, false, true},
        {"n at the keep question makes no backups", "5MynQy", same_design, false},
        {"two items on old item 4, y at the duplicate question",
         "59<DOWN><DOWN><DEL>4<S-RET>MyynQy",
         {"a1,a2,a4,a4,a5,***\r\n", "bb1,b2,b4,b4,b5,***\r\n", "c1,c\t3,c4,c4,c5,***\r\n"},
         false},
        {"n at the duplicate question writes nothing", "59<DOWN><DOWN><DEL>4<S-RET>MynQy", {}, false},
        {"ESC between records: nothing written, back in the menu", "5My<AHEAD><ESC><ESC>Qy", {}, false},
        {"ESC in the mapping drops the map", "59<DOWN><DOWN><DEL>4<ESC>MynQy", same_design, false},
        {"a name typed below the last item takes no old data (not the old cushion)",
         "52<DOWN><DOWN><DOWN><DOWN><DOWN>Q6<S-RET>MynQy",
         {"a1,a2,a3,a4,a5,,***\r\n", "bb1,b2,b3,b4,b5,,***\r\n", "c1,c\t3,c3,c4,c5,,***\r\n"},
         false},
    };
    for (const ScriptCase& s : cases) {
        SCOPED_TRACE(s.what);
        // A fresh directory for each case, so nothing written by one script can reach the next.
        ChangeRun c;
        c.run(s.keys);
        if (s.records.empty()) {
            c.expect_target_unchanged();
        } else {
            // same_design still differs from the starting file: the moved ID 2 returns to its
            // place and the garbage copy is gone. A run that converted nothing therefore cannot
            // pass as a conversion to the same design.
            EXPECT_EQ(c.read("DATA/SURVEY.RSD"), records_of(s.records));
            EXPECT_EQ(c.read("DATA/SURVEY.EPS"), pointers_of(s.records));
        }
        // All cases here expect no backup; keeping the old files is checked by the test above.
        EXPECT_EQ(c.dir.exists("DATA/SURVEY.BKF"), s.backups);
        if (s.work_files_kept) {
            // The design was not altered in this case, so the new definition waiting in the work
            // file equals the old one.
            EXPECT_EQ(c.read("PROG/TEMPFILE.$$$"), survey_files()[0].second);
            EXPECT_EQ(c.read("PROG/TEMPFILE.$$3"), records_of(same_design));
            EXPECT_EQ(c.read("PROG/TEMPFILE.$$2"), pointers_of(same_design));
        } else {
            c.expect_no_work_files();
        }
    }
}

TEST(DesignChangeScript, RollUpAndDownMoveTheOldListAndDropTheTypedText) {
    std::vector<std::string> names;
    for (int i = 1; i <= 20; ++i) names.push_back("N" + std::to_string(i));
    // Twenty items are more than the 16 rows (8 to 23) of the list, which makes rolling possible.
    // The data and pointer files are empty, since this test converts nothing.
    ChangeRun c({{"DATA/SURVEY.EDF", survey_definition(names, ',', 4)},
                 {"DATA/SURVEY.RSD", ""},
                 {"DATA/SURVEY.EPS", ""},
                 {"PROG/TALYX.DEF", survey_files()[3].second}});
    // One roll moves the old list by one item. Two rolls put item 3 on top; four more would give
    // 7, but the list stops at 5, where item 20 reaches the last row. Six rolls back from 5
    // likewise stop at 1.
    const test::RunResult r = c.run(
        "59"
        "7<RUP><RUP><SNAP>"                     // two on; the 7 typed is dropped
        "<RUP><RUP><RUP><RUP><SNAP>"            // at the end: old item 20 on the last row
        "<RDN><RDN><RDN><RDN><RDN><RDN><SNAP>"  // back at old item 1
        "<ESC><ESC>Qy");
    ASSERT_EQ(r.snaps.size(), 3u) << r.snap_file;
    auto ends_with = [](const std::string& text, const std::string& end) {
        return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
    };
    // The new item's own line stays in row 8 with its old number 1, while the old list on the
    // right has moved on.
    EXPECT_EQ(row(r, 0, 8).rfind(std::string(20, ' ') + "1] N1･･ 1 ", 0), 0u) << row(r, 0, 8);  // 7 dropped
    EXPECT_TRUE(ends_with(row(r, 0, 8), "  3)N3")) << row(r, 0, 8);
    EXPECT_TRUE(ends_with(row(r, 0, 23), " 18)N18")) << row(r, 0, 23);
    EXPECT_TRUE(ends_with(row(r, 1, 8), "  5)N5")) << row(r, 1, 8);
    EXPECT_TRUE(ends_with(row(r, 1, 23), " 20)N20")) << row(r, 1, 23);
    EXPECT_TRUE(ends_with(row(r, 2, 8), "  1)N1")) << row(r, 2, 8);
    EXPECT_TRUE(ends_with(row(r, 2, 23), " 16)N16")) << row(r, 2, 23);
}

// Damaged or refused input: the message, and the target untouched.
struct RefusalCase {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    std::string keys;  // <SNAP> or <SNAPWAIT> where the message shows
    std::string message;
};

TEST(DesignChangeScript, DamagedOrRefusedInputShowsItsMessageAndLeavesTheTarget) {
    // Takes the survey set and replaces the bytes of one file. The name must be spelled as in
    // survey_files(), because a name that matches nothing leaves the set intact without a word.
    auto with = [](const std::string& name, const std::string& bytes, const std::string& work = "") {
        auto files = work.empty() ? survey_files() : survey_files(work);
        for (auto& [n, b] : files)
            if (n == name) b = bytes;
        return files;
    };
    // Record 1 fills bytes 0 to 19, so the second pointer, 5, falls on the comma after a2 instead
    // of a record's start.
    const std::string into_a_record = pointer_bytes({0, 5, 20});
    // The scripts show when a refusal comes: a bad work file is told before the first menu key, a
    // bad definition on entering the change with 5, and bad pointers only after the conversion is
    // confirmed with y.
    const std::vector<RefusalCase> cases = {
        {"a pointer into a record's middle", with("DATA/SURVEY.EPS", into_a_record), "5My<SNAP><RET>Qy",
         message_row_start + "C:\\DATA\\SURVEY.EPS と C:\\DATA\\SURVEY.RSD の関係が変です。"},
        {"a write-protected work drive", survey_files("B:\\TEMPFILE.$$$"), "<WAIT 1><SNAPWAIT>5Qy",
         message_row_start + "一時作業用ファイルを作成できません。B ﾄﾞﾗｲﾌﾞ書き込み禁止"},
        {"the work file is the data file", survey_files("C:\\DATA\\SURVEY.RSD"), "<WAIT 1><SNAPWAIT>5Qy",
         message_row_start + "一時作業用ファイルを作成できません。C:\\DATA\\SURVEY.RSD"},
        {"the work file is the definition's backup", survey_files("C:\\DATA\\SURVEY.BKF"), "<WAIT 1><SNAPWAIT>5Qy",
         message_row_start + "一時作業用ファイルを作成できません。C:\\DATA\\SURVEY.BKF"},
        {"the pointer work file is the work file itself", survey_files("C:\\PROG\\TEMP.$$2"), "<WAIT 1><SNAPWAIT>5Qy",
         message_row_start + "一時作業用ファイルを作成できません。C:\\PROG\\TEMP.$$2"},
        {"a definition that does not load", with("DATA/SURVEY.EDF", "SURVEY\r\n600\r\n"), "5<SNAP><RET>Qy",
         message_row_start + "作業に失敗しました。C:\\DATA\\SURVEY.EDF は扱えません。"},
    };
    for (const RefusalCase& rc : cases) {
        SCOPED_TRACE(rc.what);
        // The host directory behind drive B, mapped read-only. It is given in all cases, though
        // only the write-protected one puts its work file there.
        test::TempDir ro;
        ChangeRun c(rc.files);
        const test::RunResult r = c.run(rc.keys, ";B=" + ro.path.string() + ":ro");
        // A failure here ends the whole test, so the cases after it do not run.
        ASSERT_EQ(r.snaps.size(), 1u) << r.snap_file;
        EXPECT_EQ(row(r, 0, 23), rc.message);
        // Compared with the case's own files, damage included, and with TALYX.DEF too: a refusal
        // must neither repair nor rewrite what it was given.
        for (const auto& [name, bytes] : rc.files) EXPECT_EQ(c.read(name), bytes) << name;
        c.expect_no_work_files();
    }
}

}  // namespace
}  // namespace talyx::testing_design
