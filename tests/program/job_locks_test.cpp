// The jobs' locks: one lock per program and lock file, shared by a job run by another, and the message
// of a set another program holds.
#include "program/job_locks.h"

#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "program/program_state.h"
#include "support/dos_fixture.h"
#include "support/other_program.h"
#include "support/session.h"
#include "support/snapshots.h"

namespace talyx {
namespace {

constexpr const char* target = "C:\\SURVEY.EDF";

struct JobLocks : DosDriveTest {
    void SetUp() override {
        DosDriveTest::SetUp();
        test::start_session();
    }
    // What another program gets when it asks for the set's lock of kind: 0 taken, 1 refused, 2 unlocked.
    static int other_program(LockKind kind) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            reset_program_state();
            JobLock lock;
            const LockOutcome got = take_lock(data_set_lock_path(target), kind, lock);
            ::_exit(got == LockOutcome::taken ? 0 : got == LockOutcome::refused ? 1 : 2);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_F(JobLocks, AJobRunByAnotherUsesItsLockAndTheLockIsAsStrongAsItsStrongestUse) {
    EXPECT_EQ(data_set_lock_path(target), "C:\\SURVEY.$$L");
    EXPECT_EQ(work_file_lock_path("C:\\PROG\\TEMPFILE.$$$"), "C:\\PROG\\TEMPFILE.$$L");
    {
        JobLock outer;
        ASSERT_EQ(take_lock(data_set_lock_path(target), LockKind::shared, outer), LockOutcome::taken);
        EXPECT_EQ(other_program(LockKind::shared), 0);
        {
            JobLock inner;  // a writer run by the reader: the one lock becomes exclusive
            ASSERT_EQ(take_lock("c:\\survey.$$l", LockKind::exclusive, inner), LockOutcome::taken);
            EXPECT_EQ(other_program(LockKind::shared), 1);
            EXPECT_EQ(program().held_locks.size(), 1u);
        }
        EXPECT_EQ(other_program(LockKind::shared), 0);  // back to shared for the reader
        EXPECT_EQ(other_program(LockKind::exclusive), 1);
    }
    EXPECT_EQ(other_program(LockKind::exclusive), 0);
    EXPECT_TRUE(program().held_locks.empty());
}

TEST_F(JobLocks, ASetAnotherProgramHoldsIsRefusedWithItsPathAndNoLocksMeansUnlocked) {
    test::OtherProgram other([] {
        reset_program_state();
        static JobLock lock;  // held until the other program is killed
        return take_lock(data_set_lock_path(target), LockKind::shared, lock) == LockOutcome::taken;
    });
    ASSERT_TRUE(other.taken);
    {
        JobLock reader;
        EXPECT_TRUE(lock_data_set(target, LockKind::shared, reader));  // readers go on together
        EXPECT_TRUE(reader.held());
    }
    JobLock writer;
    test::push_keys("<SNAP><RET>");
    EXPECT_FALSE(lock_data_set(target, LockKind::exclusive, writer));
    ASSERT_EQ(test::snapshot_count(), 1);
    EXPECT_TRUE(test::shows(test::snapshot(1), "作業に失敗しました。C:\\SURVEY.EDF は使用中です。"));
    EXPECT_FALSE(writer.held());
    // A file system without record locks: the job goes on unlocked.
    inject_persistent_fault(FaultOp::lock, 1, io::device_io_error);
    EXPECT_TRUE(lock_data_set(target, LockKind::exclusive, writer));
    EXPECT_FALSE(writer.held());
    clear_faults();
    other.end();
    EXPECT_TRUE(lock_data_set(target, LockKind::exclusive, writer));
    EXPECT_TRUE(writer.held());
}

}  // namespace
}  // namespace talyx
