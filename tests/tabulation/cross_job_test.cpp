// The building and writing of cross tables in-process: each output mode, ESC, the script's checks,
// the memory budget, file faults and the obvious faults mended.
#include "tabulation/cross_job.h"

#include <gtest/gtest.h>

#include "machine/console_driver.h"
#include "machine/machine.h"
#include "machine/memory_budget.h"
#include "program/printer_output.h"
#include "program/site_config.h"
#include "support/printer_sink.h"
#include "support/snapshots.h"
#include "tabulation/cross_table.h"
#include "tabulation_fixture.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/ui_state.h"

namespace talyx::testing_tabulation {
namespace {

std::string crlf(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\r\n";
    return s;
}

// The survey's set (Q1 decomposed, Q3 as-is, Q2 summarised with null=無効) and a second set (Q3 as-is).
const std::vector<std::string> survey_script = {"1", "1", "3", "3", "2", "5", "1", "/NEXT", "3", "3", "/END"};

class CrossJobTest : public TabulationTest {
protected:
    void SetUp() override {
        TabulationTest::SetUp();
        reset_site_config();
        use_records({"Q1", "Q2", "Q3"}, records);
        store().definition.name_width = 3;
    }
    static TabOutput output(int mode) {
        TabOutput out;
        out.first_id = 1;
        out.last_id = 3;
        out.mode = mode;
        out.result_file = mode_writes_csv(mode) ? "C:\\RESULT.CSV" : "C:\\RESULT.TXT";
        return out;
    }
    // Builds the tables of the script on keys (a message that waits gets its key from them); true when
    // the keys sufficed.
    // A key script starting with "x" is typed at a key wait first, as the start prompt's key: polls
    // typed ahead count from there.
    bool build(const std::vector<std::string>& script, TabOutput out, const std::string& keys = "") {
        return build_on(put_script(script), out, keys);
    }
    bool build_on(ScriptStamp stamp, TabOutput out, const std::string& keys = "") {
        test::push_keys(keys);
        if (keys.starts_with("x")) wait_key();
        return test::run_until_keys_run_out([&] { build_cross_tables(out, stamp); });
    }
    std::string result(const char* name = "RESULT.TXT") { return host_exists(name) ? get(name) : "-"; }
    std::string last_snapshot() { return test::snapshot(test::snapshot_count()); }

