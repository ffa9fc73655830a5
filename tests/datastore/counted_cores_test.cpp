// The pieces of the core count: a CPU quota line, the unified hierarchy's mount and the process's group.
#include "datastore/counted_cores.h"

#include <sched.h>

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

namespace talyx {
namespace {

// The quota is divided by the period and rounded up, so 150000 over 100000 gives 2 and 50000 gives
// 1. The result 0 means the line sets no bound: "max", an unreadable or missing number, or a zero
// on either side.
TEST(CountedCores, CpuMaxLinesGiveTheCoresTheQuotaAllows) {
    const struct {
        const char* line;
        unsigned cores;
    } cases[] = {
        {"max 100000\n", 0}, {"200000 100000\n", 2}, {"150000 100000\n", 2},
        {"50000 100000", 1}, {"100000 100000\n", 1}, {"", 0},
        {"max", 0},          {"x 100000", 0},        {"100000 0\n", 0},
        {"0 100000", 0},     {"12 ab", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(cpu_max_cores(c.line), c.cores) << "[" << c.line << "]";
}

TEST(CountedCores, TheUnifiedMountAndTheGroupAreFound) {
    // The cgroup line comes first and must be passed over for the cgroup2 one. The optional
    // "shared:9" field shifts what follows, so the type has to be found after the lone "-".
    const char* v1_and_v2 =
        "25 30 0:23 / /sys/fs/cgroup/cpu rw,nosuid - cgroup cgroup rw,cpu\n"
        "46 36 0:42 / /sys/fs/cgroup/unified rw,relatime shared:9 - cgroup2 cgroup2 rw\n";
    EXPECT_EQ(cgroup2_mount(v1_and_v2), "/sys/fs/cgroup/unified");
    // The mount table writes a space in a path as octal \040, which must be decoded.
    EXPECT_EQ(cgroup2_mount("30 1 0:26 / /sys/fs/cgroup\\040x rw - cgroup2 cgroup2 rw\n"), "/sys/fs/cgroup x");
    EXPECT_EQ(cgroup2_mount("25 30 0:23 / /sys/fs/cgroup/cpu rw - cgroup cgroup rw,cpu\n"), "");
    EXPECT_EQ(cgroup2_mount(""), "");

    // The unified group is on the line starting "0::". The root group "/" stays distinct from an
    // empty result, which means there is no such line.
    EXPECT_EQ(cgroup2_path("4:memory:/a\n0::/user.slice/session-2.scope\n"), "/user.slice/session-2.scope");
    EXPECT_EQ(cgroup2_path("0::/\n"), "/");
    EXPECT_EQ(cgroup2_path("4:memory:/a\n1:cpu:/\n"), "");
}

// The affinity mask bounds the count, as taskset sets it (the thread's own mask, put back after).
TEST(CountedCores, TheAffinityMaskBoundsTheCount) {
    cpu_set_t before;
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    std::vector<int> allowed;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &before)) allowed.push_back(cpu);
    // An upper bound only, because a CPU quota may lower the count further.
    EXPECT_LE(counted_cores(), allowed.size());
    // Narrows the mask to one CPU, then to two where the machine allows it. The CPUs come from the
    // original mask, as others might be refused.
    for (std::size_t n = 1; n <= std::min<std::size_t>(2, allowed.size()); ++n) {
        cpu_set_t some;
        CPU_ZERO(&some);
        for (std::size_t k = 0; k < n; ++k) CPU_SET(allowed[k], &some);
        ASSERT_EQ(sched_setaffinity(0, sizeof some, &some), 0);
        EXPECT_GE(counted_cores(), 1u);
        EXPECT_LE(counted_cores(), n);
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
}

TEST(CountedCores, TheSeamSetsTheCount) {
    set_counted_cores(3);
    EXPECT_EQ(counted_cores(), 3u);
    // Zero drops the fixed count and returns to the measured one, which is at least 1.
    set_counted_cores(0);
    EXPECT_GE(counted_cores(), 1u);
}

}  // namespace
}  // namespace talyx
