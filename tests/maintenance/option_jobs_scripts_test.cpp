// The options menu through the real program on the fixture data set with a second garbage copy and a
// trailing end mark: each job's screens and files byte for byte, and failures injected into the program.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "maintenance/maintenance_survey.h"
#include "support/host_files.h"
#include "support/snapshots.h"

namespace talyx {
namespace {

// Each test starts the real program on a fresh copy of the data set, feeds it one string of keys
// and then looks at the screen snapshots and the files left on the drive. The keys open the
// options menu with O, pick a job by its digit and must end with the way out, otherwise the
// program would not finish with status 0. What a job reports on screen and what it did to the
// files are checked separately, so a message of success alone is not enough.
const std::string leave = "<ESC><ESC>y";  // the options menu, then the main menu's quit question
// The live records start at 0, 27 and 41, the garbage copies at 14 and 62, and the end mark is the
// byte at 75.
const std::string records = test::survey_records() + test::old_record_2 + "\x1A";
const std::string choose_survey = "<RIGHT><RET>";  // PROG comes first in the two-column listing

// The base class has already written the plain data set. Only bytes behind the last record are
// added here, so its pointer file still fits.
struct Options : test::Survey {
    Options() { write("SURVEY.RSD", records); }
};

// For runs where the number of a message's snapshot is not fixed. An empty list gives false.
bool any_shows(const std::vector<std::string>& snaps, const std::string& text) {
    for (const std::string& s : snaps)
        if (test::shows(s, text)) return true;
    return false;
}

TEST(OptionsScripts, TheMenuShowsItsElevenLinesAndReturnsOnEscape) {
    Options s;
    const test::RunResult r = s.run("O<SNAP><ESC><SNAP><ESC>y");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.snaps.size(), 2u) << r.snap_file;
    const auto rows = test::snap_rows(r.snaps[0]);
    EXPECT_EQ(rows[2], "      オプションジョブ");
    const std::string rule(58, '-');
    const std::vector<std::string> lines = {
        rule, "1) ﾃﾞｰﾀﾌｧｲﾙ(*.RSD) → ﾎﾟｲﾝﾀｰﾌｧｲﾙ(*.EPS) 再構築", "",  "2) ﾃﾞｰﾀﾌｧｲﾙ(*.RSD)内、テキスト終了記号(^Z)削除",
        "",   "3) ﾃﾞｰﾀﾌｧｲﾙ(*.RSD)内、空白/タブ記号削除",       "",  "4) ﾃﾞｰﾀｺﾝﾊﾞｰﾄ ＣＳＶ形式 → ＲＳＤ形式",
        "",   "5) 他のソフトウェアとのデータ互換に関する注意", rule};
    // The eleven lines stand on rows 3 to 13, counted from 0, below the title on row 2. For an
    // empty line only the first 66 bytes must be blank: 6 of indent, 58 for the rule and 2 more.
    // Otherwise only the start of the row is compared.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& row = rows[3 + i];
        if (lines[i].empty()) EXPECT_EQ(row.substr(0, 66).find_first_not_of(' '), std::string::npos) << row;
        else EXPECT_TRUE(row.starts_with("      " + lines[i])) << row;
    }
    EXPECT_TRUE(test::shows(r.snaps[1], " メインメニュー")) << r.snaps[1];
}

