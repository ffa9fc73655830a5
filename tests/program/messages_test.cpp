// Numbered messages, the working notice and the work-file check.
#include "program/messages.h"

#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "program/environment.h"
#include "program/job_locks.h"
#include "program/program_state.h"
#include "program/site_config.h"
#include "support/drive_fixture.h"
#include "support/other_program.h"
#include "support/printer_sink.h"
#include "support/session.h"
#include "support/shell_session.h"
#include "support/snapshots.h"
#include "text/sjis.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/ui_state.h"

namespace talyx {
namespace {

using test::DriveFixture;

std::string utf8(const std::string& sjis) { return sjis_to_utf8(sjis); }

// The message-box line of the screen (row message_row of a 25-line screen), from column 10.
std::string box_line() { return test::row_text(ui().message_row, 10, 70); }

// Each test starts from a fresh shell session. A notice that closes by itself is gone when the
// call under test returns, so its text is read from a snapshot taken while it was up, and the live
// screen shows only what is left afterwards.
struct ShownMessages : ::testing::Test {
    void SetUp() override { test::start_shell_session(); }
    // Takes a snapshot at the next wait for time to pass (a 'W' notice shows for a second then).
    static void snap_at_next_wait() {
        // The x gives wait_key something to return, so the token before it has been taken in by
        // the time the call under test runs.
        test::push_keys("<SNAPWAIT>x");
        wait_key();
    }
    // The snapshot row that holds the message box text.
    static std::string snapped_box_line(int number) {
        // Screen rows count from 1 and the vector from 0, hence the - 1 below. A snapshot with too
        // few rows gives an empty string, not a read past the end.
        const std::vector<std::string> rows = test::snap_rows(test::snapshot(number));
        return rows.size() >= static_cast<std::size_t>(ui().message_row)
                   ? rows[static_cast<std::size_t>(ui().message_row - 1)]
                   : "";
    }
};

// Covers both sides of the gaps in the numbering: 23 and 99 have texts, while 0, 24, 98 and -1
// compose to an empty string. Code 14 swaps the extension of the path it is given, so X.EDF is
// told as X.EPS and X.RSD.
TEST(ComposeMessage, TheCallersTextInItsPlace) {
    program().current_target = "A:\\DATA\\SURVEY.EDF";
    const std::vector<std::pair<int, std::string>> cases{
        {3, "ファイル A:\\X.EDF がみつかりません。"},
        {15, "A:\\X.EDF ドライブの容量が足りないので、DEFﾌｧｲﾙを保存できません。"},
        {8, "作業に失敗しました。A:\\X.EDF"},
        {1, "対象が設定されていません。[4)新規設計]または[6)対象選択]をどうぞ。"},  // text not used
        {14, "A:\\X.EPS と A:\\X.RSD の関係が変です。"},                            // the data set the text names
        {23, "ドライブ A:\\X.EDF ：書き込み禁止になっています。"},
        {99, "メモリーサイズの変更に失敗しました。A:\\X.EDF"},
        {0, ""},
        {24, ""},
        {98, ""},
        {-1, ""},
    };
    for (const auto& [code, want] : cases) EXPECT_EQ(utf8(compose_message(code, "A:\\X.EDF")), want) << code;
    // With no path, message 15 keeps the blank that follows the path, so it begins with a space.
    EXPECT_EQ(utf8(compose_message(15, "")), " ドライブの容量が足りないので、DEFﾌｧｲﾙを保存できません。");
    // With no path, message 14 falls back on current_target, here A:\DATA\SURVEY.EDF.
    EXPECT_EQ(utf8(compose_message(14, "")), "A:\\DATA\\SURVEY.EPS と A:\\DATA\\SURVEY.RSD の関係が変です。");
    // There is no fixture here to reset the target, so the test clears it by hand.
    program().current_target.clear();
}

TEST_F(ShownMessages, CodesOutsideTheTableShowNothing) {
    const std::string before = test::screen_text();
    for (int code : {0, 24, 100}) show_error(code, 'K', "x");  // a waiting code would need a key
    EXPECT_EQ(test::screen_text(), before);
    EXPECT_EQ(test::beeps(), 0);
}

TEST_F(ShownMessages, FileNotFoundShowsThePathForASecond) {
    snap_at_next_wait();
    show_error(3, 'W', "A:\\DATA\\X.EDF");
    ASSERT_EQ(test::snapshot_count(), 1);
    // The box text begins in column 10, which is offset 9 in the row.
    EXPECT_EQ(snapped_box_line(1).substr(9), "ファイル A:\\DATA\\X.EDF がみつかりません。");
    EXPECT_EQ(box_line(), std::string(70, ' '));  // closed again
    EXPECT_EQ(test::beeps(), 1);
}

TEST_F(ShownMessages, DefFileMessageBeginsWithABlankAndWaitsForAKey) {
    // A 'K' message stays up until a key comes: the snapshot is taken during that wait, then x
    // ends it.
    test::push_keys("<SNAP>x");
    show_error(15, 'K', "");
    EXPECT_EQ(snapped_box_line(1).substr(9), " ドライブの容量が足りないので、DEFﾌｧｲﾙを保存できません。");
}

TEST_F(ShownMessages, WorkingNoticeClosesWithOrWithoutItsEndMessage) {
    const std::string before = test::screen_text();
    open_working_notice();
    EXPECT_EQ(test::row_text(12, 32, 10), "作業中です");
    // Measured while the notice is open, so closing it must give back exactly one saved area,
    // depth - 1.
    const int depth = saved_area_depth();
    snap_at_next_wait();
    close_working_notice(1);
    EXPECT_NE(test::snapshot(1).find("作業終了しました"), std::string::npos);
    EXPECT_EQ(test::screen_text(), before);
    EXPECT_EQ(saved_area_depth(), depth - 1);

    open_working_notice();
    close_working_notice(0);  // no end message, no wait
    EXPECT_EQ(test::screen_text(), before);
}

TEST_F(ShownMessages, BlankRowsClearsOnlyItsRows) {
    for (int row = 1; row <= 25; ++row) put_text(1, row, "row text");
    // An attribute unlike the normal text colour lets the test tell a cleared row from an
    // untouched one by colour as well as by text.
    screen_rect(1, 1, 80, 25, rect_fill_attrs, 0x45);
    // The second argument is a number of rows, not the last row: 2 and 3 clear rows 2, 3 and 4.
    blank_rows(2, 3);
    EXPECT_EQ(test::row_text(1), "row text");
    for (int row = 2; row <= 4; ++row) {
        EXPECT_EQ(test::row_text(row), "") << row;
        EXPECT_EQ(test::attr_at(1, row), COLOR(colour_text));
        EXPECT_EQ(test::attr_at(80, row), COLOR(colour_text));
    }
    EXPECT_EQ(test::row_text(5), "row text");
    EXPECT_EQ(test::attr_at(1, 5), 0x45);
    // A count of 0 clears nothing, not even the row named.
    blank_rows(6, 0);
    EXPECT_EQ(test::row_text(6), "row text");
}

TEST_F(ShownMessages, PrinterCheckSendsTheInitialisationAndPutsTheRowBack) {
    test::PrinterSink sink;
    // The literal is split because a hex escape takes in every hex digit that follows it: c1
    // directly after \x1B would be read as part of the escape.
    program().site.pcode[0] =
        "\x1B@\x1B"
        "c1";
    put_text(1, 25, "bottom row");
    // Gives the bottom row its own colour, so the test sees that the check restores attributes as
    // well as text.
    screen_rect(1, 25, 80, 25, rect_fill_attrs, 0x41);
    check_printer();
    EXPECT_EQ(sink.printed(),
              "\x1B@\x1B"
              "c1");
    EXPECT_EQ(test::row_text(25), "bottom row");
    EXPECT_EQ(test::attr_at(40, 25), 0x41);
    // Takes the test's initialisation string out of the shared site configuration again.
    reset_site_config();
}

struct WorkFileCheck : ShownMessages {
    DriveFixture drives;
    // The check's answer and the message it showed (empty when none).
    std::pair<bool, std::string> check(const std::string& work_file) {
        program().env.work_file = work_file;
        // Counted before the check, so one that shows no notice is told by an unchanged count and
        // gives an empty message.
        const int snaps = test::snapshot_count();
        snap_at_next_wait();
        const bool ok = check_work_file();
        std::string shown;
        if (test::snapshot_count() > snaps) shown = snapped_box_line(test::snapshot_count()).substr(9);
        return {ok, shown};
    }
};

TEST_F(WorkFileCheck, RefusalsNameTheirReason) {
    std::filesystem::create_directories(drives.a / "WORK");
    // B: is mapped read-only, C: points to a host directory this test does not create, and D: is
    // not mapped at all. The last two get the same "not ready" reason.
    set_drive_map({{'A', drives.a.string(), false},
                   {'B', drives.b.string(), true},
                   {'C', (drives.root / "gone").string(), false}});
    const std::string no_file = "一時作業用ファイルを作成できません。";
    EXPECT_EQ(check("B:\\TEMPFILE.$$$"), std::make_pair(false, no_file + "B ﾄﾞﾗｲﾌﾞ書き込み禁止"));
    EXPECT_EQ(check("C:\\TEMPFILE.$$$"), std::make_pair(false, no_file + "C ﾄﾞﾗｲﾌﾞ未準備"));
    EXPECT_EQ(check("D:\\TEMPFILE.$$$"), std::make_pair(false, no_file + "D ﾄﾞﾗｲﾌﾞ未準備"));
    EXPECT_EQ(check("A:\\NONE\\TEMPFILE.$$$"), std::make_pair(false, no_file + "A:\\NONE\\ ﾃﾞｨﾚｸﾄﾘなし"));
    // A refusal must not create the missing directory.
    EXPECT_FALSE(std::filesystem::exists(drives.a / "NONE"));

    // The limit is inclusive: 15999 bytes free are refused, 16000 are enough.
    set_free_space_override('A', 15999);
    EXPECT_EQ(check("A:\\WORK\\TEMPFILE.$$$"), std::make_pair(false, no_file + "空き容量不足"));
    set_free_space_override('A', 16000);
    EXPECT_EQ(check("A:\\WORK\\TEMPFILE.$$$"), std::make_pair(true, std::string()));
    // The write test leaves nothing behind but the work file's lock file.
    EXPECT_EQ(test::host_names(drives.a / "WORK"), std::vector<std::string>{"TEMPFILE.$$L"});

    inject_fault(FaultOp::close, 1, io::device_io_error);
    EXPECT_EQ(check("A:\\WORK\\TEMPFILE.$$$"), std::make_pair(false, no_file + " ???"));
    clear_faults();
}

TEST_F(WorkFileCheck, AWorkFileAnotherProgramUsesIsRefusedAsInUse) {
    std::filesystem::create_directories(drives.a / "WORK");
    set_free_space_override('A', 100000);
    test::write_host_file((drives.a / "WORK" / "TEMPFILE.$$$").string(), "kept");
    test::OtherProgram other([] {  // another program whose job checked the same work file
        reset_program_state();
        program().env.work_file = "A:\\WORK\\TEMPFILE.$$$";
        // The result becomes other.taken, so the test goes on only when the other program really
        // has the lock.
        return lock_work_file();
    });
    ASSERT_TRUE(other.taken);
    // Both spellings name one file and so one lock; a change of case must not get past the other
    // program.
    for (const char* spelling : {"A:\\WORK\\TEMPFILE.$$$", "a:\\work\\tempfile.$$$"}) {
        EXPECT_EQ(check(spelling), std::make_pair(false, std::string("一時作業用ファイルを作成できません。使用中")));
    }
    EXPECT_EQ(test::read_host_file((drives.a / "WORK" / "TEMPFILE.$$$").string()), "kept");
    other.end();  // the other program ends: its lock goes with it
    EXPECT_EQ(check("A:\\WORK\\TEMPFILE.$$$"), std::make_pair(true, std::string()));
    // A check that passes leaves the lock with this program until release_work_file_lock gives it
    // back.
    EXPECT_TRUE(program().work_lock.held());
    release_work_file_lock();
    EXPECT_FALSE(program().work_lock.held());
    set_free_space_override('A', -1);
}

TEST_F(WorkFileCheck, AnExistingWorkFileIsTakenWithoutAWriteTest) {
    test::write_host_file(drives.a / "TEMPFILE.$$$", "left over");
    inject_fault(FaultOp::close, 1, io::device_io_error);  // a write test would fail on it
    EXPECT_EQ(check("A:\\TEMPFILE.$$$"), std::make_pair(true, std::string()));
    // Removes the fault so that it cannot reach a later close.
    clear_faults();
    EXPECT_EQ(test::read_host_file(drives.a / "TEMPFILE.$$$"), "left over");
}

}  // namespace
}  // namespace talyx
