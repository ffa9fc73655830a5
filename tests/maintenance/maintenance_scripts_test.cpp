// The maintenance menu through the real program: backup, restore, clean-up and the interchange jobs on
// the fixture data set, checked byte for byte.
#include <gtest/gtest.h>

#include "maintenance/maintenance_survey.h"
#include "support/host_files.h"
#include "support/snapshots.h"

namespace talyx {
namespace {

// Drives the whole program with key strings and compares the screens and host files that result. A
// test makes a test::Survey with the fixture data set, reads the files it will compare, and passes
// keys to run: 3 opens the maintenance menu, the next digit picks the job, the rest answer its
// prompts, and leave ends the session. A later run in the same test is a new session, so a name or
// choice it offers again must have come from the files. Where a job is refused, stopped or fails,
// the set read before is compared with the set read after.
const std::string leave = "<ESC><ESC>y";  // the maintenance menu, then the main menu's quit question

// BS typed n times: empties a field whose cursor stands at its end.
std::string erase(int n) {
    // n must cover the text the field offers. C:\SAVE has 7 characters, so the restore test passes
    // 7; the export and import tests pass 20, more than the 13 of C:\SURVEY.TXT or C:\SURVEY.CSV.
    std::string keys;
    for (int i = 0; i < n; ++i) keys += "<BS>";
    return keys;
}

// The digit after \x0A holds an item's stored flags: 2 for selected, 1 for character type, 3 for
// both.
std::string attributes_with(char digit) { return test::default_attributes + '\x0A' + digit; }

TEST(MaintenanceScripts, MenuShowsItsLinesAndReturnsOnEscape) {
    test::Survey s;
    test::RunResult r = s.run("3<SNAP><ESC><SNAP><ESC>y");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.snaps.size(), 2u) << r.snap_file;
    const auto rows = test::snap_rows(r.snaps[0]);
    EXPECT_EQ(rows[2], "      データファイル保守/管理");
    const std::vector<std::string> lines = {
        "------------------------------------------------", "1) データファイルのバックアップ (現ﾌｧｲﾙ対象)",
        "2) ﾊﾞｯｸｱｯﾌﾟﾌｧｲﾙ→データファイル (現ﾌｧｲﾙ対象)",      "3) データの整理   \"ごみ\"の掃除  (現ﾌｧｲﾙ対象)",
        "------------------------------------------------", "4) データの部分出力   ( ＣＳＶファイル へ  )",
        "5)    〃   取り込み   ( ＣＳＶファイルから )",     "6) データの部分出力   ( ｽﾍﾟｰｽ区切り形式    )",
        "------------------------------------------------"};
    // The title is on row 2, so entry i belongs on row 3 + i, the last of the nine on row 11. Only
    // the start of a row is compared.
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(rows[3 + i].starts_with("      " + lines[i])) << rows[3 + i];
    EXPECT_TRUE(test::shows(r.snaps[1], " メインメニュー")) << r.snaps[1];
}

// The backup is taken before the base name is stored, so SAVE.BKF equals the old definition while
// SURVEY.EDF afterwards differs from it by C:\SAVE.
TEST(MaintenanceScripts, BackupCopiesTheThreeFilesAndRemembersTheBaseAfterwards) {
    test::Survey s;
    const auto before = s.files();
    // The extension typed is ignored.
    test::RunResult r = s.run("31C:\\SAVE.XYZ<RET><SNAP><SNAPWAIT>y" + leave);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.snaps.size(), 2u) << r.snap_file;
    EXPECT_TRUE(test::shows(r.snaps[0], "C:\\SAVE.BKF(.BKQ/.BKS) を更新します。Ok ?")) << r.snaps[0];
    EXPECT_TRUE(test::shows(r.snaps[1], "バックアップしました。")) << r.snaps[1];
    EXPECT_EQ(s.files("SAVE", true), before);  // the .BKF holds the definition as it was
    EXPECT_EQ(s.read("SURVEY.EDF"), test::survey_definition("SURVEY", {}, "C:\\SAVE"));
    EXPECT_EQ(s.read("SURVEY.RSD"), before[1]);
    // The full listing shows that no staging file or note remains beside the two sets; SURVEY.$$L
    // is expected to stay.
    EXPECT_EQ(test::host_names(s.dir.path),
              (std::vector<std::string>{"PROG", "SAVE.BKF", "SAVE.BKQ", "SAVE.BKS", "SURVEY.$$L", "SURVEY.EDF",
                                        "SURVEY.EPS", "SURVEY.RSD"}));
}

