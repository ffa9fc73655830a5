// The main menu's job table: which choices check the target first, and that every choice has a job.
#include "shell/jobs.h"

#include <gtest/gtest.h>

namespace talyx {
namespace {

TEST(MenuJobs, TheJobsOnTheTargetAreTheOnesThatCheckIt) {
    for (int choice = -1; choice <= 15; ++choice) {
        SCOPED_TRACE(choice);
        const bool on_target =
            choice == 1 || choice == 2 || choice == 3 || choice == 5 || choice == 7 || choice == 9 || choice == 10;
        EXPECT_EQ(menu_job(choice).needs_target, on_target);
        EXPECT_NE(menu_job(choice).run, nullptr);
    }
}

}  // namespace
}  // namespace talyx
