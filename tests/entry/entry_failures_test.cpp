// Saves that fail keep the record on screen with one message each; leaving it again tries again. The
// definitions the screen refuses, and memory running short.
#include <functional>

#include "entry_fixture.h"
#include "machine/machine.h"
#include "machine/memory_budget.h"
#include "ui/screen.h"

namespace talyx::testing_entry {
namespace {

// The HELP key runs this in the middle of a run (a test's seam: the screen has no help viewer here).
void (*on_help)() = nullptr;
void run_on_help(int) {
    if (on_help) on_help();
}

class FailuresTest : public EntryTest {
protected:
    void SetUp() override {
        EntryTest::SetUp();
        ui().show_help_hook = run_on_help;
    }
    void TearDown() override {
        on_help = nullptr;
        EntryTest::TearDown();
    }
    void restart() {
        test::start_screen_session();
        ui().show_help_hook = run_on_help;
        program().current_target = "C:\\DATA\\SURVEY.EDF";
        put_survey(before);
        clear_faults();
        set_free_space_override('C', 10'000'000);
        program().data_drive_free = 0;
    }
    std::string abc_appended() { return before.rsd + "abc" + test::empty_survey_record(); }
};

std::string test_root;  // drive C: of the running test
void make_room() {
    clear_faults();
    set_free_space_override('C', 10'000'000);
    set_drive_map({{'C', test_root, false}});
}

TEST_F(FailuresTest, AFailedSaveKeepsTheRecordAndTellsOnce) {
    test_root = root;
    struct Case {
        const char* name;
        std::function<void()> fail;
        const char* message;
    };
    const Case cases[] = {
        {"too little free space", [] { set_free_space_override('C', 10); },
         "C ドライブの容量が足りなくなりました。データを保存できません。"},
        {"a write that fails every time", [] { inject_persistent_fault(FaultOp::write, 1, io::disk_write_error); },
         "ファイル C:\\DATA\\SURVEY.RSD の書き込みに失敗しました。"},
        {"a write-protected drive",
         [] {
             set_drive_map({{'C', test_root, true}});
         },
         "データファイルをオープンできません。"},
    };
    on_help = make_room;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The save fails: the message waits for a key, the record stays on screen; f10 then leaves
        // without writing.
        restart();
        c.fail();
        const int shown = program().messages_shown;
        EXPECT_TRUE(run_entry("abc<F2><SNAP><RET><SNAP><F10>"));
        EXPECT_EQ(program().messages_shown, shown + 1);
        ASSERT_EQ(test::snapshot_count(), 2);
        EXPECT_NE(test::snapshot(1).find(c.message), std::string::npos) << test::snapshot(1);
        EXPECT_NE(test::snapshot(2).find("[ ID = 11 ]"), std::string::npos);
        EXPECT_NE(test::snapshot(2).find("    1] Q1･･ abc"), std::string::npos) << test::snapshot(2);
        make_room();
        EXPECT_TRUE(files_unchanged());

        // Leaving the record again after the cause is gone writes it, once.
        restart();
        c.fail();
        EXPECT_TRUE(run_entry("abc<F2><RET><HELP><F2><F10>"));
        EXPECT_EQ(rsd(), abc_appended());
        EXPECT_EQ(eps(), before.eps + test::pointer_file({static_cast<std::int32_t>(before.rsd.size())}));
    }
}

TEST_F(FailuresTest, ANewRecordSavedTwiceIsWrittenOnce) {
    put_survey(test::survey_files(25, 0));
    EXPECT_TRUE(run_entry("abc<F1><F2><ESC>"));  // saved on f1 (ID 1 stays), not again on f2
    EXPECT_EQ(rsd(), "abc" + test::empty_survey_record());
    EXPECT_EQ(eps(), test::pointer_file({0}));

    // Held length: an edit after the first save rewrites the record in place.
    restart();
    put_survey(test::survey_files(25, 0));
    EXPECT_TRUE(run_entry("abc<F1>x<F1><ESC>"));
    EXPECT_EQ(rsd(), "xabc" + test::empty_survey_record().substr(0, 30) + "****\r\n");
    EXPECT_EQ(eps(), test::pointer_file({0}));
}

TEST_F(FailuresTest, MemoryRunningShortWhileStoringAValueEndsTheScreenWithoutWriting) {
    on_help = [] { set_memory_budget(pc98().mem_used); };
    const int shades = shade_count();
    EXPECT_TRUE(run_entry("<HELP>abc<RET><SNAP><RET>"));
    ASSERT_EQ(test::snapshot_count(), 1);
    EXPECT_NE(test::snapshot(1).find("メモリが足りません。"), std::string::npos) << test::snapshot(1);
    EXPECT_TRUE(files_unchanged());
    EXPECT_EQ(shade_count(), shades);
}

TEST_F(FailuresTest, RefusedDefinitionsOpenNoDataFile) {
    // A damaged definition drops the target (message 8): the screen returns at once, although the
    // definition in memory still names an earlier data set.
    store().definition.item_count = 30;
    store().definition.data_file_path = "C:\\OLD.RSD";
    store().definition.pointer_file_path = "C:\\OLD.EPS";
    put("DATA/BAD.EDF", "Bad\r\n3\r\n");
    program().current_target = "C:\\DATA\\BAD.EDF";
    const int shown = program().messages_shown;
    EXPECT_TRUE(run_entry("<RET>"));  // the message waits for a key
    EXPECT_EQ(program().messages_shown, shown + 1);
    EXPECT_FALSE(host_exists("OLD.RSD"));
    EXPECT_FALSE(host_exists("DATA/BAD.RSD"));

    // No items: message 8 as a notice.
    restart();
    put("DATA/NONE.EDF", "None\r\n0\r\n1\r\n25\r\n5\r\n,\r\n\r\n\r\n");
    program().current_target = "C:\\DATA\\NONE.EDF";
    EXPECT_TRUE(run_entry(""));
    EXPECT_EQ(program().messages_shown, 1);
    EXPECT_FALSE(host_exists("DATA/NONE.RSD"));
    EXPECT_FALSE(host_exists("DATA/NONE.EPS"));
}

// A record whose pointer entry leads into the middle of a line ends the screen with message 14.
TEST_F(FailuresTest, ADamagedRecordEndsTheScreen) {
    test::SurveyFiles files = test::survey_files();
    files.eps.replace(8, 4, test::pointer_file({5}));  // ID 3
    put_survey(files);
    const int shown = program().messages_shown;
    EXPECT_TRUE(run_entry("<F3><DEL><DEL>3<RET><SNAP><RET>"));
    EXPECT_EQ(program().messages_shown, shown + 1);
    ASSERT_EQ(test::snapshot_count(), 1);
    EXPECT_NE(test::snapshot(1).find("の関係が変です。"), std::string::npos) << test::snapshot(1);
    EXPECT_TRUE(files_unchanged());
    EXPECT_EQ(shade_count(), 0);
}

// The processing program's step draws the frame again; leaving the screen leaves no shade box behind.
TEST_F(FailuresTest, ShadeBoxesAreBalancedAfterAnyNumberOfFrameRedraws) {
    push_shade(10, 10, 20, 12);  // a box of the screen underneath
    EXPECT_TRUE(run_entry("<F9><F9>a<F9><F9><F10>"));
    EXPECT_EQ(shade_count(), 1);
    EXPECT_EQ(rsd(), before.rsd + "a" + test::empty_survey_record());
}

}  // namespace
}  // namespace talyx::testing_entry
