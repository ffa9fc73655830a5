// The five tallies, in-process: RESULT.TXT per method, the memory thresholds, ESC, damaged data sets and
// failing result files.
#include "tabulation/simple_tally.h"

#include "datastore/record_stream.h"
#include "machine/machine.h"
#include "machine/memory_budget.h"
#include "tabulation_fixture.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace talyx::testing_tabulation {
namespace {

class SimpleTallyTest : public TabulationTest {
protected:
    // Tallies the marked items (1-based) of the records by method into RESULT.TXT and gives its bytes.
    std::string tally_text(TallyMethod method, const std::vector<int>& items, double step = 0, double base = 0,
                           int null_rule = 1) {
        SimpleTally job = make_job(method, items);
        job.step = step;
        job.base = base;
        job.null_rule = null_rule;
        run_simple_tally(job);
        return get("RESULT.TXT");
    }
    SimpleTally make_job(TallyMethod method, const std::vector<int>& items) {
        SimpleTally job;
        job.method = method;
        job.selected.assign(static_cast<std::size_t>(store().definition.item_count) + 1, 0);
        for (int i : items) job.selected[static_cast<std::size_t>(i)] = 1;
        job.out.first_id = count_ids() > 0 ? 1 : 0;
        job.out.last_id = count_ids();
        job.out.mode = 3;
        job.out.result_file = "C:\\RESULT.TXT";
        return job;
    }
    std::int32_t count_ids() { return static_cast<std::int32_t>(get("SURVEY.EPS").size() / 4); }
};

// Lines of a text block as UTF-8 pieces, CR LF after each and two empty lines at the end.
std::string text_block(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += sj(l) + "\r\n";
    return s + "\r\n\r\n";
}

TEST_F(SimpleTallyTest, RankListsThePatternsOfTheFirstPositionFirst) {
    use_records({"Q1", "Q2"}, {"1,12*,*", "2,1234,*", "3,,*", "4,312,*"});
    // 12* has three bytes; patterns are as long as the value.
    EXPECT_EQ(tally_text(TallyMethod::rank, {2}),
              text_block({"単純集計：１字順位 / ID = 1-4", "項目 2)Q2", "空のデータ数   1", "ﾃﾞｰﾀ ｶｳﾝﾄ", "1**  1",
                          "1*** 1", "3**  1", "*1*  1", "*2*  1", "*2** 1", "***  1", "**2  1", "**3* 1", "***4 1"}));
}

TEST_F(SimpleTallyTest, AsIsCountsWholeValuesInByteOrder) {
    use_records({"Q"}, {"b ,*", "a,*", "b,*", "a,*", ",*"});
    EXPECT_EQ(tally_text(TallyMethod::as_is, {1}),
              text_block({"単純集計：無加工   / ID = 1-5", "項目 1)Q", "空のデータ数   1", "ﾃﾞｰﾀ ｶｳﾝﾄ", "a    2",
                          "b    1", "b    1"}));
}

// A class line: the label padded to 15 bytes, then the count.
std::string class_row(const std::string& label, int count) {
    std::string s = sj(label);
    s.append(s.size() < 15 ? 15 - s.size() : 0, ' ');
    return sjis_to_utf8(s) + std::to_string(count);
}

TEST_F(SimpleTallyTest, ClassIntervalsListEveryClassBetweenTheLowestAndTheHighest) {
    use_records({"V"}, {"0,*", "9.99,*", "10,*", "-1,*", "45,*", "x,*", ",*", "35,*", " 12,*", "12 ,*"});
    EXPECT_EQ(tally_text(TallyMethod::classes, {1}, 10, 0),
              text_block({"単純集計：階級処理 / ID = 1-10", "項目 1)V", "空のデータ数   1", "無効データ数   2",
                          "ﾃﾞｰﾀ           ｶｳﾝﾄ", class_row("0 未満", 1), class_row("0～", 2), class_row("10～", 2),
                          class_row("20～", 0), class_row("30～", 1), class_row("40～", 1)}));
    EXPECT_EQ(class_row("0～", 2), "0～            2");
    use_records({"V"}, {"500,*", "499.99,*"});
    EXPECT_EQ(tally_text(TallyMethod::classes, {1}, 10, 0),
              text_block({"単純集計：階級処理 / ID = 1-2", "項目 1)V", "ﾃﾞｰﾀ           ｶｳﾝﾄ", class_row("490～", 1),
                          class_row("500 以上", 1)}));
}

// Step 2.5 from 1: 3.5 starts class 2; a quotient beyond every integer is class 51.
TEST_F(SimpleTallyTest, ClassBoundariesAreDecidedInFloatingPoint) {
    use_records({"V"}, {"3.5,*", "3.6,*", "1,*"});
    EXPECT_EQ(tally_text(TallyMethod::classes, {1}, 2.5, 1),
              text_block({"単純集計：階級処理 / ID = 1-3", "項目 1)V", "ﾃﾞｰﾀ           ｶｳﾝﾄ", class_row("1～", 1),
                          class_row("3.5～", 2)}));
    use_records({"V"}, {"1e30,*"});
    EXPECT_EQ(
        tally_text(TallyMethod::classes, {1}, 2.5, 1),
        text_block({"単純集計：階級処理 / ID = 1-1", "項目 1)V", "ﾃﾞｰﾀ           ｶｳﾝﾄ", class_row("126 以上", 1)}));
}

TEST_F(SimpleTallyTest, SumAndMeanUnderBothEmptyValueRules) {
    use_records({"V"}, {"2,*", ",*", "4,*", "x,*", "6,*"});
    const std::string head = "単純集計：数値処理 / ID = 1-5";
    EXPECT_EQ(tally_text(TallyMethod::sums, {1}, 0, 0, 1),
              text_block({head, "項目 1)V", "有効データ数   3", "  最 大 値     6", "  最 小 値     2",
                          "  合    計     12", "  平    均     4", "  分    散     4", "  標準偏差     2"}));
    EXPECT_EQ(
        tally_text(TallyMethod::sums, {1}, 0, 0, 2),
        text_block({head, "項目 1)V", "有効データ数   4", "  最 大 値     6", "  最 小 値     0", "  合    計     12",
                    "  平    均     3", "  分    散     6.666667", "  標準偏差     2.581989"}));
    use_records({"V"}, {"1e39,*", ",*"});  // beyond the real's range: no number
    EXPECT_EQ(tally_text(TallyMethod::sums, {1}),
              text_block({"単純集計：数値処理 / ID = 1-2", "項目 1)V", "有効データ数   0", "  最 大 値     0",
                          "  最 小 値     0", "  合    計     0", "  平    均     0", "  分    散     0",
                          "  標準偏差     0"}));
}

TEST_F(SimpleTallyTest, TheWorkersLinesCountAsTheFieldsDo) {
    // 1,200 records: numbers of every form (decimals whose sums round, empty, not a number, huge), over
    // 198 different values (as-is "その他"), values of up to 4 bytes from over 50 different bytes (the
    // decomposition's "その他") and values past the 72 bytes of a key, a character across the cut; the
    // reader's workers in blocks of 512 bytes (records across their ends) and of 16 KiB (runs of whole
    // shares), over the whole range and a part, for the sum under both empty-value rules, the
    // decomposition, as-is and the rank (over 198 patterns: "その他").
    const char* forms[] = {"0.1", "", "x", "1e300", "-2.35", "7", "99999999999999999", "0.3", "-0.1", "1e-7"};
    std::vector<std::string> records;
    for (int r = 0; r < 1200; ++r) {
        std::string bytes;
        for (int i = 0; i < r % 5; ++i)
            bytes += static_cast<char>(r % 3 == 0 ? 'A' + (r + i) % 26 : 0x80 + (r * 7 + i) % 128);
        const std::string long_value = r % 4 == 0   ? std::string(71, 'a') + "\x82\xa0" + std::to_string(r % 3)
                                       : r % 4 == 1 ? std::string(80 + r % 2, 'b')
                                                    : std::string();
        records.push_back(std::string(forms[r % 10]) + "," + std::to_string(r % 37) + "." + std::to_string(r % 7) +
                          "," + forms[(r * 7) % 10] + "," + bytes + "," + long_value + ",*");
    }
    use_records({"A", "B", "C", "D", "E"}, records);
    struct Case {
        TallyMethod method;
        int null_rule;
    };
    const Case cases[] = {{TallyMethod::sums, 1},
                          {TallyMethod::sums, 2},
                          {TallyMethod::decomposition, 1},
                          {TallyMethod::as_is, 1},
                          {TallyMethod::rank, 1}};
    const ScanAheadSetting settings[] = {{0, 0, 0}, {2, 512, 160}, {3, 16384, 4096}};
    for (const Case& c : cases)
        for (const auto& [first, last] : {std::pair{1, 1200}, std::pair{7, 1093}}) {
            SCOPED_TRACE(::testing::Message()
                         << static_cast<int>(c.method) << " " << c.null_rule << " " << first << "-" << last);
            std::string expected;
            for (const ScanAheadSetting& setting : settings) {
                set_scan_ahead(setting);
                SimpleTally job = make_job(c.method, {1, 2, 3, 4, 5});
                job.null_rule = c.null_rule;
                job.out.first_id = first;
                job.out.last_id = last;
                run_simple_tally(job);
                if (setting.workers == 0) expected = get("RESULT.TXT");
                EXPECT_EQ(get("RESULT.TXT"), expected) << setting.block_bytes;
            }
            set_scan_ahead({});
        }
}

// Every byte value is a category of its own, FDh, FEh and FFh included; the 51st different byte and
// later ones count as "その他", listed last.
TEST_F(SimpleTallyTest, DecompositionKeepsSlotStateApartFromTheBytes) {
    std::string many;
    for (int b = 0; b < 50; ++b) many += static_cast<char>('0' + b);
    use_records({"Q"}, {many + ",*",
                        "\xFF\xFE\xFD"
                        ",*",
                        "0\xFF"
                        ",*"});
    std::string expected = sj("単純集計：１字分解 / ID = 1-3\r\n項目 1)Q\r\nﾃﾞｰﾀ   ｶｳﾝﾄ\r\n");
    expected += "0      2\r\n";
    for (int b = 1; b < 50; ++b) expected += std::string(1, static_cast<char>('0' + b)) + "      1\r\n";
    expected += sj("その他 4\r\n\r\n\r\n");
    EXPECT_EQ(tally_text(TallyMethod::decomposition, {1}), expected);
    use_records({"Q"}, {"\xFF\xFE\xFD"
                        ",*",
                        "\xFF"
                        ",*"});
    EXPECT_EQ(tally_text(TallyMethod::decomposition, {1}),
              sj("単純集計：１字分解 / ID = 1-2\r\n項目 1)Q\r\nﾃﾞｰﾀ   ｶｳﾝﾄ\r\n") +
                  "\xFD      1\r\n\xFE      1\r\n\xFF      2\r\n\r\n\r\n");
}

// 198 keys take entries; every later new key counts in "その他", which sorts by its own bytes. A rank
// key holding FDh prints it as itself, the placeholders as "*".
TEST_F(SimpleTallyTest, KeysBeyondTheTableCountAsOther) {
    std::vector<std::string> records;
    for (int k = 0; k < 200; ++k) records.push_back("k" + std::to_string(1000 + k) + ",*");
    use_records({"Q"}, records);
    const std::string text = tally_text(TallyMethod::as_is, {1});
    EXPECT_NE(text.find("k1197  1\r\n" + sj("その他 2\r\n")), std::string::npos) << text;
    EXPECT_EQ(text.find("k1198"), std::string::npos);
    use_records({"Q"}, {"\xFD"
                        "a,*"});
    EXPECT_EQ(tally_text(TallyMethod::rank, {1}),
              sj("単純集計：１字順位 / ID = 1-1\r\n項目 1)Q\r\nﾃﾞｰﾀ ｶｳﾝﾄ\r\n") + "\xFD*   1\r\n*a   1\r\n\r\n\r\n");
}

// A key keeps 72 bytes of a value (never half a character): longer values that share those bytes are
// one category.
TEST_F(SimpleTallyTest, LongValuesMatchOnTheirFirst72Bytes) {
    const std::string a(100, 'a');
    use_records({"Q"}, {a + ",*", a + "b,*", std::string(71, 'a') + "\x82\xA0" + ",*"});
    const std::string text = tally_text(TallyMethod::as_is, {1});
    EXPECT_NE(text.find(std::string(71, 'a') + "  1\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find(std::string(72, 'a') + " 2\r\n"), std::string::npos) << text;
}

// With the separator CR every value stands on a line of its own; the tallies read them the same.
TEST_F(SimpleTallyTest, RecordsSeparatedByCr) {
    use_records({"A", "B"}, {});
    program().env.separator = '\r';
    put("SURVEY.RSD", "x\ry\r*\r\nx\r\r*\r\n");
    put("SURVEY.EPS", std::string("\x00\x00\x00\x00\x07\x00\x00\x00", 8));
    EXPECT_EQ(tally_text(TallyMethod::as_is, {1, 2}),
              text_block({"単純集計：無加工   / ID = 1-2", "項目 1)A", "ﾃﾞｰﾀ ｶｳﾝﾄ", "x    2"}) +
                  text_block({"単純集計：無加工   / ID = 1-2", "項目 2)B", "空のデータ数   1", "ﾃﾞｰﾀ ｶｳﾝﾄ", "y    1"}));
}

// A block line longer than 255 bytes is cut there, never in the middle of a character; the end message
// comes with one beep.
TEST_F(SimpleTallyTest, LongLinesAreCutAndTheEndBeepsOnce) {
    const std::string name = std::string(247, 'n') + sj("名前");  // "項目 1)" + name: 258 bytes
    use_records({name}, {"1,*"});
    const int beeps = test::beeps();
    const std::string text = tally_text(TallyMethod::as_is, {1});
    EXPECT_EQ(test::beeps(), beeps + 1);
    const std::string line = sj("項目 1)") + std::string(247, 'n');  // 254 bytes: the next character does not fit
    EXPECT_NE(text.find("\r\n" + line + "\r\n"), std::string::npos) << text;
}

TEST_F(SimpleTallyTest, NoRecordsWriteTheHeadingsOnly) {
    use_records({"Q"}, {});
    EXPECT_EQ(tally_text(TallyMethod::decomposition, {1}),
              text_block({"単純集計：１字分解 / ID = 0-0", "項目 1)Q", "ﾃﾞｰﾀ   ｶｳﾝﾄ"}));
    EXPECT_EQ(tally_text(TallyMethod::as_is, {1}),
              text_block({"単純集計：無加工   / ID = 0-0", "項目 1)Q", "ﾃﾞｰﾀ ｶｳﾝﾄ"}));
}

// The tables charge the heap where the sizes say: at each threshold the tally runs, one byte below
// it the item is dropped (or the job ends with message 13 before anything is touched).
TEST_F(SimpleTallyTest, MemoryThresholds) {
    use_records({"A", "B"}, {});  // no records: only the tables need memory
    const std::int64_t reserve = 16 * 3;
    struct Case {
        TallyMethod method;
        std::int64_t first_table;  // free bytes at which the first item just gets its table
        bool per_item;
    };
    const Case cases[] = {{TallyMethod::decomposition, reserve + 255 + 1, true},
                          {TallyMethod::classes, reserve + 208 + 1, true},
                          {TallyMethod::rank, 15'323 + reserve, false},
                          {TallyMethod::as_is, 15'323 + reserve, false},
                          {TallyMethod::sums, 17'408 + reserve, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.method));
        for (std::int64_t below : {0, 1}) {
            SCOPED_TRACE(below);
            const std::int64_t record = 0;
            put("RESULT.TXT", "old");
            set_memory_budget(pc98().mem_used + c.first_table - below + record);
            SimpleTally job = make_job(c.method, {1});
            job.step = 1;
            test::push_keys(below ? "<RET>" : "");
            run_simple_tally(job);
            if (below) {
                EXPECT_EQ(get("RESULT.TXT"), "old");
            } else {
                EXPECT_NE(get("RESULT.TXT"), "old");
            }
            set_memory_budget(64 << 20);
        }
    }
}

// Decomposition tables run out after the first item: the message names it, and only its block is written.
TEST_F(SimpleTallyTest, DecompositionGoesOnWithTheItemsThatHaveTables) {
    use_records({"A", "B"}, {});
    set_memory_budget(pc98().mem_used + 16 * 3 + 255 + 255);  // the second table would leave too little
    SimpleTally job = make_job(TallyMethod::decomposition, {1, 2});
    test::push_keys("<SNAP><RET>");
    const int before = test::snapshot_count();
    run_simple_tally(job);
    ASSERT_EQ(test::snapshot_count(), before + 1);
    EXPECT_NE(test::snapshot(before + 1).find(sjis_to_utf8(sj("メモリーが足りないので、項目 1まで集計します。"))),
              std::string::npos);
    EXPECT_EQ(get("RESULT.TXT"), text_block({"単純集計：１字分解 / ID = 0-0", "項目 1)A", "ﾃﾞｰﾀ   ｶｳﾝﾄ"}));
    EXPECT_EQ(job.selected, (std::vector<char>{0, 1, 0}));
    set_memory_budget(64 << 20);
}

// ESC typed ahead stops the pass at its first poll: the result file is empty, no end message, and
// nothing else changed.
TEST_F(SimpleTallyTest, EscapeStopsThePassWithNoBlock) {
    std::vector<std::string> records(3000, "1,2,*");
    use_records({"A", "B"}, records);
    for (TallyMethod m :
         {TallyMethod::decomposition, TallyMethod::rank, TallyMethod::as_is, TallyMethod::classes, TallyMethod::sums}) {
        SCOPED_TRACE(static_cast<int>(m));
        put("RESULT.TXT", "old");
        for (const char* keys : {"<AHEAD><ESC>", "<AHEAD 2><ESC>"}) {
            SimpleTally job = make_job(m, {1, 2});
            job.step = 1;
            const int depth = saved_area_depth();
            test::push_keys(keys);
            const int beeps = test::beeps();
            run_simple_tally(job);
            EXPECT_EQ(get("RESULT.TXT"), "");
            EXPECT_EQ(test::beeps(), beeps);
            EXPECT_EQ(saved_area_depth(), depth);
            EXPECT_FALSE(host_exists("TEMPFILE.$$$"));
        }
    }
}

// <AHEAD 2> types ESC at the pass's second poll, on record 1,025: a pass of 1,024 records ends first.
TEST_F(SimpleTallyTest, TheSecondPollComesAfter1024Records) {
    use_records({"A"}, std::vector<std::string>(1024, "1,*"));
    test::push_keys("<AHEAD 2><ESC>");
    EXPECT_NE(tally_text(TallyMethod::as_is, {1}), "");
}

TEST_F(SimpleTallyTest, TheSecondPollStopsAPassOf1025Records) {
    use_records({"A"}, std::vector<std::string>(1025, "1,*"));
    test::push_keys("<AHEAD 2><ESC>");
    EXPECT_EQ(tally_text(TallyMethod::as_is, {1}), "");
}

// Damaged data sets give messages 14 and 11 and keep the screen's saved areas as they were; a data
// set that cannot be opened gives message 9 before the result file is touched.
TEST_F(SimpleTallyTest, DamagedDataSetsAreReported) {
    struct Case {
        const char* name;
        std::string pointers;
        const char* message;
    };
    const Case cases[] = {
        {"a pointer into a record", std::string("\x00\x00\x00\x00\x03\x00\x00\x00", 8), "の関係が変です。"},
        {"a torn pointer file", std::string("\x00\x00\x00\x00\x03\x00", 6), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        use_records({"A"}, {"1,*", "2,*"});
        put("SURVEY.EPS", c.pointers);
        SimpleTally job = make_job(TallyMethod::as_is, {1});
        job.out.last_id = 2;
        const int depth = saved_area_depth();
        test::push_keys("<SNAP><RET>");
        const int before = test::snapshot_count();
        run_simple_tally(job);
        ASSERT_EQ(test::snapshot_count(), before + 1);
        const std::string page = test::snapshot(before + 1);
        if (c.message) {
            EXPECT_NE(page.find(sjis_to_utf8(sj(c.message))), std::string::npos) << page;
        } else {
            EXPECT_NE(page.find(sjis_to_utf8(sj("データの読み込みにエラーがありました。"))), std::string::npos) << page;
        }
        EXPECT_EQ(saved_area_depth(), depth);
    }
    put("RESULT.TXT", "old");
    std::filesystem::remove(root + "/SURVEY.RSD");
    SimpleTally job = make_job(TallyMethod::decomposition, {1});
    test::push_keys("<SNAP><RET>");
    run_simple_tally(job);
    EXPECT_NE(test::snapshot(test::snapshot_count()).find(sjis_to_utf8(sj("データファイルをオープンできません。"))),
              std::string::npos);
    EXPECT_EQ(get("RESULT.TXT"), "old");
    EXPECT_FALSE(host_exists("SURVEY.RSD"));  // a tally never creates the data set's files
}

// Every failed write, flush or close of the work file or the result file during a tally gives message
// 17 once; the work file is gone and the data set unchanged.
TEST_F(SimpleTallyTest, FailingWritesGiveMessage17Once) {
    use_records({"A", "B"}, {"1,2,*", "3,4,*"});
    const std::string data = get("SURVEY.RSD");
    for (FaultOp op : {FaultOp::write, FaultOp::flush, FaultOp::close}) {
        clear_faults();
        (void)tally_text(TallyMethod::as_is, {1, 2});
        const int calls = fault_op_count(op);
        for (int n = 1; n <= calls; ++n) {
            SCOPED_TRACE(n);
            SCOPED_TRACE(static_cast<int>(op));
            clear_faults();
            inject_fault(op, n, io::disk_write_error);
            SimpleTally job = make_job(TallyMethod::as_is, {1, 2});
            test::push_keys("<SNAP><RET>");
            const int before = test::snapshot_count();
            run_simple_tally(job);
            clear_faults();
            // A failed close of the data set's files (only read) loses nothing and is not reported.
            EXPECT_LE(test::snapshot_count(), before + 1);
            if (op == FaultOp::write) {
                ASSERT_EQ(test::snapshot_count(), before + 1);
            }
            if (test::snapshot_count() == before + 1) {
                const std::string page = test::snapshot(before + 1);
                const bool created =
                    page.find(sjis_to_utf8(sj("結果記録用ファイルを作成できません。"))) != std::string::npos;
                EXPECT_TRUE(created || page.find(sjis_to_utf8(sj("結果の記録に失敗しました。"))) != std::string::npos)
                    << page;
            } else {
                (void)wait_key();  // the keys no box took
            }
            EXPECT_FALSE(host_exists("TEMPFILE.$$$"));
            EXPECT_EQ(get("SURVEY.RSD"), data);
        }
    }
}

}  // namespace
}  // namespace talyx::testing_tabulation
