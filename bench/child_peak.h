#pragma once
// The peak resident memory of a job run in a forked child, for the benchmarks that show it flat over
// data set sizes.
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "datastore/store_state.h"

namespace bench {

// The peak resident memory (KiB) of a child that runs job: the child's own rusage from wait4; -1 when the
// job failed. The scan ahead's buffers this process keeps between passes, and its freed heap, are given
// back first: a forked child's peak also counts what the parent holds resident at the fork.
inline long child_peak_kib(const std::function<bool()>& job) {
    talyx::store().idle_scan_ahead.reset();
    malloc_trim(0);
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(job() ? 0 : 1);
    int status = 0;
    struct rusage usage {};
    if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return usage.ru_maxrss;
}

}  // namespace bench