TEST(MaintenanceScripts, BackupAnsweredNoOrEscapedChangesNothing) {
    test::Survey s;
    const auto before = s.files();
    // The three ways out are no at the question, ESC at the name, and RET on an empty name. They
    // share one data set, so a change made by one pass would still show in the next.
    for (const char* keys : {"31C:\\SAVE<RET>n", "31<ESC>", "31<RET>"}) {  // an empty name ends the job
        SCOPED_TRACE(keys);
        test::RunResult r = s.run(keys + leave);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(s.files(), before);
        EXPECT_FALSE(s.dir.exists("SAVE.BKF"));
    }
}

TEST(MaintenanceScripts, CleanUpDropsTheGarbageCopyAndASecondRunChangesNoByte) {
    test::Survey s;
    test::RunResult r = s.run("33<SNAP>y" + leave);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(test::shows(r.snaps[0], "C:\\SURVEY.RSD の整理を行います。Ok ? (y/n)")) << r.snaps[0];
    // The fixture holds a superseded copy of record 2 between records 1 and 3, with the live one
    // after record 3. Clean-up drops the old copy and puts the records in ID order.
    const std::string want = test::record_1 + test::record_2 + test::record_3;
    EXPECT_EQ(s.read("SURVEY.RSD"), want);
    // Offsets are 32-bit in the pointer file. ID 1 starts at 0, ID 2 after record 1, and ID 3
    // after records 1 and 2.
    const auto r2 = static_cast<std::int32_t>(test::record_1.size());
    EXPECT_EQ(s.read("SURVEY.EPS"),
              test::pointer_bytes({0, r2, r2 + static_cast<std::int32_t>(test::record_2.size())}));
    EXPECT_EQ(s.read("SURVEY.EDF"), test::survey_definition());
    EXPECT_EQ(test::host_names(s.dir.path / "PROG"),
              (std::vector<std::string>{"TALYX.DEF", "TEMPFILE.$$L"}));  // work files gone, the lock file stays
    // The files after the first pass are the yardstick for the second: records already in order
    // must come out byte for byte the same.
    const auto once = s.files();
    r = s.run("33y" + leave);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(s.files(), once);
    EXPECT_EQ(test::host_names(s.dir.path),
              (std::vector<std::string>{"PROG", "SURVEY.$$L", "SURVEY.EDF", "SURVEY.EPS", "SURVEY.RSD"}));
}

TEST(MaintenanceScripts, RestoreAfterAnEditBringsTheBackupBack) {
    test::Survey s;
    ASSERT_EQ(s.run("31C:\\SAVE<RET>y" + leave).status, 0);
    const auto saved = s.files("SAVE", true);
    // Clean-up serves as the edit because it rewrites both the data and the pointer file. The
    // ASSERT_NE after it makes sure there is something to restore; otherwise a restore that did
    // nothing would pass.
    ASSERT_EQ(s.run("33y" + leave).status, 0);  // the edit: the data file is rewritten
    ASSERT_NE(s.read("SURVEY.RSD"), saved[1]);
    // No name is typed: RET accepts the base that the backup stored in the definition.
    test::RunResult r = s.run("32<SNAP><RET>" + leave);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(test::shows(r.snaps[0], "データを戻します。保存ﾌｧｲﾙ名 = C:\\SAVE")) << r.snaps[0];
    EXPECT_EQ(s.read("SURVEY.RSD"), saved[1]);
    EXPECT_EQ(s.read("SURVEY.EPS"), saved[2]);
    // The restored definition remembers the base just used, though the backup held none.
    EXPECT_EQ(s.read("SURVEY.EDF"), test::survey_definition("SURVEY", {}, "C:\\SAVE"));
    // The backup's definition had no base name, so the one now in SURVEY.EDF was added by the
    // restore and not copied.
    EXPECT_EQ(saved[0], test::survey_definition());
}

