// Whole-file replacements killed at every file operation: the settings file and a copy's destination hold
// their old or their new bytes, and what a kill leaves beside them is only the spare copy.
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "program/environment.h"
#include "program/file_utils.h"
#include "program/program_state.h"
#include "support/drive_fixture.h"
#include "support/kill_points.h"
#include "support/shell_session.h"

namespace talyx {
namespace {

// Runs a settings save and a file copy again and again, killed at one file operation after
// another, and inspects the host files after each run. Each test hands run_kill_points three
// functions: one that rebuilds the starting files, one that does the replacement, and one that
// checks the result. The last is told where the kill fell, with 0 for a run that finished, and
// only then must the new bytes be in place and no spare copy be left.
struct ReplaceKillPoints : ::testing::Test {
    test::DriveFixture drives;
    void SetUp() override { test::start_shell_session(); }
    void TearDown() override { program().current_target.clear(); }

    // The names in dir other than the expected ones must all be spare copies ($CPYnnnn.$$$).
    static void expect_only_spares_beside(const std::filesystem::path& dir, const std::vector<std::string>& expected,
                                          bool completed) {
        for (const std::string& name : test::host_names(dir)) {
            bool known = false;
            for (const std::string& e : expected) known = known || name == e;
            if (known) continue;
            EXPECT_FALSE(completed) << name << " left after a completed run";
            // Twelve characters are $CPY, four more and .$$$, as in $CPY0001.$$$; the four in the
            // middle are not checked to be digits.
            EXPECT_TRUE(name.size() == 12 && name.rfind("$CPY", 0) == 0 && name.substr(8) == ".$$$") << name;
        }
    }
};

TEST_F(ReplaceKillPoints, TheSettingsFileIsTheOldOrTheNewOne) {
    const auto prog = drives.a / "PROG";
    const std::string old_file = "A:\\\r\n\r\n5\r\nA:\\PROG\\TEMPFILE.$$$\r\n1\r\n,\r\n";
    // The six lines are, in order, the data directory, current target, cushion length, work file,
    // entry background and separator assigned below.
    const std::string new_file = "A:\\DATA\\\r\nA:\\DATA\\S.EDF\r\n7\r\nA:\\W.$$$\r\n0\r\n;\r\n";
    const auto run = test::run_kill_points(
        [&] {
            // Removes the spare copy an earlier kill may have left, which would otherwise be
            // counted against this run.
            std::filesystem::remove_all(prog);
            test::write_host_file(prog / "TALYX.DEF", old_file);
        },
        [] {
            read_environment();
            program().env.data_dir = "A:\\DATA\\";
            program().current_target = "A:\\DATA\\S.EDF";
            program().env.cushion_length = 7;
            program().env.work_file = "A:\\W.$$$";
            program().env.entry_background = 0;
            program().env.separator = ';';
            write_environment();
        },
        [&](int killed_at) {
            const std::string now = test::read_host_file(prog / "TALYX.DEF");
            // A shortened or mixed file equals neither string, so this one comparison covers every
            // partial write.
            EXPECT_TRUE(now == old_file || now == new_file) << now;
            if (killed_at == 0) {
                EXPECT_EQ(now, new_file);
            }
            expect_only_spares_beside(prog, {"TALYX.DEF"}, killed_at == 0);
        });
    EXPECT_TRUE(run.completed);
    EXPECT_GE(run.kills, 8);  // create, six lines, close, sync, rename, ...
}

TEST_F(ReplaceKillPoints, ACopyOverADestinationLeavesItsOldOrItsNewBytes) {
    std::string source(20000, 'N');
    // Every 97th byte gets a letter that depends on its position (byte 97 gets 't', as 97 % 26 is
    // 19), so a lost or shifted block shows up among the equal bytes.
    for (std::size_t i = 0; i < source.size(); i += 97) source[i] = static_cast<char>('a' + i % 26);
    const std::string old_bytes(5000, 'O');
    const auto run = test::run_kill_points(
        [&] {
            for (const std::string& name : test::host_names(drives.a)) std::filesystem::remove_all(drives.a / name);
            test::write_host_file(drives.a / "SRC.DAT", source);
            test::write_host_file(drives.a / "DST.DAT", old_bytes);
        },
        [] {
            // Turns a refused copy into an exception, so that a false result does not go
            // unnoticed.
            if (!copy_file("A:\\SRC.DAT", "A:\\DST.DAT")) throw std::runtime_error("not copied");
        },
        [&](int killed_at) {
            const std::string now = test::read_host_file(drives.a / "DST.DAT");
            EXPECT_TRUE(now == old_bytes || now == source) << now.size() << " bytes";
            if (killed_at == 0) {
                EXPECT_EQ(now, source);
            }
            EXPECT_EQ(test::read_host_file(drives.a / "SRC.DAT"), source);
            expect_only_spares_beside(drives.a, {"DST.DAT", "SRC.DAT"}, killed_at == 0);
        });
    EXPECT_TRUE(run.completed);
    EXPECT_GE(run.kills, 5);
}

}  // namespace
}  // namespace talyx
