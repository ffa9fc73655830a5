// A set of files replaced together that keeps its old files under given names: whatever fails or kills
// the replacement, after the next settle every destination holds its new content and every keep name the
// old one, or everything is as it was (the older keep files included).
#include "datastore/file_set.h"

#include <filesystem>
#include <string>
#include <vector>

#include "datastore_fixture.h"
#include "support/kill_points.h"

namespace talyx::testing_datastore {
namespace {

const std::string note = "C:\\SURVEY.$$N";

class FileSetKeepTest : public DataStoreTest {
protected:
    // Two destinations kept under their backup names (one of which exists from before), one not kept.
    const std::vector<FileSetCopy> set = {{"C:\\W.$$$", "C:\\SURVEY.EDF", "C:\\SURVEY.BKF"},
                                          {"C:\\W.$$3", "C:\\SURVEY.RSD", "C:\\SURVEY.BKQ"},
                                          {"C:\\W.$$2", "C:\\SURVEY.EPS", ""}};
    const std::vector<std::string> destinations = {"SURVEY.EDF", "SURVEY.RSD", "SURVEY.EPS"};
    const std::vector<std::string> olds = {"old edf", "old rsd", "old eps"};
    const std::vector<std::string> news = {"new edf", "new rsd", "new eps"};

    void lay_out() {
        clear_faults();
        for (const auto& e : std::filesystem::directory_iterator(root)) std::filesystem::remove_all(e.path());
        for (std::size_t i = 0; i < 3; ++i) put(destinations[i], olds[i]);
        put("W.$$$", news[0]);
        put("W.$$3", news[1]);
        put("W.$$2", news[2]);
        put("SURVEY.BKF", "older bkf");
    }
    bool old_state() {
        for (std::size_t i = 0; i < 3; ++i)
            if (get(destinations[i]) != olds[i]) return false;
        return get("SURVEY.BKF") == "older bkf" && !host_exists("SURVEY.BKQ");
    }
    bool new_state() {
        for (std::size_t i = 0; i < 3; ++i)
            if (get(destinations[i]) != news[i]) return false;
        return get("SURVEY.BKF") == olds[0] && get("SURVEY.BKQ") == olds[1];
    }
    // Nothing but the set, its keep files and the untouched sources.
    void expect_no_spares() {
        for (const auto& e : std::filesystem::directory_iterator(root)) {
            const std::string name = e.path().filename().string();
            EXPECT_TRUE(name.find("$SET") == std::string::npos && name.find("$CPY") == std::string::npos &&
                        name != "SURVEY.$$N")
                << name;
        }
        EXPECT_EQ(get("W.$$$"), news[0]);
        EXPECT_EQ(get("W.$$3"), news[1]);
    }
};

TEST_F(FileSetKeepTest, TheOldFilesTakeTheirKeepNamesOnceEveryNewFileIsInPlace) {
    lay_out();
    const FileSetResult r = replace_file_set(set, note);
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(new_state());
    expect_no_spares();
}

TEST_F(FileSetKeepTest, EveryFailedWriteFlushCloseRenameOrSyncEndsInTheOldOrTheNewStateAfterTheSettle) {
    for (const FaultOp op : {FaultOp::write, FaultOp::flush, FaultOp::close, FaultOp::rename, FaultOp::sync}) {
        lay_out();
        ASSERT_TRUE(replace_file_set(set, note).ok);
        const int calls = fault_op_count(op);
        for (int n = 0; n <= calls; ++n) {  // n = 0: the call fails persistently from the first
            SCOPED_TRACE(::testing::Message() << "op " << static_cast<int>(op) << " call " << n);
            lay_out();
            if (n == 0) inject_persistent_fault(op, 1, io::disk_write_error);
            else inject_fault(op, n, io::disk_write_error);
            const FileSetResult r = replace_file_set(set, note);
            clear_faults();
            if (r.ok) {
                EXPECT_TRUE(new_state());
            } else if (!r.rolls_forward) {
                EXPECT_TRUE(old_state());
            } else {
                EXPECT_FALSE(r.waiting.empty());
            }
            ASSERT_TRUE(settle_file_set_note(note));
            EXPECT_TRUE(r.rolls_forward ? new_state() : old_state() || new_state());
            expect_no_spares();
        }
    }
}

TEST_F(FileSetKeepTest, AKillAtEveryFileOperationEndsInTheOldOrTheNewStateAfterTheSettle) {
    const auto run = test::run_kill_points([&] { lay_out(); }, [&] { ignore_status(replace_file_set(set, note).ok); },
                                           [&](int killed_at) {
                                               EXPECT_TRUE(settle_file_set_note(note));
                                               EXPECT_TRUE(old_state() || new_state());
                                               if (killed_at == 0) {
                                                   EXPECT_TRUE(new_state());
                                                   expect_no_spares();
                                               }
                                               EXPECT_FALSE(host_exists("SURVEY.$$N"));
                                           });
    EXPECT_TRUE(run.completed);
    EXPECT_GT(run.kills, 10);
}

// The note names the keep files, so that the settle after a kill keeps them too; a set without keep
// names writes the note of three lines per file as before.
TEST_F(FileSetKeepTest, TheNoteListsTheKeepNamesOnlyWhenTheSetKeepsAFile) {
    const std::vector<FileSetMove> moves = {{"C:\\$SET0000.$$$", "C:\\SURVEY.EDF", "C:\\$SET0001.$$$", ""}};
    ASSERT_TRUE(write_file_set_note(note, moves));
    EXPECT_EQ(get("SURVEY.$$N"), "TALYX FILE SET\r\nC:\\$SET0000.$$$\r\nC:\\SURVEY.EDF\r\nC:\\$SET0001.$$$\r\nEND\r\n");
    std::vector<FileSetMove> keeping = moves;
    keeping[0].keep_as = "C:\\SURVEY.BKF";
    ASSERT_TRUE(write_file_set_note(note, keeping));
    EXPECT_EQ(get("SURVEY.$$N"),
              "TALYX FILE SET KEEP\r\nC:\\$SET0000.$$$\r\nC:\\SURVEY.EDF\r\nC:\\$SET0001.$$$\r\n"
              "C:\\SURVEY.BKF\r\nEND\r\n");
}

// A source the caller hands over (take) is moved beside its destination on the same drive (it is gone
// afterwards), and copied from another drive as every source is.
TEST_F(FileSetKeepTest, ATakenSourceIsMovedOnItsDestinationsDriveAndCopiedFromAnother) {
    lay_out();
    const std::filesystem::path other = root + "_other";
    std::filesystem::create_directories(other);
    set_drive_map({{'C', root, false}, {'D', other.string(), false}});
    test::write_host_file(other / "W.$$2", news[2]);
    std::vector<FileSetCopy> taken = set;
    for (FileSetCopy& c : taken) c.take = true;
    taken[2].source = "D:\\W.$$2";
    const FileSetResult r = replace_file_set(taken, note);
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(new_state());
    EXPECT_FALSE(host_exists("W.$$$"));
    EXPECT_FALSE(host_exists("W.$$3"));
    EXPECT_EQ(test::read_host_file(other / "W.$$2"), news[2]);
    std::filesystem::remove_all(other);
}

}  // namespace
}  // namespace talyx::testing_datastore
