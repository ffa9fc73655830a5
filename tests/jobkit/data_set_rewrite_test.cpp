// The rewrite of a data set from a stream of records: killed at every file operation, or failing at every
// write, flush, close, rename and sync, the data set holds its old records or its new ones, never a mix.
#include "jobkit/data_set_rewrite.h"

#include <filesystem>
#include <string>

#include "datastore/file_set.h"
#include "jobkit_fixture.h"
#include "support/kill_points.h"

namespace talyx::testing_jobkit {
namespace {

// Three records, the second of them copied once more at the end (its old copy marked as garbage).
const std::string old_data = "A,*\r\n\xBA\xDE\xD0$,*\r\nC,*\r\nBB,*\r\n";
const std::string old_pointers = std::string("\x00\x00\x00\x00\x12\x00\x00\x00\x0D\x00\x00\x00", 12);
const std::string new_data = "A,*\r\nBB,*\r\nC,*\r\n";
const std::string new_pointers = std::string("\x00\x00\x00\x00\x05\x00\x00\x00\x0B\x00\x00\x00", 12);

class DataSetRewriteTest : public JobKitTest {
protected:
    const LiveRecordFiles files{"C:\\SURVEY.RSD", "C:\\SURVEY.EPS", "C:\\TEMPFILE.$$$", "C:\\TEMPFILE.$$P"};

    void lay_out() {
        clear_faults();
        for (const auto& e : std::filesystem::directory_iterator(root)) std::filesystem::remove_all(e.path());
        put("SURVEY.EDF", "x");
        put("SURVEY.RSD", old_data);
        put("SURVEY.EPS", old_pointers);
    }
    int rewrite() {
        return rewrite_data_set(files, "C:\\SURVEY.EDF", [&] {
            return copy_live_records(files, RecordShape{1, ',', 1}, {});
        });
    }
    bool old_set() { return get("SURVEY.RSD") == old_data && get("SURVEY.EPS") == old_pointers; }
    bool new_set() { return get("SURVEY.RSD") == new_data && get("SURVEY.EPS") == new_pointers; }
    bool no_work_files() { return !host_exists("TEMPFILE.$$$") && !host_exists("TEMPFILE.$$P"); }
    // Nothing of a replacement is left beside the data set: no note, no kept or copied file.
    void expect_no_spares() {
        for (const auto& e : std::filesystem::directory_iterator(root)) {
            const std::string name = e.path().filename().string();
            EXPECT_EQ(name.find("$SET"), std::string::npos) << name;
            EXPECT_EQ(name.find("$CPY"), std::string::npos) << name;
            EXPECT_EQ(name.find(".$$N"), std::string::npos) << name;
        }
    }
};

TEST_F(DataSetRewriteTest, ACleanRunPutsTheNewFilesInPlace) {
    lay_out();
    EXPECT_EQ(rewrite(), rewrite::done);
    EXPECT_TRUE(new_set());
    EXPECT_TRUE(no_work_files());
    expect_no_spares();
}

// A failed stage deletes the new files and leaves the set; the stage's code is given back.
TEST_F(DataSetRewriteTest, AFailedStageLeavesTheSetAndNoWorkFiles) {
    for (const int code : {live_copy::bad_pointer, live_copy::write_failed, live_copy::stopped, io::device_io_error}) {
        SCOPED_TRACE(code);
        lay_out();
        EXPECT_EQ(rewrite_data_set(files, "C:\\SURVEY.EDF",
                                   [&] {
                                       put("TEMPFILE.$$$", "part");
                                       return code;
                                   }),
                  code);
        EXPECT_TRUE(old_set());
        EXPECT_TRUE(no_work_files());
    }
}

TEST_F(DataSetRewriteTest, EveryFailedWriteFlushCloseRenameOrSyncLeavesTheOldOrTheNewSet) {
    lay_out();
    ASSERT_EQ(rewrite(), rewrite::done);
    for (const FaultOp op : {FaultOp::write, FaultOp::flush, FaultOp::close, FaultOp::rename, FaultOp::sync}) {
        lay_out();
        ASSERT_EQ(rewrite(), rewrite::done);
        const int calls = fault_op_count(op);
        for (int n = 1; n <= calls; ++n) {
            SCOPED_TRACE(::testing::Message() << "op " << static_cast<int>(op) << " call " << n);
            lay_out();
            inject_fault(op, n, io::disk_write_error);
            const int rc = rewrite();
            clear_faults();
            ASSERT_TRUE(settle_file_set_note(file_set_note_path("C:\\SURVEY.EDF")));
            if (rc == rewrite::done) {
                EXPECT_TRUE(new_set());
                EXPECT_TRUE(no_work_files());
            } else if (rc == rewrite::commit_failed) {  // the new files stay whole for the user
                EXPECT_TRUE(old_set());
                EXPECT_EQ(get("TEMPFILE.$$$"), new_data);
                EXPECT_EQ(get("TEMPFILE.$$P"), new_pointers);
            } else {
                EXPECT_EQ(rc, live_copy::write_failed);
                EXPECT_TRUE(old_set());
                EXPECT_TRUE(no_work_files());
            }
            expect_no_spares();
        }
    }
}

TEST_F(DataSetRewriteTest, AKillAtEveryFileOperationLeavesTheOldOrTheNewSet) {
    const auto run = test::run_kill_points([&] { lay_out(); }, [&] { ignore_status(rewrite()); },
                                           [&](int killed_at) {
                                               EXPECT_TRUE(settle_file_set_note(file_set_note_path("C:\\SURVEY.EDF")));
                                               EXPECT_TRUE(old_set() || new_set());
                                               if (killed_at == 0) {
                                                   EXPECT_TRUE(new_set());
                                               }
                                           });
    EXPECT_TRUE(run.completed);
    EXPECT_GT(run.kills, 5);
}

}  // namespace
}  // namespace talyx::testing_jobkit
