// Two programs on one data set: every job of the real program against another program that holds the
// set's lock, exclusive (a writer) or shared (a reader).
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dos/dos_files.h"
#include "entry/data_entry.h"
#include "host/host_headless.h"
#include "maintenance/maintenance_survey.h"
#include "program/program_state.h"
#include "support/other_program.h"
#include "support/session.h"
#include "support/snapshots.h"

namespace talyx {
namespace {

using test::OtherProgram;

TEST(DataSetLock, WritersAreRefusedByAnyHolderAndReadersOnlyByAWriter) {
    struct Case {
        const char* job;
        std::string keys;  // the job started; <SNAP> at its first wait for a key
        bool writer;
        std::string set = "SURVEY";
    };
    const std::vector<Case> cases = {
        {"entry", "1<SNAP>", true},
        {"backup", "31<SNAP>", true},
        {"restore", "32<SNAP>", true},
        {"clean-up", "33<SNAP>", true},
        {"CSV export", "34<SNAP>", true},
        {"CSV import", "35<SNAP>", true},
        {"text export", "36<SNAP>", false},
        {"simple tabulation", "S<SNAP>", false},
        {"cross tabulation", "C<SNAP>", false},
        {"printing", "2<SNAP>", false},
        {"design change", "5My<SNAP>", true},
        {"new design's save", "41T<RET>2other<RET>3A<RET>B<RET><S-RET>M<RET><SNAP>", true, "OTHER"},
    };
    for (const Case& c : cases) {
        for (const bool exclusive : {true, false}) {
            for (const bool locks_to_be_had : {true, false}) {
                SCOPED_TRACE(std::string(c.job) + (exclusive ? ", held exclusive" : ", held shared") +
                             (locks_to_be_had ? "" : ", no locks here"));
                test::Survey s;
                const auto before = s.files();
                OtherProgram other((s.dir.path / (c.set + ".$$L")).string(), exclusive);
                std::vector<std::pair<std::string, std::string>> env;
                if (!locks_to_be_had) env.emplace_back("TALYX_FAULT", "lock:1+:ENOLCK");
                const test::RunResult r = s.run(c.keys, env);
                ASSERT_EQ(r.snaps.size(), 1u) << r.err;
                const std::string in_use = "作業に失敗しました。C:\\" + c.set + ".EDF は使用中です。";
                const bool refused = locks_to_be_had && (exclusive || c.writer);
                EXPECT_EQ(test::shows(r.snaps[0], in_use), refused) << r.snaps[0];
                EXPECT_EQ(s.files(), before);
                EXPECT_EQ(s.dir.exists("OTHER.EDF"), !refused && c.set == "OTHER");  // refused: nothing saved
            }
        }
    }
}

TEST(DataSetLock, TheOptionJobsAreRefusedWhileAnotherProgramHoldsTheBaseOfTheirFile) {
    const struct {
        const char* job;
        std::string keys;  // <SNAP> at the job's first wait for a key after its lock
    } cases[] = {
        {"pointer rebuild", "O1<RIGHT><RET>y<SNAP>"},
        {"end marks", "O2<RIGHT><RET>y<SNAP>"},
        {"blanks", "O3<RIGHT><RET>y<SNAP>"},
        {"CSV conversion into the set's data file", "O4C:\\IN.CSV<RET>C:\\SURVEY<RET>y<SNAP>"},
    };
    for (const auto& c : cases) {
        for (const bool exclusive : {true, false}) {
            SCOPED_TRACE(std::string(c.job) + (exclusive ? ", held exclusive" : ", held shared"));
            test::Survey s;
            s.write("IN.CSV", "new\r\n");
            const auto before = s.files();
            OtherProgram other((s.dir.path / "SURVEY.$$L").string(), exclusive);
            const test::RunResult r = s.run(c.keys);
            ASSERT_EQ(r.snaps.size(), 1u) << r.err;
            EXPECT_TRUE(test::shows(r.snaps[0], "作業に失敗しました。C:\\SURVEY.RSD は使用中です。")) << r.snaps[0];
            EXPECT_EQ(s.files(), before);
            EXPECT_FALSE(s.dir.exists("PROG/TEMPFILE.$$$"));
        }
    }
}

TEST(DataSetLock, ACleanUpWhileAnotherProgramKeysInRecordsIsRefusedAndLosesNothing) {
    test::Survey s;
    // Program A, keying records in a forked child, paused where its keys run out; no more keys end it.
    test::PausingProgram a([&] {
        test::start_screen_session();
        test::pause_when_keys_run_out();
        set_drive_map({{'C', s.dir.path.string(), false}});
        program().current_target = "C:\\SURVEY.EDF";
        program().env.work_file = "C:\\PROG\\TEMPFILE.$$$";
        test::push_keys("a4<F2>");  // ID 4 saved; the entry screen waits on ID 5
        run_data_entry();
    });
    ASSERT_TRUE(a.paused());
    const auto while_keying = s.files();
    // Program B's clean-up, while A's entry screen is open: refused, nothing changed.
    const test::RunResult b = s.run("33<SNAP>");
    ASSERT_EQ(b.snaps.size(), 1u) << b.err;
    EXPECT_TRUE(test::shows(b.snaps[0], "作業に失敗しました。C:\\SURVEY.EDF は使用中です。")) << b.snaps[0];
    EXPECT_EQ(s.files(), while_keying);
    // A keys on and ends: both its records are there.
    ASSERT_TRUE(a.more_keys("a5<F2><F10>"));
    const int status = a.wait_end();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::string records = s.read("SURVEY.RSD");
    EXPECT_NE(records.find("a4,,,*****\r\n"), std::string::npos) << records;
    EXPECT_NE(records.find("a5,,,*****\r\n"), std::string::npos) << records;
    EXPECT_EQ(s.read("SURVEY.EPS").size(), 20u);
    // Once A has ended the clean-up runs.
    const test::RunResult later = s.run("33y<ESC><ESC>y");
    EXPECT_EQ(later.status, 0) << later.err;
    EXPECT_EQ(s.read("SURVEY.RSD").find(test::old_record_2), std::string::npos);
}

}  // namespace
}  // namespace talyx
