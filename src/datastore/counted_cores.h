#pragma once
// The cores this process may run on, as the streaming reader sizes its workers by them: the CPUs of its
// affinity mask (what taskset and a container's cpuset allow), fewer when a CPU quota of the control
// group it runs in, or of one above it, allows less (cgroup v2 cpu.max: the quota over the period,
// rounded up). The system's count of CPUs ignores both.
#include <string>
#include <string_view>

namespace talyx {

// At least 1; the test seam's count when one is set.
unsigned counted_cores();
// Test seam: n > 0 makes counted_cores() give n from now on; 0 counts the process's cores again.
void set_counted_cores(unsigned n);

// The pieces, pure, for the tests:
// The cores a cpu.max line allows ("150000 100000": 2), 0 for no limit ("max 100000") or a line that
// does not read.
unsigned cpu_max_cores(std::string_view cpu_max);
// The folder where the unified (v2) hierarchy is mounted, from /proc/self/mountinfo; empty when none is.
std::string cgroup2_mount(std::string_view mountinfo);
// The process's group in that hierarchy, from /proc/self/cgroup (its "0::" line); empty when none.
std::string cgroup2_path(std::string_view proc_cgroup);

}  // namespace talyx
