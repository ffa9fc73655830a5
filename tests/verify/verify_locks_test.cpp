// Two programs: the blind form holds B's lock exclusive, so the entry screen of another program is refused
// on B while it runs, and B stays as the form leaves it; a B another program writes refuses the form.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "host/host_headless.h"
#include "program/program_state.h"
#include "support/other_program.h"
#include "support/session.h"
#include "support/snapshots.h"
#include "verify/verify_form.h"
#include "verify_survey.h"

namespace talyx {
namespace {

TEST(VerifyLocks, EntryOnBWhileTheFormRunsIsRefusedAndBStaysAsTheFormLeavesIt) {
    test::VerifySurvey s;
    s.second({{"1", "5", sj("甲")}});
    s.journal(test::verify_journal({}));
    s.dir.write("PROG2/TALYX.DEF", "C:\\\r\nC:\\SURVEY2.EDF\r\n5\r\nC:\\PROG2\\TEMPFILE.$$$\r\n1\r\n,\r\n");
    // The form in a forked child, paused where its keys run out.
    test::PausingProgram form([&] {
        test::start_screen_session();
        test::pause_when_keys_run_out();
        set_drive_map({{'C', s.dir.path.string(), false}});
        program().current_target = "C:\\SURVEY.EDF";
        VerifyJob job;
        job.first_set = program().current_target;
        job.journal_path = journal_path_of(job.first_set);
        if (!load_journal(job)) ::_exit(5);
        test::push_keys("B<RET>1<RET>4<RET>");  // on ID 2, Q3 waits
        run_verify_form(job);
    });
    ASSERT_TRUE(form.paused());
    const std::string while_keying = s.read("SURVEY2.RSD");
    test::RunOptions o = test::on_drive_c(s.dir.path);
    o.env.push_back({"TALYX_PROGRAM_DIR", (s.dir.path / "PROG2").string()});
    o.keys = "1<SNAP><RET>Qy";
    const test::RunResult entry = test::run_talyx(o);
    ASSERT_EQ(entry.snaps.size(), 1u) << entry.err;
    EXPECT_TRUE(test::shows(entry.snaps[0], "作業に失敗しました。C:\\SURVEY2.EDF は使用中です。")) << entry.snaps[0];
    EXPECT_EQ(s.read("SURVEY2.RSD"), while_keying);
    // The form keys on (Q3 as A has it) and ends: its record is B's second.
    ASSERT_TRUE(form.more_keys("乙<RET><ESC>"));
    const int status = form.wait_end();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(s.read("SURVEY2.RSD"), test::verify_records({{"1", "5", sj("甲")}, {"1", "4", sj("乙")}}).rsd);
}

TEST(VerifyLocks, AFormOnABAnotherProgramHoldsIsRefusedNamingIt) {
    test::VerifySurvey s;
    s.second({{"1", "5", sj("甲")}});
    s.journal(test::verify_journal({}));
    // holds B's lock file as another program's entry screen would
    test::OtherProgram other((s.dir.path / "SURVEY2.$$L").string(), true);
    ASSERT_TRUE(other.taken);
    const std::string before = s.read("SURVEY2.RSD") + s.read("SURVEY.VFY");
    // The status row's count meets the lock first, then the form.
    const test::RunResult r = s.run("<SNAP><RET>1B<RET><SNAP><RET><ESC>");
    other.end();
    ASSERT_EQ(r.snaps.size(), 2u) << r.err;
    for (const std::string& snap : r.snaps)
        EXPECT_TRUE(test::shows(snap, "作業に失敗しました。C:\\SURVEY2.EDF は使用中です。")) << snap;
    EXPECT_EQ(s.read("SURVEY2.RSD") + s.read("SURVEY.VFY"), before);
}

}  // namespace
}  // namespace talyx