TEST(OptionsScripts, ThePointerFileIsRebuiltInFileOrderAndTheNotesTellWhatWasFound) {
    struct Case {
        const char* name;
        std::string data;
        std::vector<std::int32_t> entries;
        bool garbage, after_mark;
    };
    const auto r1 = static_cast<std::int32_t>(test::record_1.size());
    const auto r3 = r1 + static_cast<std::int32_t>(test::old_record_2.size());
    // Offsets come in file order, 0, 27, 41, which is ID 1, 3, 2. The old pointer file had 0, 41,
    // 27 for ID 1, 2, 3, so the order of the IDs really changes. In the second case the 1Ah hides
    // record 3 and only the entry 0 is left.
    const Case cases[] = {
        {"garbage and a trailing 1Ah",
         records,
         {0, r3, r3 + static_cast<std::int32_t>(test::record_3.size())},
         true,
         false},
        {"bytes after the 1Ah", test::record_1 + "\x1A" + test::record_3, {0}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Options s;
        s.write("SURVEY.RSD", c.data);
        const test::RunResult r = s.run("O1" + choose_survey + "<SNAP><SNAPWAITS>y" + leave);
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_GE(r.snaps.size(), 3u) << r.snap_file;
        EXPECT_TRUE(test::shows(r.snaps[0], "作業開始します。C:\\SURVEY.RSD  Ok?(y/n)")) << r.snaps[0];
        EXPECT_TRUE(any_shows(r.snaps, "作業終了しました")) << r.snap_file;
        // Compared with the flag, not just looked for: the note must also be absent when there was
        // no garbage.
        EXPECT_EQ(any_shows(r.snaps, "ゴミデータがありました。ＩＤ順が変ったとおもわれます。"), c.garbage);
        EXPECT_TRUE(any_shows(r.snaps, "テキスト終了記号(^Z)がありました。")) << r.snap_file;
        // The text checked before is the beginning of this one and appears in both cases; only the
        // second sentence tells whether data was ignored.
        EXPECT_EQ(any_shows(r.snaps, "テキスト終了記号(^Z)がありました。以降のデータは無視されました。"), c.after_mark)
            << r.snap_file;
        EXPECT_EQ(s.read("SURVEY.EPS"), test::pointer_bytes(c.entries));
        EXPECT_EQ(s.read("SURVEY.RSD"), c.data);
        EXPECT_EQ(test::host_names(s.dir.path),
                  (std::vector<std::string>{"PROG", "SURVEY.$$L", "SURVEY.EDF", "SURVEY.EPS", "SURVEY.RSD"}));
    }
}

TEST(OptionsScripts, EndMarksAndBlanksAreRemovedWithTheSeparatorOfTheDefinition) {
    const std::string tab_definition = [] {
        std::string edf = test::survey_definition();
        edf.replace(edf.find("\r\n5\r\n,\r\n"), 8, "\r\n5\r\n\t\r\n");
        return edf;
    }();
    struct Case {
        const char* name;
        std::string keys, definition, data, result;
    };
    // Each job removes only its own bytes: the first keeps the garbage copy, the second keeps the
    // 1Ah and the blank after lead byte 81h. In the third the tabs survive only because the
    // program takes the separator from the definition; with a comma they would go too.
    const Case cases[] = {
        {"end marks", "O2", test::survey_definition(), records, test::survey_records() + test::old_record_2},
        {"blanks", "O3", test::survey_definition(), "3,,z z,*****\r\n \x81 x\t\r\n\x1A",
         "3,,zz,*****\r\n\x81 x\r\n\x1A"},
        {"blanks with the definition's tab separator", "O3", tab_definition, "1\ta b\t*****\r\n", "1\tab\t*****\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Options s;
        s.write("SURVEY.EDF", c.definition);
        s.write("SURVEY.RSD", c.data);
        const test::RunResult r = s.run(c.keys + choose_survey + "<SNAPWAIT>y" + leave);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(any_shows(r.snaps, "作業終了しました")) << r.snap_file;
        EXPECT_EQ(s.read("SURVEY.RSD"), c.result);
        // Neither job touches the pointer file; building a new one is the work of job 1.
        EXPECT_EQ(s.read("SURVEY.EPS"), test::survey_pointers());
        EXPECT_EQ(s.read("SURVEY.EDF"), c.definition);
        // The work file named in TALYX.DEF must be gone after the job.
        EXPECT_FALSE(s.dir.exists("PROG/TEMPFILE.$$$"));
    }
}

TEST(OptionsScripts, ACsvFileBecomesADataFileAndAnOldOneIsReplacedOnlyWhenAnsweredYes) {
    Options s;
    s.write("IN.CSV", "a,\"b,c\",d\r\n\"x\"\"y\",,\"\r\n\"\nlast");
    // The comma in "b,c" becomes a blank, the doubled quote a single one, the quoted CR LF two
    // blanks, and the last line gets the CR LF it lacked.
    const std::string converted = "a,b c,d\r\nx\"y,,  \r\nlast\r\n";
    // The output name is given without an extension, and the file appears as OUT.RSD.
    test::RunResult r = s.run("O4<SNAP>C:\\IN.CSV<RET>C:\\OUT<SNAPWAIT><RET>" + leave);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.snaps.size(), 2u) << r.snap_file;
    EXPECT_TRUE(test::shows(r.snaps[0], "CSVﾌｧｲﾙ　から RSDﾌｧｲﾙ を作成します。")) << r.snaps[0];
    EXPECT_TRUE(test::shows(r.snaps[1], "分離記号がデータ内に含まれていました。スペースに変換しました。"))
        << r.snaps[1];
    EXPECT_TRUE(test::shows(r.snaps[1], "作業終了しました")) << r.snaps[1];
    EXPECT_EQ(s.read("OUT.RSD"), converted);
    EXPECT_FALSE(s.dir.exists("OUT.EPS"));

    // Different content, so that a kept file and a replaced one can be told apart.
    s.write("IN.CSV", "new\r\n");
    // This time the extension is typed; the existing file must be noticed either way. Answering n
    // leaves the earlier conversion in place.
    r = s.run("O4C:\\IN.CSV<RET>C:\\OUT.RSD<RET><SNAP>n" + leave);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(test::shows(r.snaps[0], " 同名 RSD ﾌｧｲﾙ が存在します。上書き Ok ?")) << r.snaps[0];
    EXPECT_EQ(s.read("OUT.RSD"), converted);
    r = s.run("O4C:\\IN.CSV<RET>C:\\OUT<RET>y" + leave);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(s.read("OUT.RSD"), "new\r\n");
}

TEST(OptionsScripts, TheNotesScrollByOneLineAndEscapeLeavesThem) {
    Options s;
    const test::RunResult r = s.run("O5<SNAP><DOWN><SNAP><ESC><SNAP>" + leave);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.snaps.size(), 3u) << r.snap_file;
    const auto first = test::snap_rows(r.snaps[0]);
    const auto scrolled = test::snap_rows(r.snaps[1]);
    // The title stands above the window's first row (row 8), the lines from column 5.
    EXPECT_TRUE(first[6].starts_with("    [↓][↑]でスクロール")) << first[6];
    EXPECT_TRUE(first[7].starts_with("    他のソフトウェアでのデータ利用について")) << first[7];
    EXPECT_TRUE(first[9].starts_with("    [1]前処理")) << first[9];
    // One line further down, the heading moves from index 9 to 8 and the first line leaves the
    // window.
    EXPECT_TRUE(scrolled[8].starts_with("    [1]前処理")) << scrolled[8];
    EXPECT_FALSE(test::shows(r.snaps[1], "他のソフトウェアでのデータ利用について"));
    EXPECT_FALSE(test::shows(r.snaps[2], "[↓][↑]でスクロール"));
    EXPECT_TRUE(test::shows(r.snaps[2], "5) 他のソフトウェアとのデータ互換に関する注意"));
}

