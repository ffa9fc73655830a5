// Record locks between programs: a second process (forked) tries the lock another holds.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/dos_fixture.h"
#include "support/other_program.h"

namespace talyx {
namespace {

using DosLockTest = DosDriveTest;

constexpr const char* lock_path = "C:\\SURVEY.$$L";

// What a second process gets when it asks for kind on the lock file (it opens the file anew, as another
// program would).
int other_process_lock(LockKind kind) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        DosLock mine;
        const int rc = dos_lock_file(lock_path, kind, mine);
        ::_exit(rc == io::ok ? 0 : rc == io::lock_violation ? 1 : 2);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(DosLockTest, ExclusiveRefusesEveryOtherAndSharedOnlyExclusive) {
    struct Case {
        LockKind held, asked;
        int other;  // 0 taken, 1 refused
    };
    const Case cases[] = {
        {LockKind::exclusive, LockKind::exclusive, 1},  // writer against writer
        {LockKind::exclusive, LockKind::shared, 1},     // a reader against a writer
        {LockKind::shared, LockKind::exclusive, 1},     // a writer against a reader
        {LockKind::shared, LockKind::shared, 0},        // readers go on together
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.held) * 2 + static_cast<int>(c.asked));
        DosLock held;
        ASSERT_EQ(dos_lock_file(lock_path, c.held, held), io::ok);
        EXPECT_EQ(other_process_lock(c.asked), c.other);
        dos_unlock_file(held);
        EXPECT_EQ(other_process_lock(c.asked), 0);  // given up: free again
    }
    // The lock file stays (a deleted one would let two programs lock two files).
    EXPECT_TRUE(host_exists("SURVEY.$$L"));
}

TEST_F(DosLockTest, AHeldLockChangesItsKindAndTwoPathsOfOneFileNameOneHostFile) {
    DosLock held;
    ASSERT_EQ(dos_lock_file("c:\\survey.$$l", LockKind::shared, held), io::ok);
    EXPECT_EQ(held.host_path, dos_host_file(lock_path));
    EXPECT_EQ(other_process_lock(LockKind::shared), 0);
    ASSERT_EQ(dos_lock_file(lock_path, LockKind::exclusive, held), io::ok);
    EXPECT_EQ(other_process_lock(LockKind::shared), 1);
    ASSERT_EQ(dos_lock_file(lock_path, LockKind::shared, held), io::ok);
    EXPECT_EQ(other_process_lock(LockKind::shared), 0);
    // Not passed to a child program, which would keep it after this program ended.
    EXPECT_NE(::fcntl(held.fd, F_GETFD) & FD_CLOEXEC, 0);
    dos_unlock_file(held);
    EXPECT_EQ(held.fd, -1);
}

TEST_F(DosLockTest, AKilledHolderGivesTheLockUpAtOnce) {
    test::OtherProgram holder([] {
        static DosLock mine;  // held until the holder is killed
        return dos_lock_file(lock_path, LockKind::exclusive, mine) == io::ok;
    });
    EXPECT_TRUE(holder.taken);
    DosLock mine;
    EXPECT_EQ(dos_lock_file(lock_path, LockKind::shared, mine), io::lock_violation);
    holder.end();
    EXPECT_EQ(dos_lock_file(lock_path, LockKind::exclusive, mine), io::ok);
    dos_unlock_file(mine);
}

TEST_F(DosLockTest, WhereNoLockCanBeHadTheCallSaysSoWithoutRefusing) {
    DosLock lock;
    // A write-protected drive without the lock file: it cannot be made.
    mkdir("ro");
    set_drive_map({{'C', root, false}, {'R', root + "/ro", true}});
    const int rc = dos_lock_file("R:\\SURVEY.$$L", LockKind::exclusive, lock);
    EXPECT_NE(rc, io::ok);
    EXPECT_NE(rc, io::lock_violation);
    EXPECT_FALSE(host_exists("ro/SURVEY.$$L"));
    // A file system that refuses record locks (the test seam); the calls are no file operations.
    inject_persistent_fault(FaultOp::lock, 1, io::device_io_error);
    EXPECT_EQ(dos_lock_file(lock_path, LockKind::shared, lock), io::device_io_error);
    EXPECT_EQ(fault_op_count(FaultOp::lock), 2);  // both calls counted as locks
    EXPECT_EQ(file_op_count(), 0);
    EXPECT_EQ(lock.fd, -1);
}

}  // namespace
}  // namespace talyx
