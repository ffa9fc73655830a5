// The digests the reader's workers make of each record against the job's own counting from the
// fields: over sets of every method (single and multi-byte decomposed and ranked values, classes, a
// summary by both rules, long identities, keys past the limit, more than 999 cells) the result file's
// bytes, the messages and the heap left are those of a run without workers, with ample memory and with
// budgets that run out while keys are stored, over the whole range and a part of it.
#include <gtest/gtest.h>

#include "datastore/record_stream.h"
#include "machine/machine.h"
#include "machine/memory_budget.h"
#include "support/snapshots.h"
#include "tabulation/cross_job.h"
#include "tabulation/cross_table.h"
#include "tabulation_fixture.h"

namespace talyx::testing_tabulation {
namespace {

// 1,200 records of six items: small numbers (some empty), one or two letters, numbers of every form
// (huge, not a number, empty), 130-byte texts, marker bytes FDh-FFh, and a value of its own per record.
std::vector<std::string> mixed_records() {
    const char* numbers[] = {"-3.5", "17", "1e300", "abc", "", "99999999999999999", "0.25", "12"};
    const char* letters[] = {"A", "B", "", "AB", "BA", "C"};
    const char* markers[] = {"\xFF", "\xFD", "\xFE", "x", "\xFF\xFE"};
    std::vector<std::string> records;
    for (int r = 0; r < 1200; ++r) {
        std::string rec = (r % 9 == 4 ? std::string() : std::to_string(r % 13)) + ",";
        rec += std::string(letters[r % 6]) + "," + numbers[r % 8] + ",";
        rec += std::string(130, static_cast<char>('a' + r % 3)) + ",";
        rec += std::string(markers[r % 5]) + ",r" + std::to_string(r) + ",*****";
        records.push_back(rec);
    }
    return records;
}

// Every method among the sets: as-is with a summary; decomposed × ranked × as-is with a summary
// counting an empty value as 0; classes with a base and the summary; two 130-byte axes (past the key
// limit); an identity longer than 7 bytes; one cell per record (the overflow cell); a tiny step.
const std::vector<std::string> script = {"1", "3", "2",     "3", "3",     "5",   "1",     "/NEXT",                    //
                                         "2", "1", "5",     "2", "1",     "3",   "3",     "5",     "2",     "/NEXT",  //
                                         "3", "4", "10/5",  "1", "3",     "3",   "5",     "1",     "/NEXT",           //
                                         "4", "3", "4",     "3", "/NEXT",                                             //
                                         "1", "3", "4",     "3", "6",     "3",   "/NEXT",                             //
                                         "6", "3", "/NEXT",                                                           //
                                         "3", "4", "0.001", "2", "1",     "/END"};

class CrossDigestTest : public TabulationTest {
protected:
    void SetUp() override {
        TabulationTest::SetUp();
        use_records({"Q1", "Q2", "Q3", "Q4", "Q5", "Q6"}, mixed_records());
        store().definition.name_width = 3;
    }
    void TearDown() override {
        set_scan_ahead({});
        TabulationTest::TearDown();
    }

    struct Run {
        std::string result;
        bool out_of_memory = false;
        std::int64_t heap_left = 0;
        bool operator==(const Run&) const = default;
    };

    // The tables of the script into RESULT.TXT, with budget bytes of heap beyond what is in use (ample
    // when 0).
    Run run(std::int64_t budget, std::int32_t first_id = 1, std::int32_t last_id = 1200) {
        const ScriptStamp stamp = put_script(script);
        TabOutput out;
        out.first_id = first_id;
        out.last_id = last_id;
        out.mode = 3;
        out.result_file = "C:\\RESULT.TXT";
        const std::int64_t used = pc98().mem_used, before = pc98().mem_budget;
        if (budget > 0) set_memory_budget(used + budget);
        const int snaps = test::snapshot_count();
        test::push_keys("<SNAP><RET>");
        EXPECT_TRUE(test::run_until_keys_run_out([&] { build_cross_tables(out, stamp); }) || budget == 0);
        Run r;
        r.result = host_exists("RESULT.TXT") ? get("RESULT.TXT") : "-";
        r.out_of_memory = test::snapshot_count() > snaps &&
                          test::shows(test::snapshot(test::snapshot_count()), "メモリが足りません。");
        r.heap_left = pc98().mem_used - used;
        set_memory_budget(before);
        return r;
    }
};

TEST_F(CrossDigestTest, TheWorkersDigestsCountAsTheFieldsDo) {
    // Without workers, then with workers in blocks of 512 bytes (most records cross a block's end, some
    // by more than the tail) and of 16 KiB, whose runs of records the workers sum up (a range may begin
    // inside one block and end inside another). The budgets run out while keys are stored, in the
    // middle of runs.
    const ScanAheadSetting settings[] = {{0, 0, 0}, {2, 512, 160}, {3, 16384, 4096}};
    const std::int64_t budgets[] = {0, cross_table_bytes + 16 * 7 + 4000, cross_table_bytes + 16 * 7 + 9000};
    const std::pair<std::int32_t, std::int32_t> ranges[] = {{1, 1200}, {7, 1093}};
    for (const auto& [first, last] : ranges)
        for (const std::int64_t budget : budgets) {
            SCOPED_TRACE(::testing::Message() << budget << " " << first << "-" << last);
            set_scan_ahead(settings[0]);
            const Run expected = run(budget, first, last);
            EXPECT_EQ(expected.out_of_memory, budget != 0);
            EXPECT_EQ(expected.heap_left, 0);
            if (budget == 0) {
                EXPECT_GT(expected.result.size(), 50'000u);
            }
            for (std::size_t k = 1; k < std::size(settings); ++k) {
                SCOPED_TRACE(settings[k].block_bytes);
                set_scan_ahead(settings[k]);
                EXPECT_EQ(run(budget, first, last), expected);
            }
        }
}

TEST_F(CrossDigestTest, RunsOfRecordsRunOutOfMemoryWhereTheRecordsWould) {
    // Budgets a few bytes apart: the heap runs out at a record's values or at a key, early and late, and
    // the runs the workers summed up must end where the records read one by one would.
    for (std::int64_t spare = 1500; spare < 14000; spare += 397) {
        const std::int64_t budget = cross_table_bytes + 16 * 7 + spare;
        SCOPED_TRACE(budget);
        set_scan_ahead({0, 0, 0});
        const Run expected = run(budget);
        set_scan_ahead({2, 16384, 4096});
        EXPECT_EQ(run(budget), expected);
    }
}

}  // namespace
}  // namespace talyx::testing_tabulation
