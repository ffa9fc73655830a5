// The design change's conversion in-process: the checks that need a drive's free space or a definition
// changed on the disk, a failure and a second try, and the build and commit under every failed write,
// flush, close, rename or sync and at every kill point.
#include "design/design_change.h"

#include <filesystem>

#include "datastore/definition.h"
#include "design/data_conversion.h"
#include "design_change_survey.h"
#include "design_fixture.h"
#include "jobkit/data_set_rewrite.h"
#include "program/file_set_note.h"
#include "support/kill_points.h"

namespace talyx::testing_design {
namespace {

class DesignChangeTest : public DesignTest {
protected:
    // The survey on C:, the work file on D: (a folder of its own), the definition loaded as the job does.
    void lay_out(const std::string& work_file = "D:\\TEMPFILE.$$$") {
        clear_faults();
        for (const auto& e : std::filesystem::directory_iterator(root)) std::filesystem::remove_all(e.path());
        mkdir("WORK");
        set_drive_map({{'C', root, false}, {'D', root + "/WORK", false}});
        set_free_space_override('D', 10'000'000);
        for (const auto& [name, bytes] : survey_files(work_file)) put(name, bytes);
        put("DATA/SURVEY.BKF", "older bkf");
        put("DATA/SURVEY.BKQ", "older bkq");
        put("DATA/SURVEY.BKS", "older bks");
        program().env.work_file = work_file;
        program().current_target = "C:\\DATA\\SURVEY.EDF";
        load_definition();
        change = {5, ',', 1, 2};
    }
    void TearDown() override {
        set_free_space_override('D', -1);
        DesignTest::TearDown();
    }
    // The conversion on the keys (y, n and ESC at its questions).
    ConversionEnd convert(const std::string& keys) {
        test::push_keys(keys);
        ConversionEnd end = ConversionEnd::failure;
        EXPECT_TRUE(test::run_until_keys_run_out([&] { end = convert_design(change); })) << keys;
        return end;
    }
    bool target_unchanged() {
        const auto old = survey_files();
        return get("DATA/SURVEY.EDF") == old[0].second && get("DATA/SURVEY.RSD") == old[1].second &&
               get("DATA/SURVEY.EPS") == old[2].second && get("DATA/SURVEY.BKF") == "older bkf";
    }
    bool no_work_files() {
        return !host_exists("WORK/TEMPFILE.$$$") && !host_exists("WORK/TEMPFILE.$$2") &&
               !host_exists("WORK/TEMPFILE.$$3");
    }
    static std::string message_row(const std::string& page) { return test::snap_rows(page).at(22); }
    DesignChange change;
};

TEST_F(DesignChangeTest, TooLittleRoomOnTheWorkDriveOrTheTargetsDriveGivesMessage4) {
    struct Case {
        const char* what;
        char drive;
        std::int64_t free;  // the drive's free space
        ConversionEnd end;
    };
    // The work drive must hold the old files and 3 units; the target's the new files and 3 units.
    const std::int64_t old_bytes = static_cast<std::int64_t>(
        survey_files()[0].second.size() + survey_files()[1].second.size() + survey_files()[2].second.size());
    for (const Case& c : {Case{"work drive", 'D', old_bytes, ConversionEnd::leave},
                          Case{"target's drive", 'C', old_bytes, ConversionEnd::failure}}) {
        SCOPED_TRACE(c.what);
        lay_out();
        set_free_space_override(c.drive, c.free);
        const int before = test::snapshot_count();
        EXPECT_EQ(convert("<SNAPWAIT>y"), c.end);
        ASSERT_EQ(test::snapshot_count(), before + 1);
        EXPECT_EQ(message_row(test::snapshot(before + 1)),
                  std::string("         ドライブ ") + c.drive + " の空き容量が少なすぎます。");
        EXPECT_TRUE(target_unchanged());
        EXPECT_TRUE(no_work_files());
        set_free_space_override('C', 10'000'000);
    }
}

// After a failure the design in memory is the new one, and the next try converts with it.
TEST_F(DesignChangeTest, AFailureKeepsTheNewDesignForTheNextTry) {
    lay_out();
    program().env.separator = '\t';
    EXPECT_EQ(convert("y<ESC>"), ConversionEnd::failure);  // ESC at the keep question
    EXPECT_TRUE(target_unchanged());
    EXPECT_EQ(program().env.separator, '\t');
    EXPECT_EQ(store().definition.item_count, 5);
    EXPECT_EQ(program().current_target, "C:\\DATA\\SURVEY.EDF");
    EXPECT_EQ(convert("yn"), ConversionEnd::leave);
    EXPECT_EQ(get("DATA/SURVEY.RSD"),
              "a1\ta2\ta3\ta4\ta5\t***\r\nbb1\tb2\tb3\tb4\tb5\t***\r\nc1\tc 3\tc3\tc4\tc5\t***\r\n");
    EXPECT_TRUE(no_work_files());
}

TEST_F(DesignChangeTest, ADefinitionChangedOnTheDiskSinceTheStartIsNotConverted) {
    lay_out();
    put("DATA/SURVEY.EDF", survey_definition({"Q1", "Q2", "Q3", "Q4"}));  // another program's design change
    EXPECT_EQ(convert("y"), ConversionEnd::failure);
    EXPECT_EQ(test::row_text(23), "         作業に失敗しました。C:\\DATA\\SURVEY.EDF は扱えません。");  // left open
    EXPECT_EQ(get("DATA/SURVEY.RSD"), survey_files()[1].second);
    EXPECT_TRUE(no_work_files());
}

// The build and commit without a screen, keeping the old files, on the work file beside the target.
class ConversionFaultTest : public DesignChangeTest {
protected:
    int run() {
        ConversionRun r;
        r.plan = {5, ',', 4, '\t', 3, {}};
        for (int i = 1; i <= 4; ++i) r.plan.map[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(i + 1);
        r.target = program().current_target;
        r.work = conversion_work_files();
        r.before_commit = [](bool& keep) { return keep = true; };
        return run_conversion(r);
    }
    void prepare() {
        lay_out("C:\\PROG\\TEMPFILE.$$$");
        store().definition.item_count = 4;
        program().env.separator = '\t';
    }
    std::vector<std::string> files() {
        std::vector<std::string> out;
        for (const char* f : {"SURVEY.EDF", "SURVEY.RSD", "SURVEY.EPS", "SURVEY.BKF", "SURVEY.BKQ", "SURVEY.BKS"})
            out.push_back(host_exists(std::string("DATA/") + f) ? get(std::string("DATA/") + f) : "<none>");
        return out;
    }
    // The next start: the set's note settled, as the target check and every load do.
    void settle() { EXPECT_TRUE(settle_file_set_note(file_set_note_path("C:\\DATA\\SURVEY.EDF"))); }
    std::vector<std::string> old_files, new_files;

    void SetUp() override {
        DesignChangeTest::SetUp();
        prepare();
        old_files = files();
        ASSERT_EQ(run(), rewrite::done);
        new_files = files();
        ASSERT_EQ(new_files[1], "a2\ta3\ta4\ta5\t***\r\nb2\tb3\tb4\tb5\t***\r\nc 3\tc3\tc4\tc5\t***\r\n");
        ASSERT_EQ(new_files[3], old_files[0]);  // the old definition kept as .BKF
    }
};

TEST_F(ConversionFaultTest, EveryFailedWriteFlushCloseRenameOrSyncLeavesTheOldOrTheNewSet) {
    for (const FaultOp op : {FaultOp::write, FaultOp::flush, FaultOp::close, FaultOp::rename, FaultOp::sync}) {
        prepare();
        ASSERT_EQ(run(), rewrite::done);
        const int calls = fault_op_count(op);
        for (int n = 0; n <= calls; ++n) {  // n = 0: every call fails from the first on
            SCOPED_TRACE(::testing::Message() << "op " << static_cast<int>(op) << " call " << n);
            prepare();
            if (n == 0) inject_persistent_fault(op, 1, io::disk_write_error);
            else inject_fault(op, n, io::disk_write_error);
            const int rc = run();
            clear_faults();
            settle();
            const std::vector<std::string> now = files();
            EXPECT_TRUE(now == old_files || now == new_files);
            if (rc == rewrite::done || rc == rewrite::rolls_forward) {
                EXPECT_EQ(now, new_files);
            }
            if (rc != rewrite::commit_failed) {  // only a failed commit keeps the work files
                EXPECT_FALSE(host_exists("PROG/TEMPFILE.$$3"));
            }
        }
    }
}

TEST_F(ConversionFaultTest, AKillAtEveryFileOperationLeavesTheOldOrTheNewSet) {
    const auto run_points = test::run_kill_points([&] { prepare(); }, [&] { ignore_status(run()); },
                                                  [&](int killed_at) {
                                                      settle();
                                                      const std::vector<std::string> now = files();
                                                      EXPECT_TRUE(now == old_files || now == new_files);
                                                      if (killed_at == 0) {
                                                          EXPECT_EQ(now, new_files);
                                                      }
                                                  });
    EXPECT_TRUE(run_points.completed);
    EXPECT_GT(run_points.kills, 20);
}

}  // namespace
}  // namespace talyx::testing_design