    const std::vector<std::string> records = {"135,3142,A,*****", "1,12,,*****", ",123,A,*****"};
};

// The statistics lines of a cell with one valid value (text form, indent 2).
std::vector<std::string> one_value(const std::string& v) {
    return {sj("    無効データ数 = 0"),    sj("    有効データ数 = 1"),    sj("      最 大 値   = ") + v,
            sj("      最 小 値   = ") + v, sj("      合    計   = ") + v, sj("      平    均   = ") + v,
            sj("      分    散   = 0"),    sj("      標準偏差   = 0")};
}
std::vector<std::string> one_value_csv(const std::string& v) {
    return {sj("\"  無効データ数\",0"),    sj("\"  有効データ数\",1"),    sj("\"    最 大 値  \",") + v,
            sj("\"    最 小 値  \",") + v, sj("\"    合    計  \",") + v, sj("\"    平    均  \",") + v,
            sj("\"    分    散  \",0"),    sj("\"    標準偏差  \",0")};
}

const std::vector<std::string> headings = {sj("項目  1 : [   1]Q1 集計方法：１字分解"),
                                           sj("項目  2 : [   3]Q3 集計方法：無加工"),
                                           sj("項目  3 : [   2]Q2 集計方法：合計・平均  空データ:無効 として処理")};
const std::string second_heading = sj("項目  1 : [   3]Q3 集計方法：無加工");

// The lines of the survey's two tables; printer form: a blank line after each cell's statistics.
std::vector<std::string> survey_lines(bool csv, bool printer) {
    std::vector<std::string> l;
    for (const std::string& h : headings) l.push_back(csv ? "\"" + h + "\"" : h);
    const std::pair<const char*, const char*> cells[] = {
        {" /A", "123"}, {"1/ ", "12"}, {"1/A", "3142"}, {"3/A", "3142"}, {"5/A", "3142"}};
    for (auto [key, v] : cells) {
        l.push_back(csv ? "\"" + std::string(key) + "\",1" : std::string(key) + " = 1");
        for (const std::string& s : csv ? one_value_csv(v) : one_value(v)) l.push_back(s);
        if (printer) l.emplace_back();
    }
    l.emplace_back();
    l.push_back(csv ? "\"" + second_heading + "\"" : second_heading);
    l.push_back(csv ? "\" \",1" : "  = 1");
    l.push_back(csv ? "\"A\",2" : "A = 2");
    l.emplace_back();
    return l;
}

// What print_text makes of the lines, with the page end once after them.
std::string printed_form(const std::vector<std::string>& lines) {
    test::PrinterSink sink;
    for (const std::string& l : lines) print_text(l + "\r\n");
    send_to_printer(program().site.pcode[9]);
    return sink.printed();
}

TEST_F(CrossJobTest, EachOutputModeGetsTheTablesInItsForm) {
    const std::string want_printer = printed_form(survey_lines(false, true));
    for (int mode = 1; mode <= 5; ++mode) {
        SCOPED_TRACE(mode);
        std::string printed;
        {
            test::PrinterSink sink;
            ASSERT_TRUE(build(survey_script, output(mode)));
            printed = sink.printed();
        }
        EXPECT_EQ(printed, mode_prints(mode) ? want_printer : "");
        EXPECT_EQ(result("RESULT.TXT"), mode_writes_text(mode) ? crlf(survey_lines(false, false)) : "-");
        EXPECT_EQ(result("RESULT.CSV"), mode_writes_csv(mode) ? crlf(survey_lines(true, false)) : "-");
        EXPECT_FALSE(host_exists("TEMPFILE.$$$"));
        ASSERT_EQ(saved_area_depth(), 1);
        if (host_exists("RESULT.TXT")) std::filesystem::remove(root + "/RESULT.TXT");
        if (host_exists("RESULT.CSV")) std::filesystem::remove(root + "/RESULT.CSV");
    }
    EXPECT_EQ(get("SURVEY.RSD"), "135,3142,A,*****\r\n1,12,,*****\r\n,123,A,*****\r\n");
}

TEST_F(CrossJobTest, ScriptsWithoutTablesAndAnEmptyRange) {
    ASSERT_TRUE(build({"/END"}, output(3)));
    EXPECT_EQ(result(), "");
    ASSERT_TRUE(build({"1", "1", "/NEXT", "/NEXT", "2", "5", "1", "/NEXT", "/END"}, output(3)));
    EXPECT_EQ(result(), crlf({sj("項目  1 : [   1]Q1 集計方法：１字分解"), "  = 1", "1 = 2", "3 = 1", "5 = 1", ""}));
    // A data set without records gives the range 0 to 0: the headings of each set, no cells.
    TabOutput none = output(3);
    none.first_id = none.last_id = 0;
    ASSERT_TRUE(build(survey_script, none));
    EXPECT_EQ(result(), crlf({headings[0], headings[1], headings[2], "", second_heading, ""}));
}

TEST_F(CrossJobTest, EscStopsTheJob) {
    // Typed before the first poll: no table; the result file stays empty, the script is gone.
    ASSERT_TRUE(build(survey_script, output(3), "x<AHEAD><ESC>"));
    EXPECT_EQ(result(), "");
    EXPECT_FALSE(host_exists("TEMPFILE.$$$"));
    // At the second poll, the first record of the second set: the first table stays.
    ASSERT_TRUE(build(survey_script, output(3), "x<AHEAD 2><ESC>"));
    std::vector<std::string> first = survey_lines(false, false);
    first.resize(headings.size() + 5 * 9 + 1);
    EXPECT_EQ(result(), crlf(first));
    EXPECT_EQ(saved_area_depth(), 1);
}

TEST_F(CrossJobTest, EscIsPolledWithinTheCombinationsOfALongRecord) {
    // Three decomposition axes of 255 bytes: 16,581,375 combinations in one record.
    const std::string v(255, 'x');
    use_records({"Q1", "Q2", "Q3"}, {v + "," + v + "," + v + ",*"});
    TabOutput out = output(3);
    out.last_id = 1;
    const std::uint64_t polls = pc98().kb.job_polls;
    ASSERT_TRUE(build({"1", "1", "2", "1", "3", "1", "/END"}, out, "x<AHEAD 2><ESC>"));
    EXPECT_EQ(pc98().kb.job_polls - polls, 2u);  // the record's poll and the one 1,024 combinations on
    EXPECT_EQ(result(), "");
}

TEST_F(CrossJobTest, AScriptChangedOrNotWrittenByTheScreenGivesMessage20) {
    struct Case {
        const char* name;
        std::vector<std::string> script;
        bool touch;
    };
    const Case cases[] = {
        {"touched after the entry screen", survey_script, true},
        {"an item beyond the count", {"4", "1", "/END"}, false},
        {"an entry after a summary", {"1", "1", "2", "5", "1", "3", "3", "/END"}, false},
        {"the end before /END", {"1", "1"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptStamp stamp = put_script(c.script);
        if (c.touch) {
            DosFile f;
            ASSERT_EQ(file_open(f, "C:\\TEMPFILE.$$$", OpenMode::read_write), io::ok);
            ASSERT_EQ(file_set_time(f, stamp.date, static_cast<std::uint16_t>(stamp.time + 1)), io::ok);
            ASSERT_EQ(file_close(f), io::ok);
        }
        const int beeps = test::beeps();
        test::push_keys("<SNAPWAIT>");
        TabOutput out = output(3);
        build_cross_tables(out, stamp);
        EXPECT_EQ(test::beeps() - beeps, 1);
        EXPECT_EQ(result(), "-");  // nothing written, not even created
        EXPECT_FALSE(host_exists("TEMPFILE.$$$"));
    }
}

TEST_F(CrossJobTest, MemoryBudgets) {
    const std::int64_t start = cross_table_bytes + 16 * (3 + 1);
    struct Case {
        const char* name;
        std::int64_t spare;
        bool created;  // the result file was emptied: the job started
    };
    // At the threshold the first record takes the 64 bytes left and the first key finds none; a little
    // more runs out after two keys.
    const Case cases[] = {{"one byte below", -1, false}, {"at the threshold", 0, true}, {"two keys", 32, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put("RESULT.TXT", "old");
        set_memory_budget(pc98().mem_used + start + c.spare);
        const std::int64_t used = pc98().mem_used;
        ASSERT_TRUE(build(survey_script, output(3), "<SNAP><RET>"));
        EXPECT_TRUE(test::shows(last_snapshot(), "メモリが足りません。"));
        EXPECT_EQ(result(), c.created ? "" : "old");
        EXPECT_EQ(pc98().mem_used, used);  // everything given back
        EXPECT_EQ(saved_area_depth(), 1);
    }
    set_memory_budget(pc98().mem_used + start + 1000);
    ASSERT_TRUE(build(survey_script, output(3)));
    EXPECT_EQ(result(), crlf(survey_lines(false, false)));
}

TEST_F(CrossJobTest, FailedResultFileOperationsGiveMessage17OnceAndLaterSetsAreWritten) {
    ScriptStamp stamp = put_script(survey_script);
    clear_faults();
    ASSERT_TRUE(build_on(stamp, output(3)));
    const int writes = fault_op_count(FaultOp::write), closes = fault_op_count(FaultOp::close),
              flushes = fault_op_count(FaultOp::flush);
    // The result file's lines (49 of the first set, 4 of the second); its closes when it is emptied and
    // after each set, then those of the script and of the data set's three read-only handles.
    ASSERT_EQ(writes, 53);
    ASSERT_EQ(closes, 7);
    const std::vector<std::string> second = {second_heading, "  = 1", "A = 2", ""};
    for (auto [op, count] : {std::pair{FaultOp::write, writes}, {FaultOp::flush, flushes}, {FaultOp::close, closes}}) {
        for (int n = 1; n <= count; ++n) {
            SCOPED_TRACE(std::to_string(static_cast<int>(op)) + " #" + std::to_string(n));
            stamp = put_script(survey_script);
            clear_faults();
            inject_fault(op, n, io::disk_write_error);
            const int beeps = test::beeps();
            const bool at_create = op == FaultOp::close && n == 1;  // the emptying of the result file
            const bool at_script = op == FaultOp::close && n >= 4;  // files only read: no matter
            ASSERT_TRUE(build_on(stamp, output(3), at_script ? "" : "<SNAP><RET>"));
            EXPECT_EQ(test::beeps() - beeps, at_script ? 0 : 1);
            if (at_create) {
                EXPECT_TRUE(test::shows(last_snapshot(), "結果記録用ファイルを作成できません。"));
            } else if (!at_script) {
                EXPECT_TRUE(test::shows(last_snapshot(), "結果の記録に失敗しました。"));
            }
            const bool in_first_set = (op == FaultOp::write && n <= 49) || (op == FaultOp::close && n == 2);
            if (in_first_set) {
                // A failure in the first set: the second set is still written.
                EXPECT_TRUE(result().ends_with(crlf(second)));
            }
            EXPECT_FALSE(host_exists("TEMPFILE.$$$"));
            EXPECT_EQ(get("SURVEY.RSD"), "135,3142,A,*****\r\n1,12,,*****\r\n,123,A,*****\r\n");
        }
    }
}

TEST_F(CrossJobTest, TheResultFileMayNotBeTheWorkFileOrADataSetFile) {
    for (const char* file : {"C:\\TEMPFILE.$$$", "C:\\SURVEY.RSD", "C:\\survey.eps", "C:\\SURVEY.EDF"}) {
        SCOPED_TRACE(file);
        put("SURVEY.EDF", "definition");
        TabOutput out = output(3);
        out.result_file = file;
        ASSERT_TRUE(build(survey_script, out, "<SNAP><RET>"));
        EXPECT_TRUE(test::shows(last_snapshot(), "結果記録用ファイルを作成できません。"));
        EXPECT_EQ(get("SURVEY.RSD"), "135,3142,A,*****\r\n1,12,,*****\r\n,123,A,*****\r\n");
        EXPECT_EQ(get("SURVEY.EDF"), "definition");
        EXPECT_EQ(result(), "-");
    }
}

TEST_F(CrossJobTest, ADataSetThatCannotBeOpenedGivesMessage9) {
    std::filesystem::remove(root + "/SURVEY.RSD");
    ASSERT_TRUE(build(survey_script, output(3), "<SNAP><RET>"));
    EXPECT_TRUE(test::shows(last_snapshot(), "データファイルをオープンできません。"));
    EXPECT_FALSE(host_exists("SURVEY.RSD"));  // read only: never created
    EXPECT_EQ(result(), "-");
}

TEST_F(CrossJobTest, ADamagedDataSetStopsWithItsMessage) {
    put("SURVEY.EPS", std::string("\x00\x00\x00\x00\x05\x00\x00\x00", 8));  // ID 2 points into record 1
    TabOutput out = output(3);
    out.last_id = 2;
    ASSERT_TRUE(build(survey_script, out, "<SNAP><RET>"));
    EXPECT_TRUE(test::shows(last_snapshot(), "の関係が変です。"));
    EXPECT_TRUE(test::shows(last_snapshot(), "1>2"));
    EXPECT_EQ(result(), "");
    EXPECT_EQ(saved_area_depth(), 1);
}

}  // namespace
}  // namespace talyx::testing_tabulation

namespace talyx::testing_tabulation {
namespace {

// The whole job in-process on the survey, its definition file in place.
class CrossJobScreenTest : public CrossJobTest {
protected:
    void SetUp() override {
        CrossJobTest::SetUp();
        const std::string a = "\x01 \x02N\x06\x07\x08\x09\r\n";
        put("SURVEY.EDF", "Survey\r\n3\r\nQ1\r\nQ2\r\nQ3\r\n" + a + a + a + "3\r\n25\r\n5\r\n,\r\n");
    }
    // A new session (the screen as the main loop leaves it) on the same data set.
    static void fresh() {
        test::start_screen_session();
        program().current_target = "C:\\SURVEY.EDF";
        program().env.data_dir = "C:\\";
        program().env.work_file = "C:\\TEMPFILE.$$$";
    }
    // Runs the job until it waits for a key the script does not hold.
    void run_to_wait(const std::string& keys) {
        test::push_keys(keys);
        EXPECT_FALSE(test::run_until_keys_run_out([] { run_cross_tabulation(); })) << "the job ended";
    }
};

TEST_F(CrossJobScreenTest, TheStartPromptByModeWithItsCursor) {
    struct Case {
        const char* keys;
        const char* row13;
        int cursor;
    };
    const Case cases[] = {
        {"1", "      プリンターを準備して、Hit Any Key", 42},
        {"2<RET>", "      C ドライブを準備して、Hit Any Key", 42},
        {"3<RET>", "      C ドライブを準備して、Hit Any Key", 42},
        {"4<RET>", "      プリンターと C ドライブを準備して、Hit Any Key", 54},
        {"5<RET>", "      プリンターと C ドライブを準備して、Hit Any Key", 54},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        fresh();
        run_to_wait(std::string("1<RET>1<F10><RET><RET>") + c.keys);
        EXPECT_EQ(test::row_text(13), c.row13);
        EXPECT_EQ(test::row_text(7), "      クロス集計開始");
        EXPECT_EQ(cursor_col(), c.cursor);
        EXPECT_EQ(cursor_row(), 13);
        EXPECT_EQ(cursor_type(), 1);
    }
}

TEST_F(CrossJobScreenTest, TheEntryScreenAndTheWayBack) {
    run_to_wait("");
    EXPECT_EQ(ui().help_page, 40);
    EXPECT_EQ(test::row_text(3), "   ク ロ ス 集 計");
    EXPECT_EQ(test::row_text(4), "     1) Q1");
    EXPECT_EQ(test::row_text(22), "   項目を指定してください  [f･5]次のセット [f･10]開始 [R.UP/DOWN]項目名ｽｸﾛｰﾙ");
    EXPECT_EQ(test::row_text(24), "                              次 指定                                 集計開始");
    // ESC on the entry screen: the windows and the key guide are gone.
    fresh();
    const std::string before = test::screen_text();
    test::push_keys("<ESC>");
    run_cross_tabulation();
    EXPECT_EQ(test::screen_text(), before);
    EXPECT_EQ(saved_area_depth(), 1);
}

TEST_F(CrossJobScreenTest, PrinterModesCheckThePrinterFirst) {
    test::PrinterSink sink;
    program().site.pcode[0] = "<init>";
    program().site.pcode[9] = "<end>";
    test::push_keys("1<RET>1<F10><RET><RET>1x");
    run_cross_tabulation();
    const std::string printed = sink.printed();
    EXPECT_TRUE(printed.starts_with("<init>"));
    EXPECT_TRUE(printed.ends_with("\r\n\r\n<end>"));
}

}  // namespace
}  // namespace talyx::testing_tabulation