TEST(MaintenanceScripts, RestoreOfADoubtfulBackupAsksAndNoChangesNothing) {
    struct Case {
        const char* name;
        std::string bkf, bks, question;
    };
    // Each case spoils one thing and keeps the rest valid, so the question shown belongs to that
    // fault. Offset 5 lies inside record 1, 9999 lies past the end of the data, one extra byte
    // makes the pointer file 13 bytes long, and two entries stand against the three IDs in use.
    const std::vector<Case> cases = {
        {"another title", test::survey_definition("OTHER"), test::survey_pointers(),
         "C:\\SURVEY.EDF と C:\\SAVE.BKF の内容が異なります。強行 ?"},
        {"pointer mid-record", test::survey_definition(), test::pointer_bytes({0, 5, 26}),
         "C:\\SAVE.BKS にレコードの先頭でない"},
        {"torn pointer file", test::survey_definition(), test::survey_pointers() + "\x01",
         "C:\\SAVE.BKS の大きさが 4 の倍数ではありません。"},
        {"entry beyond the data", test::survey_definition(), test::pointer_bytes({0, 9999, 26}),
         "C:\\SAVE.BKS にレコードの先頭でない"},
        {"fewer IDs than now", test::survey_definition(), test::pointer_bytes({0, 26}),
         "現データの方が入力数が多いけど、よろしいのですか (y/n)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::Survey s;
        s.write("SAVE.BKF", c.bkf);
        s.write("SAVE.BKQ", test::survey_records());
        s.write("SAVE.BKS", c.bks);
        // Only the current set is compared, as the answer n must leave it untouched whatever the
        // doubt was.
        const auto before = s.files();
        test::RunResult r = s.run("32C:\\SAVE<RET><SNAP>n" + leave);
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_GE(r.snaps.size(), 1u);
        EXPECT_TRUE(test::shows(r.snaps[0], c.question)) << r.snaps[0];
        EXPECT_EQ(s.files(), before);
    }
}

TEST(MaintenanceScripts, RestoreRefusesAnExtensionAMissingFileAndABrokenDefinition) {
    test::Survey s;
    // This backup makes C:\SAVE the offered name, which is why the cases below erase 7 characters
    // before typing their own.
    ASSERT_EQ(s.run("31C:\\SAVE<RET>y" + leave).status, 0);
    const auto before = s.files();
    struct Case {
        std::string keys, message;
    };
    const std::vector<Case> cases = {
        {"32" + erase(7) + "C:\\SAVE.BKF<SNAPWAIT><RET>", "ファイル拡張子は指定できません。.BKF"},
        {"32" + erase(7) + "C:\\GONE<SNAPWAIT><RET>", "ファイル C:\\GONE.BK* がみつかりません。"},
    };
    for (const Case& c : cases) {
        test::RunResult r = s.run(c.keys + leave);
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_GE(r.snaps.size(), 1u);
        EXPECT_TRUE(test::shows(r.snaps[0], c.message)) << r.snaps[0];
        EXPECT_EQ(s.files(), before);
    }
    // The first line still looks like a title but the second does not continue a definition, so
    // the restore must give up before it replaces any of the three files.
    s.write("SAVE.BKF", "SURVEY\r\nabc\r\n");
    test::RunResult r = s.run("32<RET><SNAP><RET>" + leave);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(test::shows(r.snaps[0], "作業に失敗しました。C:\\SAVE.BKF は扱えません。")) << r.snaps[0];
    EXPECT_EQ(s.files(), before);
}

TEST(MaintenanceScripts, CsvExportWritesTheChosenItemsAndRemembersThem) {
    test::Survey s;
    // The first three RETs accept the file name and the range. F6 selects all items, then DOWN and
    // F4 switch item 2 to character type, which gives the stored digits 2, 3 and 2.
    test::RunResult r = s.run("34<RET><RET><RET><F6><DOWN><F4><F10>" + leave);
    ASSERT_EQ(r.status, 0) << r.err;
    // Quotes do not depend on the type alone: items 1 and 3 have the same flags, yet 1 is written
    // bare and x in quotes. The empty value of record 3 becomes a pair of quotes.
    EXPECT_EQ(s.read("SURVEY.CSV"), "1,\"" + sj("あ") + "\",\"x\"\r\n2,\"bbbbbbbbb\",\"y\"\r\n3,\"\",\"z z\"\r\n");
    EXPECT_EQ(s.read("SURVEY.EDF"),
              test::survey_definition("SURVEY", {attributes_with('2'), attributes_with('3'), attributes_with('2')}, "",
                                      "C:\\SURVEY.CSV\x01"
                                      "1\x02"
                                      "3"));
    // Offered again: the name and the choices (the export then offers the whole range again).
    r = s.run("34<SNAP><RET>y<RET><RET><SNAP><F10>" + leave);  // y: overwrite the file
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_GE(r.snaps.size(), 2u) << r.snap_file;
    EXPECT_TRUE(test::shows(r.snaps[0], "CSVﾌｧｲﾙ名 = C:\\SURVEY.CSV")) << r.snaps[0];
    EXPECT_TRUE(test::shows(r.snaps[1], "   2] Q2･ 文字型 ○")) << r.snaps[1];
    EXPECT_TRUE(test::shows(r.snaps[1], "   1] Q1･ 数値型 ○")) << r.snaps[1];
}

TEST(MaintenanceScripts, CsvImportReplacesChosenItemsAndAppendsPastTheLastRecord) {
    test::Survey s;
    // The lines cover a comma inside quotes, a doubled quote, an unquoted field and a last line
    // without a line end. Commas separate fields in the data file, so x,y is stored as x y.
    s.write("SURVEY.CSV", "\"x,y\",\"a\"\"b\"\r\n\"p\",q\r\n\"new\",n");
    // The range is 2 to 4, three IDs for three lines, with 4 the first free ID. DOWN skips item 1,
    // and F1 marks items 2 and 3, each time moving on by one.
    test::RunResult r = s.run("35<RET><BS>2<RET><BS>4<RET><DOWN><F1><F1><F10>y" + leave);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string rewritten_2 = "2,x y,a\"b,*********\r\n";  // in place: the cushion takes up the rest
    // Record 3 keeps its length too: the stars after the last value grow or shrink with the
    // values, so the records behind it do not move.
    const std::string rewritten_3 = "3,p,q,******\r\n";
    EXPECT_EQ(s.read("SURVEY.RSD"),
              test::record_1 + test::old_record_2 + rewritten_3 + rewritten_2 + ",new,n,*****\r\n");
    // Only one entry is added, the old end of the data file, where the record for ID 4 begins. The
    // first three entries stay because both rewritten records kept their places.
    const std::string pointers =
        test::survey_pointers() + test::pointer_bytes({static_cast<std::int32_t>(test::survey_records().size())});
    EXPECT_EQ(s.read("SURVEY.EPS"), pointers);
    EXPECT_EQ(s.read("SURVEY.EDF"), test::survey_definition());  // the import stores no settings
}

TEST(MaintenanceScripts, CsvImportChecksTheFileFirstAndRefusesAGap) {
    struct Case {
        const char* name;
        std::string csv, keys, message;
    };
    // Each case breaks one rule: lines of 2 and 1 fields, one line for the two IDs 1 to 2, and
    // lines of 3 fields for 2 chosen items. The last message gives both numbers, as 2-3.
    const std::vector<Case> cases = {
        {"uneven lines", "a,b\r\nc\r\n", "<RET><RET><BS>2<RET>", "CSVﾌｧｲﾙ の構造が正しくありません(項目数不定等)。"},
        {"line count", "a,b\r\n", "<RET><RET><BS>2<RET>", "指定範囲と CSVﾌｧｲﾙ 中の件数(1)が一致しません。"},
        {"field count", "a,b,c\r\nd,e,f\r\n", "<RET><RET><BS>2<RET>", "置換する項目数が一致していません。2-3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::Survey s;
        s.write("SURVEY.CSV", c.csv);
        const auto before = s.files();
        test::RunResult r = s.run("35" + c.keys + "<DOWN><F1><F1><F10>y<SNAP><RET>" + leave);
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_GE(r.snaps.size(), 1u);
        EXPECT_TRUE(test::shows(r.snaps[0], c.message)) << r.snaps[0];
        EXPECT_EQ(s.files(), before);
    }
    // A start beyond the first free ID would leave IDs without records: the range rule refuses it.
    test::Survey s;
    // With three records the first free ID is 4, so a range from 5 to 5 would skip it.
    s.write("SURVEY.CSV", "a\r\n");
    const auto before = s.files();
    test::RunResult r = s.run("35<RET><BS>5<RET><BS>5<RET>" + leave);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(s.files(), before);
}

TEST(MaintenanceScripts, TextExportRemovesBlanksAndFillsEmptyValues) {
    test::Survey s;
    // An empty placeholder is asked again.
    test::RunResult r = s.run("36<RET><RET><RET><F6><F10><SNAP><BS><RET><BS>-<RET>" + leave);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(test::shows(r.snaps[0], "データがない場合の仮データは ? *")) << r.snaps[0];
    // Blanks separate the fields here, so z z has to lose its inner blank and an empty value needs
    // the placeholder, or a line would no longer split into three columns.
    EXPECT_EQ(s.read("SURVEY.TXT"), "1 " + sj("あ") + " x\r\n2 bbbbbbbbb y\r\n3 - zz\r\n");
    EXPECT_EQ(s.read("SURVEY.EDF"), test::survey_definition());  // nothing stored
}

TEST(MaintenanceScripts, AnUnreadableRecordStopsTheExportWithItsMessageAndStoresNoSettings) {
    test::Survey s;
    // Offset 5 is inside record 1, while IDs 1 and 3 still point to record starts. The export
    // therefore gets through one record before it meets the fault.
    s.write("SURVEY.EPS", test::pointer_bytes({0, 5, 26}));  // ID 2 points into the middle of ID 1
    test::RunResult r = s.run("34<RET><RET><RET><F6><F10><SNAP><RET>" + leave);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_GE(r.snaps.size(), 1u);
    EXPECT_TRUE(test::shows(r.snaps[0], "C:\\SURVEY.EPS と C:\\SURVEY.RSD の関係が変です。")) << r.snaps[0];
    EXPECT_EQ(s.read("SURVEY.CSV"), "1,\"" + sj("あ") + "\",\"x\"\r\n");  // the lines before stay
    // The settings are stored only after a complete export, so the name and marks chosen in this
    // run are not remembered.
    EXPECT_EQ(s.read("SURVEY.EDF"), test::survey_definition());
}

TEST(MaintenanceScripts, EscapeTypedAheadStopsTheExportWithoutItsEndText) {
    test::Survey s;
    // The ESC has to be waiting while the export runs; typed at a later prompt it would only
    // answer that prompt.
    test::RunResult r = s.run("34<RET><RET><RET><F6><F10><AHEAD 1><ESC><SNAP>" + leave);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_GE(r.snaps.size(), 1u);
    // The end text is looked for in the whole snapshot file, since one snapshot without it would
    // not prove that it was never shown.
    EXPECT_FALSE(test::shows(r.snap_file, "作業終了しました")) << r.snap_file;
    EXPECT_EQ(test::snap_rows(r.snaps[0])[0].substr(71), "12:00:00");  // no second waited
    EXPECT_EQ(s.read("SURVEY.CSV"), "");                               // stopped before the first record
    EXPECT_EQ(s.read("SURVEY.EDF"), test::survey_definition());
}

TEST(MaintenanceScripts, EscapeTypedAheadStopsTheCleanUpAndChangesNothing) {
    test::Survey s;
    const auto before = s.files();
    test::RunResult r = s.run("33y<AHEAD 1><ESC>" + leave);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(s.files(), before);
    // A stopped clean-up must also remove its work files; only the lock file stays beside
    // TALYX.DEF.
    EXPECT_EQ(test::host_names(s.dir.path / "PROG"), (std::vector<std::string>{"TALYX.DEF", "TEMPFILE.$$L"}));
}

TEST(MaintenanceScripts, BackupToAWriteProtectedOrNotReadyDrive) {
    struct Case {
        std::string base, message;
    };
    // A: is mapped read-only, Q: is not mapped at all, and C:\NODIR is a missing directory on a
    // working drive. The first two are reported as drive faults, the third as a failed write of
    // the .BKF.
    const std::vector<Case> cases = {{"A:\\SAVE", "ドライブ A ：書き込み禁止になっています。"},
                                     {"Q:\\SAVE", "ドライブ Q ：未準備or未接続です。"},
                                     {"C:\\NODIR\\SAVE", "ファイル C:\\NODIR\\SAVE.BKF の書き込みに失敗しました。"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base);
        test::Survey s;
        const auto before = s.files();
        test::TempDir a;
        test::RunOptions o = test::on_drive_c(s.dir.path, ";A=" + a.path.string() + ":ro");
        o.keys = "31" + c.base + "<SNAPWAIT><RET><SNAP>" + leave;
        test::RunResult r = test::run_talyx(o);
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_GE(r.snaps.size(), 1u);
        EXPECT_TRUE(test::shows(r.snap_file, c.message)) << r.snap_file;
        EXPECT_EQ(s.files(), before);
        // The host directory behind A: must stay empty, so no part of the backup got there before
        // the refusal.
        EXPECT_EQ(test::host_names(a.path), std::vector<std::string>{});
    }
}

TEST(MaintenanceScripts, AFaultInTheRealProgramShowsItsMessageAndKeepsTheOldSet) {
    struct Case {
        const char* keys;
        const char* fault;
        std::string message;
    };
    // The faults are injected by operation and count: the second rename during the backup, writes
    // during the restore, and the third rename during the clean-up.
    const std::vector<Case> cases = {
        // The second staging copy (the pointer file's) fails: the message names the file being copied.
        {"31C:\\SAVE<RET>y<SNAP>", "rename:2:EIO", "ファイル C:\\SURVEY.EPS の書き込みに失敗しました。"},
        {"32C:\\SAVE<RET><SNAP>", "write:1+:ENOSPC", "ファイル C:\\SURVEY.EDF の書き込みに失敗しました。"},
        {"33y<SNAP>", "rename:3:EIO", "ファイルコピー失敗。TEMPFILE を残します。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        test::Survey s;
        s.write("SAVE.BKF", test::survey_definition());
        // This backup differs from the current data, so a partial restore would show. Its three
        // zero offsets are as many as the IDs in use and all point to a record start, so the
        // restore asks none of its doubt questions and goes on to the writes.
        s.write("SAVE.BKQ", test::record_1);
        s.write("SAVE.BKS", test::pointer_bytes({0, 0, 0}));
        const auto before = s.files();
        const auto saved = s.files("SAVE", true);
        test::RunResult r = s.run(c.keys + leave, {{"TALYX_FAULT", c.fault}});  // the messages are left open
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(test::shows(r.snap_file, c.message)) << r.snap_file;
        EXPECT_EQ(s.files(), before);
        // The existing backup is compared as well, because the first case fails while replacing it
        // and must leave the earlier copy whole.
        EXPECT_EQ(s.files("SAVE", true), saved);
    }
}

TEST(MaintenanceScripts, Utf8CsvWhenTheSiteSaysSoAndItImportsBackToTheSameData) {
    test::Survey s("CSVCODE=UTF8\r\n");
    const auto before = s.files();
    ASSERT_EQ(s.run("34<RET><RET><RET><F6><F10>" + leave).status, 0);
    EXPECT_EQ(s.read("SURVEY.CSV"),
              "\xEF\xBB\xBF"
              "1,\"あ\",\"x\"\r\n2,\"bbbbbbbbb\",\"y\"\r\n3,\"\",\"z z\"\r\n");
    // The import decides by the file: the byte-order mark means UTF-8, whatever the site says.
    test::Survey plain;
    plain.write("SURVEY.CSV", s.read("SURVEY.CSV"));
    // The second data set has no CSVCODE line. Importing the values it already holds over all
    // three items must reproduce its records in place, so the files can be compared with those
    // read from the first set.
    ASSERT_EQ(plain.run("35<RET><RET><RET><F1><F1><F1><F10>y" + leave).status, 0);
    EXPECT_EQ(plain.read("SURVEY.RSD"), before[1]);
    EXPECT_EQ(plain.read("SURVEY.EPS"), before[2]);
}

TEST(MaintenanceScripts, ExportsRefuseTheDataSetsOwnFiles) {
    test::Survey s;
    const auto before = s.files();
    for (const char* name : {"C:\\SURVEY.RSD", "C:\\SURVEY.EPS", "C:\\SURVEY.EDF", "C:\\PROG\\TEMPFILE.$$$"}) {
        SCOPED_TRACE(name);
        // The work file is given known contents on each pass, so an export that opened it for
        // writing would be noticed.
        s.write("PROG/TEMPFILE.$$$", "work");
        test::RunResult r = s.run("36" + erase(20) + name + "<RET><SNAP><RET>" + leave);
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_GE(r.snaps.size(), 1u);
        EXPECT_TRUE(test::shows(r.snaps[0], "結果記録用ファイルを作成できません。")) << r.snaps[0];
        EXPECT_EQ(s.files(), before);
        EXPECT_EQ(s.read("PROG/TEMPFILE.$$$"), "work");
    }
}

TEST(MaintenanceScripts, CsvImportRefusesTheDataSetsOwnDataAndPointerFiles) {
    // Both files are offered as CSV input. The refusal comes at the name, before a range or any
    // items are asked for.
    for (const char* name : {"C:\\SURVEY.RSD", "C:\\SURVEY.EPS"}) {
        SCOPED_TRACE(name);
        test::Survey s;
        const auto before = s.files();
        test::RunResult r = s.run("35" + erase(20) + name + "<SNAPWAIT><RET>" + leave);
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_GE(r.snaps.size(), 1u);
        EXPECT_TRUE(test::shows(r.snaps[0], "作業に失敗しました。データファイル自身は取り込めません。")) << r.snaps[0];
        EXPECT_EQ(s.files(), before);
    }
}

}  // namespace
}  // namespace talyx
