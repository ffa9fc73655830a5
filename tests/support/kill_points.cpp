/*
 * Tries an operation at every point where it could be cut short: run_kill_points lays out the
 * files, run_child forks with the kill set at operation n, and check sees what is left before n +
 * 1 is tried. The child's exit status alone steers the loop: kill_point_status goes on,
 * child_completed ends it, and any other value fails the test.
 */
#include "support/kill_points.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "dos/dos_files.h"

namespace talyx::test {
namespace {

constexpr int child_completed = 0;
constexpr int child_threw = 87;

// Runs the operation in a child ended at its n-th file operation; the child's exit status.
int run_child(const std::function<void()>& operation, int n) {
    // Text still buffered at the fork would be copied into the child, and a flush there would
    // write it a second time.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        clear_faults();
        inject_kill(n);
        int status = child_completed;
        // An exception must not unwind into the child's copy of the test framework, which would
        // then go on as a second test run.
        try {
            operation();
        } catch (...) {
            status = child_threw;
        }
        ::_exit(status);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

KillPointRun run_kill_points(const std::function<void()>& prepare, const std::function<void()>& operation,
                             const std::function<void(int killed_at)>& check, int max_points) {
    KillPointRun run;
    // The extra round is the one that may complete: with max_points = 2 and two file operations, n
    // = 3 meets no kill.
    for (int n = 1; n <= max_points + 1; ++n) {
        prepare();
        const int status = run_child(operation, n);
        if (status == kill_point_status) {
            SCOPED_TRACE("killed at file operation " + std::to_string(n));
            run.kills = n;
            check(n);
            if (::testing::Test::HasFatalFailure()) return run;
            continue;
        }
        if (status != child_completed) {
            ADD_FAILURE() << "the operation ended with status " << status << " at kill point " << n
                          << (status == child_threw ? " (it threw: a message box waited for a key?)" : "");
            return run;
        }
        SCOPED_TRACE("completed after " + std::to_string(n - 1) + " kill points");
        run.completed = true;
        check(0);
        return run;
    }
    ADD_FAILURE() << "the operation did not complete within " << max_points << " kill points";
    return run;
}

}  // namespace talyx::test
