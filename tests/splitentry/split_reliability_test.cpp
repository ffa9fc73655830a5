// A merge and a distribution under a failure of each write, flush, close, rename and sync of a clean run
// (once, and from there on), and killed at every file operation: after the next start's settling the
// target holds its old records and the part its names, or the part's records follow the target's and the
// part is renamed; a disk holds no new definition or a usable data set, and the program's files never change.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "datastore/data_file.h"
#include "datastore/definition.h"
#include "program/file_set_note.h"
#include "program/program_state.h"
#include "splitentry/disk_fill.h"
#include "splitentry/part_merge.h"
#include "splitentry/split_session.h"
#include "support/kill_points.h"

namespace talyx {
namespace {

constexpr FaultOp counted_ops[] = {FaultOp::write, FaultOp::flush, FaultOp::close, FaultOp::rename, FaultOp::sync};

class SplitReliability : public test::SplitSession {
protected:
    const test::DataFiles part = test::part_records(10);
    const std::string merged_rsd = target.rsd + test::part_live_records(10);
    const std::string merged_eps = test::merged_pointers(target, 10);

    void lay_out() {
        close_data_set();
        std::filesystem::remove_all(disk(1));
        put("SURVEY.RSD", target.rsd);
        put("SURVEY.EPS", target.eps);
        std::filesystem::remove(std::filesystem::path(root) / "SURVEY.$$M");
        put_part(1, "SURVE001", part, test::survey_definition());
    }
    MergeOutcome merge() {
        const SplitPart p = split_part_of("A:\\SURVE001.EDF");
        if (check_part_files(p, "C:\\SURVEY.EDF").verdict != part_check::ready) return {merge_result::write_failed};
        return merge_part(p, "C:\\SURVEY.EDF", RecordShape{3, ',', 5}, nullptr);
    }
    // The files as the next start leaves them once it has settled the target: the old state or the merged.
    void expect_old_or_merged(bool must_be_old) {
        EXPECT_EQ(settle_data_set("C:\\SURVEY.EDF"), SetSettle::ready);
        EXPECT_FALSE(host_exists("SURVEY.$$M"));
        const bool old = get("SURVEY.RSD") == target.rsd && get("SURVEY.EPS") == target.eps &&
                         on_disk(1, "SURVE001.RSD") == part.rsd && on_disk(1, "SURVE001.EPS") == part.eps &&
                         !std::filesystem::exists(disk(1) / "SURVE001.BKQ");
        const bool merged = get("SURVEY.RSD") == merged_rsd && get("SURVEY.EPS") == merged_eps &&
                            on_disk(1, "SURVE001.BKQ") == part.rsd && on_disk(1, "SURVE001.BKS") == part.eps &&
                            !std::filesystem::exists(disk(1) / "SURVE001.RSD");
        EXPECT_TRUE(old || (merged && !must_be_old)) << get("SURVEY.RSD").size() << " bytes in the target";
    }

