// A failed write, flush, sync, close or rename of the output, or a kill at any of its file operations,
// leaves OUT as it was (or, after a kill past the rename, the new file) and no temporary file after a
// failure.
#include <gtest/gtest.h>

#include "dos/dos_files.h"
#include "statexport/export_fixture.h"
#include "statexport/stat_export.h"
#include "support/host_files.h"
#include "support/kill_points.h"
#include "support/session.h"

namespace talyx::test {
namespace {

const std::string old_bytes = "the old export\n";

struct FaultRun : ::testing::Test {
    TempDir d;
    std::string out;

    void SetUp() override {
        fresh_survey(d);
        out = (d.path / "OUT").string();
    }
    void TearDown() override {
        clear_faults();
        load_drive_map();
    }
    void lay_out_old(const std::string& name) {
        write_host_file(out + name, old_bytes);
        for (const std::string& n : host_names(d.path))
            if (n.find(".tmp-") != std::string::npos) std::filesystem::remove(d.path / n);
    }
    int run(const std::string& name) {
        start_session();
        set_drive_map({{'C', d.path.string(), false}});
        return run_stat_export({out + name, "--data", (d.path / "SURVEY.EDF").string(), "--multi", "4"});
    }
    bool temporary_left() const {
        for (const std::string& n : host_names(d.path))
            if (n.find(".tmp-") != std::string::npos) return true;
        return false;
    }
};

TEST_F(FaultRun, EveryFailedWriteLeavesTheOldFile) {
    for (const char* name : {".sav", ".dta", ".xpt", ".csv"}) {
        SCOPED_TRACE(name);
        lay_out_old(name);
        clear_faults();
        ASSERT_EQ(run(name), 0);
        const std::string clean = read_host_file(out + name);
        const int writes = fault_op_count(FaultOp::write);
        // The output's flush, close and rename are the last of their kind, its syncs the last two (the
        // file, then its directory); the reading closes files of its own before.
        const std::pair<FaultOp, int> last_steps[] = {{FaultOp::flush, fault_op_count(FaultOp::flush)},
                                                      {FaultOp::sync, fault_op_count(FaultOp::sync) - 1},
                                                      {FaultOp::close, fault_op_count(FaultOp::close)},
                                                      {FaultOp::rename, fault_op_count(FaultOp::rename)}};
        const int directory_sync = fault_op_count(FaultOp::sync);
        ASSERT_GT(writes, 0);
        for (int n = 1; n <= writes; ++n) {
            SCOPED_TRACE("write " + std::to_string(n));
            lay_out_old(name);
            clear_faults();
            inject_fault(FaultOp::write, n, n % 2 ? io::disk_write_error : io::device_io_error);
            EXPECT_EQ(run(name), 4);
            EXPECT_TRUE(read_host_file(out + name) == old_bytes);
            EXPECT_FALSE(temporary_left());
        }
        for (const auto& [op, n] : last_steps) {
            SCOPED_TRACE("fault kind " + std::to_string(static_cast<int>(op)) + " at " + std::to_string(n));
            lay_out_old(name);
            clear_faults();
            inject_fault(op, n, io::device_io_error);
            EXPECT_EQ(run(name), 4);
            EXPECT_TRUE(read_host_file(out + name) == old_bytes);
            EXPECT_FALSE(temporary_left());
        }
        // The directory's sync comes after the rename: the new file stands.
        lay_out_old(name);
        clear_faults();
        inject_fault(FaultOp::sync, directory_sync, io::device_io_error);
        EXPECT_EQ(run(name), 0);
        EXPECT_TRUE(read_host_file(out + name) == clean);
    }
}

TEST_F(FaultRun, AKillLeavesTheOldOrTheNewFile) {
    for (const char* name : {".sav", ".csv"}) {
        SCOPED_TRACE(name);
        lay_out_old(name);
        ASSERT_EQ(run(name), 0);
        const std::string clean = read_host_file(out + name);
        const KillPointRun k = run_kill_points([&] { lay_out_old(name); }, [&] { (void)run(name); },
                                               [&](int killed_at) {
                                                   const std::string now = read_host_file(out + name);
                                                   if (killed_at == 0) EXPECT_TRUE(now == clean);
                                                   else EXPECT_TRUE(now == old_bytes || now == clean);
                                               });
        EXPECT_TRUE(k.completed);
        EXPECT_GT(k.kills, 3);
    }
}

}  // namespace
}  // namespace talyx::test
