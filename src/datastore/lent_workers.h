#pragma once
// The streaming reader's workers lent, between passes, to a job that splits work of its own into tasks
// on them (the CSV import parses the blocks of its file there). The job borrows them while no record
// stream is open, posts tasks, waits for each, and gives them back idle for the next pass. A task is
// pure like a line builder: it reads what its argument points to and writes only what it owns there,
// and the caller's thread touches neither until it has waited for the task.
#include <cstddef>
#include <cstdint>

#include "datastore/record_stream.h"

namespace talyx {

// One posted task's state, guarded by the workers' mutex.
struct LentTask {
    bool finished = true;
};

struct LentWorkers {
    ScanAheadHold held;           // none: every task runs on the caller's thread as it is posted
    std::size_t block_bytes = 0;  // the size of block the job should cut its work into
};

// Borrows the workers for work on bytes bytes: as the reader would scan a data file of that size (on
// 2 MiB or more, one worker per counted core beyond the caller's, at most 6, the job's own block size),
// or as set_scan_ahead forces them (its workers and its block size; none when it says never). Gives the
// number of workers; none when the work is too small, one core is counted or no thread could be started.
std::size_t borrow_workers(LentWorkers& w, std::int64_t bytes, std::size_t job_block);
// Runs run(arg) on a worker (on the caller's thread, before it returns, when none were lent).
void post_task(LentWorkers& w, LentTask& task, void (*run)(void*), void* arg);
// Waits until the task posted last with task is finished.
void wait_task(LentWorkers& w, LentTask& task);
// Waits until no task is left posted, then keeps the workers, idle, for the next pass.
void give_back_workers(LentWorkers& w);

}  // namespace talyx
