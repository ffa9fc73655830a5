#include "design/design_save.h"

#include "design_fixture.h"
#include "program/environment.h"
#include "support/kill_points.h"

namespace talyx::testing_design {
namespace {

const std::string old_env = "C:\\\r\nC:\\OLD.EDF\r\n5\r\nC:\\PROG\\TEMPFILE.$$$\r\n1\r\n,\r\n";
const std::string new_env = "C:\\\r\nC:\\NEW.EDF\r\n5\r\nC:\\PROG\\TEMPFILE.$$$\r\n1\r\n,\r\n";
const std::string old_edf = "Old\r\n0\r\n0\r\n25\r\n5\r\n,\r\n\r\n\r\n";

class DesignSaveTest : public DesignTest {
protected:
    // A fresh session with the design to save, the old target and environment file, no new data set.
    void start_over() {
        put("PROG/TALYX.DEF", old_env);
        for (const char* f : {"NEW.EDF", "NEW.RSD", "NEW.EPS"}) std::filesystem::remove(root + "/" + f);
        start_over_keeping_files();  // C:\ as data directory, C:\OLD.EDF as target
    }
    // The same, with the files a run left in place.
    void start_over_keeping_files() {
        test::start_screen_session();
        program().program_dir = "C:\\PROG\\";
        read_environment();
        program().target_title = "New";
        use_design({"A", "B"});
    }
    void SetUp() override {
        DesignTest::SetUp();
        put("OLD.EDF", old_edf);
        put("PROG/TALYX.DEF", old_env);
        start_over();
    }
    // RETURN on the offered path; ESC then leaves the field offered again (or answers a message).
    static bool save() {
        test::push_keys("<RET><ESC>");
        return save_new_design("NEW");
    }
};

TEST_F(DesignSaveTest, AFailureAtAnyWriteFlushCloseOrRenameLeavesTheOldStateOrTheWholeNewDataSet) {
    clear_faults();
    ASSERT_TRUE(save());
    const std::string edf = get("NEW.EDF");
    EXPECT_EQ(edf, "New\r\n2\r\nA\r\nB\r\n" + default_attribute() + "\r\n" + default_attribute() +
                       "\r\n2\r\n25\r\n5\r\n,\r\n\r\n\r\n");
    EXPECT_EQ(get("PROG/TALYX.DEF"), new_env);
    const std::vector<std::pair<FaultOp, const char*>> ops = {
        {FaultOp::write, "write"}, {FaultOp::flush, "flush"}, {FaultOp::close, "close"}, {FaultOp::rename, "rename"}};
    std::vector<std::pair<FaultOp, int>> counts;
    for (const auto& [op, name] : ops) counts.push_back({op, fault_op_count(op)});
    int runs = 0;
    for (std::size_t k = 0; k < ops.size(); ++k) {
        for (int n = 1; n <= counts[k].second; ++n) {
            SCOPED_TRACE(std::string(ops[k].second) + " " + std::to_string(n));
            start_over();
            clear_faults();
            inject_fault(ops[k].first, n, io::disk_write_error);
            const bool saved = save();
            ++runs;
            const bool any = host_exists("NEW.EDF") || host_exists("NEW.RSD") || host_exists("NEW.EPS");
            if (saved) {
                EXPECT_EQ(get("NEW.EDF"), edf);
                EXPECT_TRUE(host_exists("NEW.RSD") && host_exists("NEW.EPS"));
                EXPECT_EQ(get("NEW.RSD"), "");
                EXPECT_EQ(get("NEW.EPS"), "");
                EXPECT_EQ(program().current_target, "C:\\NEW.EDF");
                const std::string env = get("PROG/TALYX.DEF");
                EXPECT_TRUE(env == new_env || env == old_env) << env;  // message 7 keeps the old one
            } else {
                EXPECT_FALSE(any);
                EXPECT_EQ(program().current_target, "C:\\OLD.EDF");
                EXPECT_EQ(get("PROG/TALYX.DEF"), old_env);
            }
            EXPECT_EQ(get("OLD.EDF"), old_edf);
            EXPECT_EQ(test::host_names(root),
                      (saved ? std::vector<std::string>{"NEW.$$L", "NEW.EDF", "NEW.EPS", "NEW.RSD", "OLD.EDF", "PROG"}
                             : std::vector<std::string>{"NEW.$$L", "OLD.EDF", "PROG"}));
            EXPECT_EQ(test::host_names(root + "/PROG"), std::vector<std::string>{"TALYX.DEF"});
        }
    }
    EXPECT_GE(runs, 4);
}

TEST_F(DesignSaveTest, AKillAtAnyPointLeavesNoDefinitionWithoutItsTwoFilesAndTheNameStaysSavable) {
    const auto run = test::run_kill_points([&] { start_over(); },
                                           [] {
                                               if (!save()) throw std::runtime_error("not saved");
                                           },
                                           [&](int killed_at) {
                                               if (host_exists("NEW.EDF")) {
                                                   EXPECT_TRUE(host_exists("NEW.RSD") && host_exists("NEW.EPS"));
                                               }
                                               if (killed_at == 0) return;
                                               // What the kill left does not block the save of the name.
                                               const bool edf_left = host_exists("NEW.EDF");
                                               start_over_keeping_files();
                                               EXPECT_EQ(save(), !edf_left);
                                           });
    EXPECT_TRUE(run.completed);
    EXPECT_GE(run.kills, 4);
}

TEST_F(DesignSaveTest, EmptyDataAndPointerFilesOfTheNameAreReplaced) {
    put("NEW.RSD", "");
    put("NEW.EPS", "");
    ASSERT_TRUE(save());
    EXPECT_EQ(get("NEW.RSD"), "");
    EXPECT_EQ(program().current_target, "C:\\NEW.EDF");
}

TEST_F(DesignSaveTest, AFailedCreationOfTheEmptyFilesIsToldAndUndone) {
    put("NEW.RSD", "");  // an empty data file that was there stays
    mkdir("NEW.EPS");    // a directory in the way: the pointer file cannot be made
    test::push_keys("<RET><SNAP><ESC>");
    EXPECT_FALSE(save_new_design("NEW"));
    EXPECT_TRUE(test::shows(test::snapshot(1), "ファイル C:\\NEW.EPS の書き込みに失敗しました。"));
    EXPECT_FALSE(host_exists("NEW.EDF"));
    EXPECT_TRUE(host_exists("NEW.RSD"));
    EXPECT_EQ(program().current_target, "C:\\OLD.EDF");
    EXPECT_EQ(get("PROG/TALYX.DEF"), old_env);
}

TEST_F(DesignSaveTest, AFullDiskIsToldAndLeavesNothing) {
    set_free_space_override('C', 20);
    test::push_keys("<RET><SNAP><ESC>");
    EXPECT_FALSE(save_new_design("NEW"));
    EXPECT_TRUE(test::shows(test::snapshot(1), "ドライブ C の空き容量が少なすぎます。"));
    EXPECT_EQ(test::host_names(root), (std::vector<std::string>{"NEW.$$L", "OLD.EDF", "PROG"}));
    EXPECT_EQ(program().current_target, "C:\\OLD.EDF");
}

TEST_F(DesignSaveTest, AMissingDirectoryIsMadeWhenTheUserSaysSo) {
    // The path typed with another directory: asked, answered "y", made, saved there.
    test::push_keys("<BS><BS><BS><BS><BS><BS><BS>DATA\\SUB\\NEW.EDF<RET>y");
    ASSERT_TRUE(save_new_design("NEW"));
    EXPECT_TRUE(host_exists("DATA/SUB/NEW.EDF"));
    EXPECT_EQ(program().current_target, "C:\\DATA\\SUB\\NEW.EDF");
    // Answered "n": nothing made, the field again.
    start_over();
    test::push_keys("<BS><BS><BS><BS><BS><BS><BS>OTHER\\NEW.EDF<RET>n<ESC>");
    EXPECT_FALSE(save_new_design("NEW"));
    EXPECT_FALSE(host_exists("OTHER"));
}

TEST_F(DesignSaveTest, ADataDirectoryTooLongForTheFieldIsSavedIntoWhole) {
    // 44 bytes of directory and NEW.EDF pass the 50-byte field: the path is shown cut, RETURN takes it whole.
    const std::string dir = "C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEE\\";
    ASSERT_EQ(dir.size(), 44u);
    mkdir("AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/EEEE");
    program().env.data_dir = dir;
    test::push_keys("<RET>");
    ASSERT_TRUE(save_new_design("NEW"));
    EXPECT_EQ(program().current_target, dir + "NEW.EDF");
    EXPECT_TRUE(host_exists("AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/EEEE/NEW.EPS"));
}

TEST_F(DesignSaveTest, TheDriveAndDirectoryPickersChangeTheDirectoryOfThePath) {
    mkdir("DATA");
    // f1 picks the drive of the path (its root), f2 enters DATA (TAB) and takes it (SHIFT+RETURN).
    test::push_keys("<BS><BS><BS><BS><BS><BS><BS>DATA\\NEW.EDF<F1><RET><F2><TAB><S-RET><RET>");
    ASSERT_TRUE(save_new_design("NEW"));
    EXPECT_EQ(program().current_target, "C:\\DATA\\NEW.EDF");
    start_over();
    test::push_keys("<BS><BS><BS><BS><BS><BS><BS>DATA\\NEW.EDF<F1><RET><RET>");
    ASSERT_TRUE(save_new_design("NEW"));
    EXPECT_EQ(program().current_target, "C:\\NEW.EDF");
}

}  // namespace
}  // namespace talyx::testing_design
