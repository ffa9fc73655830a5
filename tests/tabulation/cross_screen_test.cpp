// The cross-set entry screen in-process: the settings script it writes for each way through it, the
// rows it shows and the item window's scrolling.
#include "tabulation/cross_screen.h"

#include <gtest/gtest.h>

#include "datastore/store_state.h"
#include "program/program_state.h"
#include "support/dos_fixture.h"
#include "support/session.h"
#include "support/snapshots.h"
#include "text/sjis.h"
#include "ui/screen.h"
#include "ui/ui_state.h"

namespace talyx {
namespace {

// Plays typed keys into edit_cross_sets and checks what it leaves behind: the script in the work
// file, the rows on the screen and the number of beeps. The fixture starts a session with 15 items
// named Q1 to Q15; run then queues the keys, lets the screen work through them and reads the
// script back. Several runs may share one session, so tests take the beep or snapshot count
// beforehand and compare the difference. A run that stops early can leave keys queued, and the
// fault test therefore starts a fresh session for each fault.
class CrossScreenTest : public DosDriveTest {
protected:
    void SetUp() override {
        DosDriveTest::SetUp();
        fresh_session();
    }
    // A new session (no keys left over from a run that ended early) with 15 items.
    static void fresh_session() {
        test::start_screen_session();
        // Must name the same file that run looks for in the root of drive C.
        program().env.work_file = "C:\\TEMPFILE.$$$";
        set_items(15);
    }
    // Item names are stored from number 1, not 0. The count has to fit 16 bits.
    static void set_items(int n) {
        store().definition.item_count = static_cast<std::int16_t>(n);
        for (int i = 1; i <= n; ++i) ASSERT_TRUE(store_text(store().item_names, i, "Q" + std::to_string(i)));
    }
    // Runs the screen on keys: its result, and the script left in the work file ("-" when none).
    bool run(const std::string& keys, std::string& script) {
        test::push_keys(keys);
        ScriptStamp stamp;
        bool done = false;
        // If the screen asks for a key after the last one, the check fails and done keeps its
        // false.
        EXPECT_TRUE(test::run_until_keys_run_out([&] { done = edit_cross_sets(stamp); })) << "wanted more keys";
        // The dash tells a missing work file from an empty one.
        script = host_exists("TEMPFILE.$$$") ? get("TEMPFILE.$$$") : "-";
        return done;
    }
};

// Every line ends in CR LF, the last one too, as in the script file.
std::string lines(std::initializer_list<const char*> l) {
    std::string s;
    for (const char* x : l) s += std::string(x) + "\r\n";
    return s;
}

TEST_F(CrossScreenTest, ScriptOfEachWayThroughTheScreen) {
    struct Case {
        const char* name;
        std::string keys;
        std::string script;
    };
    // An item number ends with RET, while a method is a single key, so "1<RET>13<RET>3" is item 1
    // with method 1, then item 3 with method 3. A step is a text field ended by RET and goes into
    // the script as typed. Method 5, the summary, also takes a rule and closes its set, which puts
    // /NEXT in the script without F5. F10 writes /END.
    const Case cases[] = {
        {"f10 first", "<F10>", lines({"/END"})},
        {"an entry, f5, f10; f5 on a first entry does nothing", "<F5>1<RET>1<F5><F5><F10>",
         lines({"1", "1", "/NEXT", "/END"})},
        {"the issue's set", "1<RET>13<RET>32<RET>51<F10>", lines({"1", "1", "3", "3", "2", "5", "1", "/NEXT", "/END"})},
        {"step texts as typed", "1<RET>410<RET>2<RET>45/20<RET><F10>",
         lines({"1", "4", "10", "2", "4", "5/20", "/END"})},
        {"/5 and 0 asked again", "1<RET>4/5<RET>0<RET>x<RET>3<RET><F10>", lines({"1", "4", "3", "/END"})},
        {"a summary ends the set; the next continues without f5", "1<RET>12<RET>52<RET>3<RET>3<F10>",
         lines({"1", "1", "2", "5", "2", "/NEXT", "3", "3", "/END"})},
        {"numbers outside the items ignored", "0<RET>16<RET>x<RET><RET>-1<RET>15<RET>2<F10>",
         lines({"15", "2", "/END"})},
        {"other function keys do nothing", "<F1><F9>2<RET>1<F10>", lines({"2", "1", "/END"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string script;
        EXPECT_TRUE(run(c.keys, script));
        // The cases share a session, so this also shows that no script carries over from the case
        // before.
        EXPECT_EQ(script, c.script);
    }
}

TEST_F(CrossScreenTest, EscAnywhereDeletesTheWorkFile) {
    // ESC is pressed in turn at the first item number, the second item number, the method, the
    // step and the summary rule.
    for (const char* keys : {"<ESC>", "1<RET>1<ESC>", "1<RET><ESC>", "1<RET>4<ESC>", "1<RET>12<RET>5<ESC>"}) {
        SCOPED_TRACE(keys);
        std::string script;
        EXPECT_FALSE(run(keys, script));
        EXPECT_EQ(script, "-");
    }
}

TEST_F(CrossScreenTest, RowsOfTheEntryWindow) {
    std::string script;
    test::push_keys("1<RET>4<SNAP>10<RET>2<RET>5<SNAP>1<RET><SNAP><F10>");
    // Snapshots are numbered from 1 and the count may not start at zero, so the three taken here
    // are before + 1 to before + 3.
    const int before = test::snapshot_count();
    run("", script);
    ASSERT_EQ(test::snapshot_count(), before + 3);
    std::vector<std::string> first = test::snap_rows(test::snapshot(before + 1));
    // Indexes are one less than screen rows: 14 is row 15, the first of the entry window.
    EXPECT_EQ(first[14], "     1>第 1 項目 = 1   集計方法 階級化  刻み(/Base) =");
    std::vector<std::string> second = test::snap_rows(test::snapshot(before + 2));
    EXPECT_EQ(second[14], "     1>第 1 項目 = 1   集計方法 階級化  刻み(/Base) = 10");
    EXPECT_EQ(second[15], "       第 2 項目 = 2   集計方法 合計・平均  1)null=無効  2)null=0");
    std::vector<std::string> third = test::snap_rows(test::snapshot(before + 3));
    // Once the rule is chosen, the two choices give way to the chosen one.
    EXPECT_EQ(third[15], "       第 2 項目 = 2   集計方法 合計・平均  null=無効");
    // The summary closed set 1, so the next row opens set 2 with its first item.
    EXPECT_EQ(third[16], "     2>第 1 項目 =");
}

TEST_F(CrossScreenTest, TheTwentiethEntryIsRefusedOnTheSameRow) {
    std::string keys;
    // The same item may be entered repeatedly; 19 of these fill one set as far as it goes.
    for (int i = 0; i < 19; ++i) keys += "1<RET>1";
    const int beeps = test::beeps();
    keys += "1<RET><SNAP><F10>";
    std::string script;
    EXPECT_TRUE(run(keys, script));
    std::string want;
    for (int i = 0; i < 19; ++i) want += "1\r\n1\r\n";
    // The refused entry adds nothing to the script, and F10 is still accepted at the emptied
    // field.
    EXPECT_EQ(script, want + "/END\r\n");
    EXPECT_EQ(test::beeps() - beeps, 1);
    // Rows 15 to 21 hold the entries 14 to 20; the 20th is asked again with its field empty.
    std::vector<std::string> rows = test::snap_rows(test::snapshot(test::snapshot_count()));
    // With entries 14 to 20 in view, the index of a row equals its entry number. The set number
    // stood beside entry 1 and has scrolled out.
    EXPECT_EQ(rows[19], "       第19 項目 = 1   集計方法 １字分解");
    EXPECT_EQ(rows[20], "       第20 項目 =");
    EXPECT_EQ(rows[14], "       第14 項目 = 1   集計方法 １字分解");
}

TEST_F(CrossScreenTest, TheItemWindowScrollsOneLineAndStopsAtBothEnds) {
    // 15 items in 11 rows (4 to 14): the top item runs from 1 to 5.
    std::string script;
    // RUP and DOWN move the list forward, RDN and UP move it back. Six forward steps from top item
    // 1 stop at 5, one back gives 4, and five more back stop at 1.
    run("<SNAP><RUP><DOWN><RUP><RUP><RUP><RUP><SNAP><RDN><SNAP><UP><RDN><RDN><RDN><RDN><SNAP><F10>", script);
    const int n = test::snapshot_count();
    auto top_and_bottom = [&](int k) {
        // The run takes four snapshots, so k = 1 is number n - 3 and k = 4 is the latest.
        std::vector<std::string> rows = test::snap_rows(test::snapshot(n - 4 + k));
        return rows[3] + "|" + rows[13];
    };
    EXPECT_EQ(top_and_bottom(1), "     1) Q1|    11) Q11");
    EXPECT_EQ(top_and_bottom(2), "     5) Q5|    15) Q15");
    EXPECT_EQ(top_and_bottom(3), "     4) Q4|    14) Q14");
    EXPECT_EQ(top_and_bottom(4), "     1) Q1|    11) Q11");
}

TEST_F(CrossScreenTest, NoItemsLeavesOnlyF10) {
    store().definition.item_count = 0;
    std::string script;
    // With a count of 0 neither 1 nor 0 is a valid item number, so both are ignored until F10.
    EXPECT_TRUE(run("1<RET>0<RET><F10>", script));
    EXPECT_EQ(script, lines({"/END"}));
}

}  // namespace
}  // namespace talyx

namespace talyx {
namespace {

TEST_F(CrossScreenTest, AFailedWriteOrCloseOfTheScriptGivesMessage19OnceAndLeavesNoScript) {
    const std::string keys = "1<RET>13<RET>32<RET>51<F10>";
    std::string script;
    clear_faults();
    // A run without faults first counts the operations, so that the loops below can fail each of
    // them once.
    ASSERT_TRUE(run(keys, script));
    const int writes = fault_op_count(FaultOp::write), flushes = fault_op_count(FaultOp::flush),
              closes = fault_op_count(FaultOp::close);
    // One write for each of the nine script lines, from the first item number to /END.
    EXPECT_EQ(writes, 9);
    for (auto [op, count] : {std::pair{FaultOp::write, writes}, {FaultOp::flush, flushes}, {FaultOp::close, closes}}) {
        for (int n = 1; n <= count; ++n) {
            SCOPED_TRACE(std::to_string(static_cast<int>(op)) + " #" + std::to_string(n));
            fresh_session();
            clear_faults();
            // Set after the session has started, so that the failure falls in the run itself.
            inject_fault(op, n, io::disk_write_error);
            const int beeps = test::beeps();
            EXPECT_FALSE(run(keys, script));
            EXPECT_EQ(script, "-");
            // One beep stands for one message, whichever operation failed.
            EXPECT_EQ(test::beeps() - beeps, 1);
        }
    }
    // The work file cannot be created at all.
    clear_faults();
    set_drive_map({{'C', root, true}});
    const int beeps = test::beeps();
    ScriptStamp stamp;
    // Called without run and with no new keys, as the screen has to give up before it asks for
    // input.
    EXPECT_FALSE(edit_cross_sets(stamp));
    EXPECT_EQ(test::beeps() - beeps, 1);
    EXPECT_FALSE(host_exists("TEMPFILE.$$$"));
}

}  // namespace
}  // namespace talyx
