// Two programs: the blind form holds B's lock exclusive, so the entry screen of another program is refused
// on B while it runs, and B stays as the form leaves it; a B another program writes refuses the form.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <gtest/gtest.h>

#include "host/host_headless.h"
#include "program/program_state.h"
#include "support/session.h"
#include "support/snapshots.h"
#include "verify/verify_form.h"
#include "verify_survey.h"

namespace talyx {
namespace {

// The form in a forked child: when its keys run out it tells the test (a byte on `paused`) and waits for
// more on `more`.
int paused_to_test = -1, more_from_test = -1;

void wait_for_more_keys() {
    const char mark = 'p';
    if (::write(paused_to_test, &mark, 1) != 1) ::_exit(3);
    std::string keys;
    char c = 0;
    while (::read(more_from_test, &c, 1) == 1 && c != '\n') keys += c;
    std::string error;
    if (keys.empty() || !headless_add_script(keys, error)) ::_exit(4);
}

TEST(VerifyLocks, EntryOnBWhileTheFormRunsIsRefusedAndBStaysAsTheFormLeavesIt) {
    test::VerifySurvey s;
    s.second({{"1", "5", sj("甲")}});
    s.journal(test::verify_journal({}));
    s.dir.write("PROG2/TALYX.DEF", "C:\\\r\nC:\\SURVEY2.EDF\r\n5\r\nC:\\PROG2\\TEMPFILE.$$$\r\n1\r\n,\r\n");
    int paused[2], more[2];
    ASSERT_EQ(::pipe(paused), 0);
    ASSERT_EQ(::pipe(more), 0);
    const pid_t form = ::fork();
    if (form == 0) {
        paused_to_test = paused[1];
        more_from_test = more[0];
        test::start_screen_session();
        headless_on_keys_ran_out(wait_for_more_keys);
        set_drive_map({{'C', s.dir.path.string(), false}});
        program().current_target = "C:\\SURVEY.EDF";
        VerifyJob job;
        job.first_set = program().current_target;
        job.journal_path = journal_path_of(job.first_set);
        if (!load_journal(job)) ::_exit(5);
        test::push_keys("B<RET>1<RET>4<RET>");  // on ID 2, Q3 waits
        run_verify_form(job);
        ::_exit(0);
    }
    char mark = 0;
    ASSERT_EQ(::read(paused[0], &mark, 1), 1);
    const std::string while_keying = s.read("SURVEY2.RSD");
    test::RunOptions o = test::on_drive_c(s.dir.path);
    o.env.push_back({"TALYX_PROGRAM_DIR", (s.dir.path / "PROG2").string()});
    o.keys = "1<SNAP><RET>Qy";
    const test::RunResult entry = test::run_talyx(o);
    ASSERT_EQ(entry.snaps.size(), 1u) << entry.err;
    EXPECT_TRUE(test::shows(entry.snaps[0], "作業に失敗しました。C:\\SURVEY2.EDF は使用中です。")) << entry.snaps[0];
    EXPECT_EQ(s.read("SURVEY2.RSD"), while_keying);
    // The form keys on (Q3 as A has it) and ends: its record is B's second.
    const std::string keys = "乙<RET><ESC>\n";
    ASSERT_EQ(::write(more[1], keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    int status = 0;
    ::waitpid(form, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(s.read("SURVEY2.RSD"), test::verify_records({{"1", "5", sj("甲")}, {"1", "4", sj("乙")}}).rsd);
    for (int* p : {paused, more}) {
        ::close(p[0]);
        ::close(p[1]);
    }
}

TEST(VerifyLocks, AFormOnABAnotherProgramHoldsIsRefusedNamingIt) {
    test::VerifySurvey s;
    s.second({{"1", "5", sj("甲")}});
    s.journal(test::verify_journal({}));
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t other = ::fork();
    if (other == 0) {  // holds B's lock file as another program's entry screen would
        const int fd = ::open((s.dir.path / "SURVEY2.$$L").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        struct flock l {};
        l.l_type = F_WRLCK;
        l.l_whence = SEEK_SET;
        const char taken = fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &l) == 0 ? 'y' : 'n';
        if (::write(ready[1], &taken, 1) != 1) ::_exit(3);
        ::pause();
        ::_exit(0);
    }
    char taken = 0;
    ASSERT_EQ(::read(ready[0], &taken, 1), 1);
    ASSERT_EQ(taken, 'y');
    const std::string before = s.read("SURVEY2.RSD") + s.read("SURVEY.VFY");
    // The status row's count meets the lock first, then the form.
    const test::RunResult r = s.run("<SNAP><RET>1B<RET><SNAP><RET><ESC>");
    ::kill(other, SIGKILL);
    ::waitpid(other, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    ASSERT_EQ(r.snaps.size(), 2u) << r.err;
    for (const std::string& snap : r.snaps)
        EXPECT_TRUE(test::shows(snap, "作業に失敗しました。C:\\SURVEY2.EDF は使用中です。")) << snap;
    EXPECT_EQ(s.read("SURVEY2.RSD") + s.read("SURVEY.VFY"), before);
}

}  // namespace
}  // namespace talyx