TEST(OptionsScripts, AFailedMoveOrAFullDiskKeepsTheOldFilesAndSaysSo) {
    struct Case {
        const char* name;
        std::string keys, fault, message;
    };
    // Both jobs build their result in another file first. The first fault strikes when the
    // finished file is to take its place, the second while the result is being written, so the old
    // data must survive both.
    const Case cases[] = {
        // Message 7 is left open over the menu; message 12 waits for a key.
        {"the rebuilt pointer file not moved into place", "O1" + choose_survey + "y<SNAP>", "rename:1:EIO",
         "ファイル C:\\SURVEY.EPS の書き込みに失敗しました。"},
        {"a full disk under the blank removal", "O3" + choose_survey + "y<SNAP><RET>", "write:1+:ENOSPC",
         "途中で書き込めなくなりました。Disk full ?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Options s;
        // Taken before the program starts and compared byte for byte afterwards, for all three
        // files of the set.
        const auto before = s.files();
        const test::RunResult r = s.run(c.keys + leave, {{"TALYX_FAULT", c.fault}});
        // A failed job is no reason to stop: the program must return to its menu and take the
        // normal way out.
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_GE(r.snaps.size(), 1u) << r.snap_file;
        EXPECT_TRUE(test::shows(r.snaps[0], c.message)) << r.snaps[0];
        EXPECT_EQ(s.files(), before);
        // No half-finished file may remain beside the data set.
        EXPECT_EQ(test::host_names(s.dir.path),
                  (std::vector<std::string>{"PROG", "SURVEY.$$L", "SURVEY.EDF", "SURVEY.EPS", "SURVEY.RSD"}));
        EXPECT_FALSE(s.dir.exists("PROG/TEMPFILE.$$$"));
    }
}

}  // namespace
}  // namespace talyx
