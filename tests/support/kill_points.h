#pragma once
// Kill points: an operation that rewrites files is run in a forked child that the fault injector ends
// (_exit) at its n-th file operation, for n = 1, 2, ... until the operation runs to its end. After each
// run the parent looks at the files as the next start of the program would find them.
#include <functional>

namespace talyx::test {

struct KillPointRun {
    int kills = 0;           // runs that were ended at a kill point (n = 1 .. kills)
    bool completed = false;  // run kills + 1 ended by itself
};

// Before every run, prepare (in this process) lays out the old files. operation runs in the child; it
// must only work on files (a message box finds no key). After every run check (in this process) looks
// at the files: killed_at is the n the child was ended at, or 0 for the run that completed. Checks report
// through gtest (EXPECT_...); each is traced with its n. Fails the test when the child ends otherwise,
// or when the operation has not completed after max_points kills.
KillPointRun run_kill_points(const std::function<void()>& prepare, const std::function<void()>& operation,
                             const std::function<void(int killed_at)>& check, int max_points = 500);

}  // namespace talyx::test