    // The disk after a fill: no new definition, or one whose data set opens (missing files made empty).
    void expect_usable_disk() {
        EXPECT_EQ(get("PROG/TALYX.DEF"), test::program_environment);
        EXPECT_EQ(get("SURVEY.RSD"), target.rsd);
        const std::filesystem::path edf = disk(1) / "SURVE001.EDF";
        if (!std::filesystem::exists(edf)) return;
        EXPECT_EQ(test::read_host_file(edf), test::survey_definition());
        for (const char* other : {"SURVE001.EPS", "SURVE001.RSD"})
            if (std::filesystem::exists(disk(1) / other)) {
                EXPECT_EQ(on_disk(1, other), "") << other;
            }
    }
    void fill_again() {
        std::filesystem::remove_all(disk(1));
        disk(1);
        program().current_target = "C:\\SURVEY.EDF";
    }
};

TEST_F(SplitReliability, EveryFailedCallOfAMergeLeavesTheOldOrTheMergedState) {
    lay_out();
    ASSERT_EQ(merge().result, merge_result::done);
    expect_old_or_merged(false);
    ASSERT_EQ(get("SURVEY.RSD"), merged_rsd);
    std::vector<int> calls;
    for (const FaultOp op : counted_ops) {
        lay_out();
        clear_faults();
        ASSERT_EQ(merge().result, merge_result::done);
        calls.push_back(fault_op_count(op));
    }
    for (std::size_t k = 0; k < std::size(counted_ops); ++k) {
        for (int n = 1; n <= calls[k]; ++n) {
            for (const bool persistent : {false, true}) {
                SCOPED_TRACE(::testing::Message() << "op " << static_cast<int>(counted_ops[k]) << " call " << n
                                                  << (persistent ? " and every later one" : ""));
                lay_out();
                clear_faults();
                if (persistent) inject_persistent_fault(counted_ops[k], n, io::disk_write_error);
                else inject_fault(counted_ops[k], n, io::disk_write_error);
                const MergeOutcome o = merge();
                clear_faults();
                // Message 11 or 12 is shown only for a target that is as it was.
                const bool reported_as_unchanged =
                    o.result == merge_result::write_failed || o.result == merge_result::read_failed;
                expect_old_or_merged(reported_as_unchanged);
                if (::testing::Test::HasFailure()) return;
            }
        }
    }
}

TEST_F(SplitReliability, AMergeKilledAnywhereIsUndoneOrFinishedByTheNextStart) {
    const test::KillPointRun run = test::run_kill_points([&] { lay_out(); }, [&] { (void)merge(); },
                                                         [&](int killed_at) {
                                                             expect_old_or_merged(false);
                                                             if (killed_at == 0) {
                                                                 EXPECT_EQ(get("SURVEY.RSD"), merged_rsd);
                                                             }
                                                         });
    EXPECT_TRUE(run.completed);
    EXPECT_GT(run.kills, 5);
}

TEST_F(SplitReliability, AFillThatFailsOrIsKilledLeavesAUsableDiskOrNoneAndTheProgramsFilesAsTheyWere) {
    load_definition();
    ASSERT_EQ(program().current_target, "C:\\SURVEY.EDF");
    std::vector<int> calls;
    for (const FaultOp op : counted_ops) {
        fill_again();
        clear_faults();
        ASSERT_TRUE(fill_disk({"A:\\", "SURVE001"}));
        calls.push_back(fault_op_count(op));
    }
    for (std::size_t k = 0; k < std::size(counted_ops); ++k) {
        for (int n = 1; n <= calls[k]; ++n) {
            SCOPED_TRACE(::testing::Message() << "op " << static_cast<int>(counted_ops[k]) << " call " << n);
            fill_again();
            clear_faults();
            inject_persistent_fault(counted_ops[k], n, io::disk_write_error);
            test::push_keys("<RET><RET><RET><RET>");  // the messages that wait
            bool filled = false;
            EXPECT_TRUE(test::run_until_keys_run_out([&] { filled = fill_disk({"A:\\", "SURVE001"}); }));
            clear_faults();
            expect_usable_disk();
            // What the fill made is taken away again.
            if (!filled) {
                EXPECT_EQ(test::host_names(disk(1)), std::vector<std::string>{});
            }
            if (::testing::Test::HasFailure()) return;
        }
    }
    const test::KillPointRun run =
        test::run_kill_points([&] { fill_again(); },
                              [&] {
                                  (void)fill_disk({"A:\\", "SURVE001"});
                              },
                              [&](int killed_at) {
                                  expect_usable_disk();
                                  if (killed_at == 0) {
                                      EXPECT_EQ(on_disk(1, "SURVE001.EDF"), test::survey_definition());
                                  }
                              });
    EXPECT_TRUE(run.completed);
}

}  // namespace
}  // namespace talyx
