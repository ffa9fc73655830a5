// Two programs on one data set: every job of the real program against another program that holds the
// set's lock, exclusive (a writer) or shared (a reader).
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dos/dos_files.h"
#include "entry/data_entry.h"
#include "host/host_headless.h"
#include "maintenance/maintenance_survey.h"
#include "program/program_state.h"
#include "support/session.h"
#include "support/snapshots.h"

namespace talyx {
namespace {

// Another program holding a lock on a host file, as the program's own lock call takes it, until it goes.
struct OtherProgram {
    pid_t pid = -1;
    OtherProgram(const std::string& lock_file, bool exclusive) {
        int ready[2];
        if (::pipe(ready) != 0) return;
        pid = ::fork();
        if (pid == 0) {
            const int fd = ::open(lock_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
            struct flock l {};
            l.l_type = exclusive ? F_WRLCK : F_RDLCK;
            l.l_whence = SEEK_SET;
            const char taken = fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &l) == 0 ? 'y' : 'n';
            if (::write(ready[1], &taken, 1) != 1) ::_exit(3);
            ::pause();
            ::_exit(0);
        }
        char taken = 0;
        if (::read(ready[0], &taken, 1) != 1 || taken != 'y') ADD_FAILURE() << "the other program has no lock";
        ::close(ready[0]);
        ::close(ready[1]);
    }
    ~OtherProgram() {
        if (pid <= 0) return;
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
};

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

// Program A, keying records in a forked child: when its keys run out it tells the test (a byte on
// `paused`) and waits for more keys on `more`; no more keys end it.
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

TEST(DataSetLock, ACleanUpWhileAnotherProgramKeysInRecordsIsRefusedAndLosesNothing) {
    test::Survey s;
    int paused[2], more[2];
    ASSERT_EQ(::pipe(paused), 0);
    ASSERT_EQ(::pipe(more), 0);
    const pid_t a = ::fork();
    if (a == 0) {
        paused_to_test = paused[1];
        more_from_test = more[0];
        test::start_screen_session();
        headless_on_keys_ran_out(wait_for_more_keys);
        set_drive_map({{'C', s.dir.path.string(), false}});
        program().current_target = "C:\\SURVEY.EDF";
        program().env.work_file = "C:\\PROG\\TEMPFILE.$$$";
        test::push_keys("a4<F2>");  // ID 4 saved; the entry screen waits on ID 5
        run_data_entry();
        ::_exit(0);
    }
    char mark = 0;
    ASSERT_EQ(::read(paused[0], &mark, 1), 1);
    const auto while_keying = s.files();
    // Program B's clean-up, while A's entry screen is open: refused, nothing changed.
    const test::RunResult b = s.run("33<SNAP>");
    ASSERT_EQ(b.snaps.size(), 1u) << b.err;
    EXPECT_TRUE(test::shows(b.snaps[0], "作業に失敗しました。C:\\SURVEY.EDF は使用中です。")) << b.snaps[0];
    EXPECT_EQ(s.files(), while_keying);
    // A keys on and ends: both its records are there.
    const std::string keys = "a5<F2><F10>\n";
    ASSERT_EQ(::write(more[1], keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    int status = 0;
    ::waitpid(a, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::string records = s.read("SURVEY.RSD");
    EXPECT_NE(records.find("a4,,,*****\r\n"), std::string::npos) << records;
    EXPECT_NE(records.find("a5,,,*****\r\n"), std::string::npos) << records;
    EXPECT_EQ(s.read("SURVEY.EPS").size(), 20u);
    // Once A has ended the clean-up runs.
    const test::RunResult later = s.run("33y<ESC><ESC>y");
    EXPECT_EQ(later.status, 0) << later.err;
    EXPECT_EQ(s.read("SURVEY.RSD").find(test::old_record_2), std::string::npos);
    for (int* p : {paused, more}) {
        ::close(p[0]);
        ::close(p[1]);
    }
}

}  // namespace
}  // namespace talyx
