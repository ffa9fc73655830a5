/*
 * Lends the record scanner's threads to another job through their shared task queue, guarded by
 * one mutex. With no workers held, each task runs inline and waiting returns at once.
 */
#include "datastore/lent_workers.h"

#include <algorithm>

#include "datastore/record_stream_internal.h"
#include "datastore/store_state.h"

namespace talyx {

std::size_t borrow_workers(LentWorkers& w, std::int64_t bytes, std::size_t job_block) {
    w.held.reset();
    w.block_bytes = job_block;
    const ScanAheadSetting& chosen = store().scan_ahead;
    unsigned n = 0;
    // A setting of 3 workers with block_bytes 0 asks for 3 and keeps job_block; 0 workers leaves n
    // at 0, so none are borrowed.
    if (chosen.workers > 0) {
        n = static_cast<unsigned>(chosen.workers);
        if (chosen.block_bytes > 0) w.block_bytes = chosen.block_bytes;
    } else if (chosen.workers < 0) {
        n = stream_scan::automatic_workers(bytes);
    }
    if (n == 0) return 0;
    w.held = stream_scan::workers_for(n);
    return w.held ? w.held->workers.size() : 0;
}

void post_task(LentWorkers& w, LentTask& task, void (*run)(void*), void* arg) {
    if (!w.held) {
        run(arg);
        task.finished = true;
        return;
    }
    ScanAhead& a = *w.held;
    {
        std::lock_guard lock(a.m);
        task.finished = false;
        stream_scan::ScanTask t;
        t.run = run;
        t.arg = arg;
        // The queue stores only this pointer, so the task must stay alive until its wait returns.
        t.lent = &task;
        a.tasks.push_back(t);
    }
    a.queued.release();
}

void wait_task(LentWorkers& w, LentTask& task) {
    if (!w.held) return;
    ScanAhead& a = *w.held;
    std::unique_lock lock(a.m);
    a.done.wait(lock, [&] { return task.finished; });
}

void give_back_workers(LentWorkers& w) {
    if (!w.held) return;
    {
        ScanAhead& a = *w.held;
        std::unique_lock lock(a.m);
        // Both conditions matter: the queue can be empty while busy is still above zero.
        a.done.wait(lock, [&] { return a.tasks.empty() && a.busy == 0; });
    }
    store().idle_scan_ahead = std::move(w.held);
}

}  // namespace talyx
