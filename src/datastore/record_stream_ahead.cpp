// The scan ahead of the streaming reader: a few worker threads find the fields of the records of the
// next blocks while the caller works through the current one.
//
// Who does what. The caller's thread (the one that called open_record_stream) reads the pointer file
// and decides each block: where it starts (at the record of the next ID in order) and which IDs it holds
// (those whose pointer entries start a record inside it). It writes the block's plan, sizes the buffers
// the workers will fill, and hands the block over by queuing its read task. A worker reads the block's
// bytes from the data file at that offset (file_read_at, the DOS layer's one call made for another
// thread: the caller's thread keeps the file's position and buffer to itself), queues the block's
// further shares of records and scans the first itself; the workers scan the bytes in memory and write each record's result into its own
// place of the block, and a share's lines (when the caller gave a line builder) into that share's buffer.
// A ring of blocks keeps the workers a few blocks ahead; the caller waits for a block when it reaches it
// and refills it once it has read through it.
//
// What they share. The tasks, the count of tasks being done (busy), the flags dropping and stopping and
// each block's progress (its shares not yet scanned, whether its read failed) are guarded by the mutex.
// Tasks are counted on a semaphore the workers wait on; a block's last share, or its failed read, wakes
// the caller through the condition variable (a block holds thousands of records, so that is rare). The
// pass's settings (the data file, the wanted slots, the line builder and its context) are written by the
// caller's thread only while no block is in flight, and the handover of a task through the mutex makes
// them visible to the worker that takes it. A line builder runs on the workers: it must be pure, reading
// only the record's field views and its context, and writing only the bytes it is given.
//
// Dropping and stopping. drain() drops the blocks in flight when the wanted slots or the builder change,
// when the reader switches the scan ahead off and at the close: the queued tasks are removed (a worker
// woken for one finds none and waits again), the tasks being done are waited for (busy falls to 0), and a
// read that finishes meanwhile queues no shares. A block whose read failed switches the scan ahead off:
// the reader reads on alone, through its own calls, and meets the failure there if it stays. At the close
// the idle workers and their ring are kept in the data store's state for the next pass, so a pass neither
// starts threads nor asks the system for the blocks' memory again; they are let go before the process
// forks (a child has none of the threads) and joined when the program ends.
//
// An ID whose entry points elsewhere (a moved record), a record that crosses the block's end by more
// than the tail read with it, or one that does not start after CR LF, is left to the reader's own
// scan, as is every record once the IDs come out of order.
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <system_error>

#include "datastore/counted_cores.h"
#include "datastore/record_stream_internal.h"
#include "datastore/store_state.h"

namespace talyx {

namespace {

using stream_scan::AheadBlock;
using stream_scan::AheadRecord;
using stream_scan::auto_block;
using stream_scan::auto_tail;
using stream_scan::CallerPlace;
using stream_scan::ScanTask;
using stream_scan::WorkerRoom;
namespace ahead_state = stream_scan::ahead_state;

constexpr std::int64_t auto_threshold = std::int64_t{2} << 20;
// One worker per counted core beyond the caller's, at most this many: with the tallies' per-record work on
// the workers, 14 of them keep about ten cores busy on a pass of 15.
constexpr unsigned max_auto_workers = 14;
// A share is worth waking a worker for; a block of 1 MiB (some 8,000 records of 127 bytes) gives four, so
// that the blocks in flight hold a few shares for every worker.
constexpr std::size_t share_records = 2048;
// The ring: six blocks, more with more workers (eight for 14), its memory (about 2 MB a block in flight)
// bounded with the workers.
std::size_t ring_for(unsigned workers) { return std::max<std::size_t>(6, workers / 2 + 1); }
constexpr std::size_t max_shares = 255;  // a record names its share in a byte
constexpr std::size_t max_records_per_block = std::size_t{1} << 16;
constexpr std::size_t max_places_per_block = std::size_t{1} << 19;  // 2 MiB of places
constexpr std::size_t max_block = std::size_t{8} << 20;             // places pack offsets in 24 bits
constexpr std::size_t max_tail = std::size_t{1} << 20;
constexpr int elsewhere_run = 16;  // IDs in a row not in the block: the next block starts where they are

}  // namespace

void set_scan_ahead(const ScanAheadSetting& chosen) { store().scan_ahead = chosen; }

std::size_t scan_ahead_workers(const RecordStream& s) { return s.ahead ? s.ahead->workers.size() : 0; }

bool stream_line_stays(const RecordStream& s, std::int32_t next_id) {
    if (!s.ahead || s.line.empty()) return false;
    const CallerPlace& at = s.ahead->caller;
    const stream_scan::BlockPlan& b = s.ahead->ring[at.current].plan;
    return at.mode == CallerPlace::Mode::running && next_id == at.expected && b.scanned &&
           static_cast<std::size_t>(next_id - b.first_id) < b.count;
}

namespace {

// ---- The workers' side ----

// A block in memory as a scan's source: its end ends the scan, as the file's end when it is there.
struct BlockSource {
    const char* base_at;
    std::int64_t end_at;
    bool file_end;
    const char* base() const { return base_at; }
    std::int64_t end() const { return end_at; }
    stream_scan::More more(std::int64_t, int&) const {
        return file_end ? stream_scan::More::end_of_file : stream_scan::More::out_of_bytes;
    }
};

std::uint32_t packed(const stream_scan::RawField& f, std::int64_t from) {
    return static_cast<std::uint32_t>(f.at - from) << stream_scan::place_shift | f.kept;
}

// A share's lines grow by an eighth beyond what is needed, not twofold: the ring's blocks hold them all.
// keep: the lines built so far stay (a worker growing them mid-share).
void hold_bytes(stream_scan::ScanBuffer<char>& lines, std::size_t need, bool keep) {
    if (lines.size() >= need) return;
    lines.hold(need + need / 8, keep);
}

// The record's line, built from its fields as the caller would see them (views straight from the raw
// fields), into the share's lines.
void build_line(const stream_scan::PassSettings& pass, AheadBlock& b, std::size_t share, AheadRecord& rec,
                WorkerRoom& room) {
    stream_scan::ScanBuffer<char>& lines = b.found.lines[share];
    const std::size_t at = rec.line_at;
    hold_bytes(lines, at + pass.builder.room, true);
    auto& field = room.field;
    if (room.pass != pass.number) {  // another pass may have asked for other slots
        field.fill({});
        room.set_upto = 0;
        room.pass = pass.number;
    }
    const char* const base = b.found.bytes.data() - b.plan.from;
    auto view = [&](int k) {
        const stream_scan::RawField& f = room.raw.field[static_cast<std::size_t>(k)];
        return std::string_view(base + f.at, f.kept);
    };
    const int count = rec.count;
    if (pass.wanted.empty()) {
        for (int k = 1; k <= count; ++k) field[static_cast<std::size_t>(k)] = view(k);
        for (int k = count + 1; k <= room.set_upto; ++k) field[static_cast<std::size_t>(k)] = {};
        room.set_upto = count;
    } else {
        for (const int k : pass.wanted) field[static_cast<std::size_t>(k)] = k <= count ? view(k) : std::string_view();
        room.set_upto = std::max(room.set_upto, pass.wanted.back());
    }
    const char* end = pass.builder.build(lines.data() + at, field.data(), rec.length, pass.builder.context);
    rec.line_len = static_cast<std::uint32_t>(end - (lines.data() + at));
}

void scan_share(const stream_scan::PassSettings& pass, AheadBlock& b, const ScanTask& t, WorkerRoom& room) {
    const stream_scan::BlockPlan& plan = b.plan;
    stream_scan::BlockFound& found = b.found;
    const BlockSource source{found.bytes.data() - plan.from, plan.from + static_cast<std::int64_t>(found.len),
                             found.file_end};
    stream_scan::RawRecord& raw = room.raw;
    std::uint32_t line_at = 0;
    bool whole = pass.builder.run != nullptr && pass.builder.only_line;  // every record complete with its line
    std::int32_t most_pieces = 0;
    for (std::size_t i = t.from; i < t.to; ++i) {
        AheadRecord& rec = found.records[i];
        rec.line_len = 0;
        rec.offset = plan.offsets[i];
        if (rec.offset < 0) {
            rec.state = ahead_state::elsewhere;
            whole = false;
            continue;
        }
        const std::int64_t p = rec.offset;
        // A record starts at the beginning of the file or right after CR LF.
        if (p > 0 && (source.base_at[p - 2] != stream_scan::cr || source.base_at[p - 1] != stream_scan::lf)) {
            rec.state = ahead_state::left;
            continue;
        }
        stream_scan::scan_any(source, p, pass.item_count, pass.separator, pass.next_read.data(), raw);
        if (raw.status != record_status::read) {
            rec.state = ahead_state::left;
            whole = false;
            continue;
        }
        rec.length = raw.length;
        rec.pieces = static_cast<std::int32_t>(raw.pieces);
        most_pieces = std::max(most_pieces, rec.pieces);
        rec.count = static_cast<std::uint16_t>(raw.count);
        rec.state = ahead_state::complete;
        if (pass.builder.build != nullptr) {
            rec.share = static_cast<std::uint8_t>(t.share);
            rec.line_at = line_at;
            build_line(pass, b, t.share, rec, room);
            line_at += rec.line_len;
            if (pass.builder.only_line && rec.line_len != 0) continue;  // the caller reads the line alone
            whole = false;
        }
        std::uint32_t* out = found.places.data() + i * pass.stride;
        if (pass.wanted.empty()) {
            for (int k = 1; k <= raw.count; ++k) out[k - 1] = packed(raw.field[static_cast<std::size_t>(k)], plan.from);
        } else {
            for (std::size_t j = 0; j < pass.wanted.size(); ++j)
                if (const int k = pass.wanted[j]; k <= raw.count)
                    out[j] = packed(raw.field[static_cast<std::size_t>(k)], plan.from);
        }
    }
    stream_scan::RunFound& run = found.run_found[t.share];
    run.summary_len = 0;
    run.most_pieces = most_pieces;
    if (whole && t.to > t.from) {
        char* const out = found.runs[t.share].data();
        const std::size_t run_room = pass.builder.run_room + (t.to - t.from) * pass.builder.run_per_record;
        const char* end =
            pass.builder.run(out, run_room, found.lines[t.share].data(), t.to - t.from, pass.builder.context);
        run.summary_len = static_cast<std::size_t>(end - out);
    }
}

// Reads the bytes of block b from plan.from: the two bytes before its first record, the block and the
// tail. False when the read failed.
bool read_block(const stream_scan::PassSettings& pass, AheadBlock& b) {
    const std::size_t want = pass.block_bytes + pass.tail_bytes + static_cast<std::size_t>(b.plan.start - b.plan.from);
    std::size_t got = 0;
    const bool read = file_read_at(*pass.data, b.plan.from, b.found.bytes.data(), want, got) == io::ok;
    b.found.len = got;
    b.found.file_end = got < want;
    return read;
}

// After block b's read, under the lock: the block's shares after the first queued (their count given
// back, for the semaphore) and true when the reading thread goes on with the first share itself; or the
// block marked failed and finished. A block being dropped queues nothing.
bool queue_shares(ScanAhead& a, AheadBlock& b, bool read, std::size_t& queued) {
    queued = 0;
    if (!read) {
        b.progress.read_failed = true;
        b.progress.unscanned = 0;
        a.done.notify_all();
        return false;
    }
    if (a.dropping) return false;
    const std::size_t n = b.plan.count, shares = b.plan.shares;
    for (std::size_t k = 1; k < shares; ++k)
        a.tasks.push_back(ScanTask{&b, false, n * k / shares, n * (k + 1) / shares, k});
    queued = shares - 1;
    return true;
}

// Runs task t, taken from the queue (busy counted), on this thread with its room, and finishes it. A
// block's read goes on with the block's first share on the same thread: no handoff between them.
void do_task(ScanAhead& a, ScanTask t, WorkerRoom& room) {
    if (t.run != nullptr) {
        t.run(t.arg);
        std::lock_guard lock(a.m);
        --a.busy;
        t.lent->finished = true;
        a.done.notify_all();
        return;
    }
    AheadBlock& b = *t.block;
    if (t.read) {
        const bool read = read_block(a.pass, b);
        std::size_t queued = 0;  // taken under the lock: the other shares may finish the block at once
        bool scan = false;
        {
            std::lock_guard lock(a.m);
            scan = queue_shares(a, b, read, queued);
            t = ScanTask{&b, false, 0, b.plan.count / b.plan.shares, 0};
            if (!scan && --a.busy == 0 && a.dropping) a.done.notify_all();
        }
        a.queued.release(queued);
        if (!scan) return;
    }
    scan_share(a.pass, b, t, room);
    std::lock_guard lock(a.m);
    if (--b.progress.unscanned == 0) a.done.notify_all();
    if (--a.busy == 0 && a.dropping) a.done.notify_all();
}

void work(ScanAhead& a) {
    auto room = std::make_unique<WorkerRoom>();
    for (;;) {
        a.queued.acquire();
        ScanTask t;
        {
            std::lock_guard lock(a.m);
            if (a.stopping) return;
            if (a.tasks.empty()) continue;  // a task that drain() dropped, or one the caller took
            t = a.tasks.front();
            a.tasks.pop_front();
            ++a.busy;
        }
        do_task(a, t, *room);
    }
}

// ---- The caller's side ----

// Waits until block b is finished; true when its read failed. Meanwhile the caller does the queued
// tasks itself, the oldest first (on fewer workers than the scan needs it would otherwise only wait); a
// worker woken for a task the caller took finds none and waits again.
bool wait_for(ScanAhead& a, const AheadBlock& b) {
    std::unique_lock lock(a.m);
    while (b.progress.unscanned != 0) {
        if (a.tasks.empty()) {
            a.done.wait(lock);
            continue;
        }
        const ScanTask t = a.tasks.front();
        a.tasks.pop_front();
        ++a.busy;
        lock.unlock();
        if (!a.caller_room) a.caller_room = std::make_unique<WorkerRoom>();  // the caller's thread's own
        do_task(a, t, *a.caller_room);
        lock.lock();
    }
    return b.progress.read_failed;
}

// No block in flight any more: the queued tasks are dropped and the ones being done waited for.
void drain(ScanAhead& a) {
    {
        std::unique_lock lock(a.m);
        a.tasks.clear();
        a.dropping = true;
        a.done.wait(lock, [&] { return a.busy == 0; });
        a.dropping = false;
    }
    for (AheadBlock& b : a.ring) b.plan.filled = false;
}

bool in_block(std::int64_t p, std::int64_t start, std::size_t block) {
    return p >= start && p < start + static_cast<std::int64_t>(block);
}

// Fills block b with the next IDs in order and hands it to the workers. An ID belongs to the block
// while its record starts inside it; the first one that starts just after it (and is not a lone moved
// record, the one after it being back inside) begins the next block. A block's read fails on the worker
// that makes it (read_failed), not here.
void fill_block(ScanAhead& a, RecordStream& s, AheadBlock& b) {
    const stream_scan::PassSettings& pass = a.pass;
    CallerPlace& at = a.caller;
    stream_scan::BlockPlan& plan = b.plan;
    plan.filled = false;
    plan.scanned = false;
    if (at.ids_ended) return;
    std::int32_t p = 0;
    if (stream_scan::pointer_entry(s, at.next_id, p) != io::ok) {
        at.ids_ended = true;
        return;
    }
    plan.start = std::clamp<std::int64_t>(p, 0, at.data_size);
    plan.from = std::max<std::int64_t>(plan.start - 2, 0);
    plan.first_id = at.next_id;
    plan.offsets.clear();
    const std::size_t cap =
        std::max<std::size_t>(1, std::min(max_records_per_block, max_places_per_block / pass.stride));
    const std::int64_t beyond = plan.start + static_cast<std::int64_t>(pass.block_bytes);
    int run = 0;  // IDs in a row not in the block
    std::int32_t id = at.next_id;
    for (; plan.offsets.size() < cap; ++id) {
        if (id != plan.first_id && !stream_scan::held_pointer_entry(s, id, p) &&
            stream_scan::pointer_entry(s, id, p) != io::ok) {
            at.ids_ended = true;
            break;
        }
        const bool valid = p >= 0 && p != 1 && p <= at.data_size;
        if (valid && in_block(p, plan.start, pass.block_bytes)) {
            plan.offsets.push_back(p);
            run = 0;
        } else {
            if (valid && in_block(p, beyond, pass.block_bytes)) {
                std::int32_t after = 0;
                if (stream_scan::pointer_entry(s, id + 1, after) != io::ok ||
                    !in_block(after, plan.start, pass.block_bytes))
                    break;
            }
            if (++run > elsewhere_run) break;
            plan.offsets.push_back(-1);
        }
    }
    at.next_id = id;
    const std::size_t n = plan.offsets.size();
    plan.count = n;
    plan.shares = std::clamp<std::size_t>(n / share_records, 1, std::min<std::size_t>(a.workers.size(), max_shares));
    // The buffers the workers fill, sized (never written) here: a write would have to take the cache
    // lines back from the workers' caches.
    stream_scan::BlockFound& found = b.found;
    found.bytes.hold(pass.block_bytes + pass.tail_bytes + 2);
    found.records.hold(n);
    found.places.hold(n * pass.stride);
    if (found.lines.size() < plan.shares) found.lines.resize(plan.shares);
    if (pass.builder.build != nullptr) {  // lines about as long as the records' bytes, unless the builder says
        const std::size_t share_bytes = pass.builder.per_record != 0
                                            ? (n / plan.shares + 1) * pass.builder.per_record
                                            : (pass.block_bytes + pass.tail_bytes) / plan.shares;
        for (std::size_t k = 0; k < plan.shares; ++k)
            hold_bytes(found.lines[k], share_bytes + pass.builder.room, false);
    }
    if (found.run_found.size() < plan.shares) found.run_found.resize(plan.shares);
    if (found.runs.size() < plan.shares) found.runs.resize(plan.shares);
    if (pass.builder.run != nullptr)
        for (std::size_t k = 0; k < plan.shares; ++k)
            hold_bytes(found.runs[k], pass.builder.run_room + (n / plan.shares + 1) * pass.builder.run_per_record,
                       false);
    {
        std::lock_guard lock(a.m);
        b.progress.unscanned = static_cast<int>(plan.shares);
        b.progress.read_failed = false;
        a.tasks.push_back(ScanTask{&b, true, 0, 0, 0});  // the read queues the shares
    }
    a.queued.release();
    plan.filled = true;
}

void switch_off(ScanAhead& a) {
    drain(a);
    a.caller.mode = CallerPlace::Mode::off;
}

// The first read of a pass: the ring filled from id on, with what the workers need from the stream.
void begin(ScanAhead& a, RecordStream& s, std::int32_t id) {
    stream_scan::PassSettings& pass = a.pass;
    pass.data = &s.data;
    ++pass.number;
    pass.item_count = s.item_count;
    pass.separator = s.separator;
    pass.next_read = s.next_read;
    pass.wanted = s.wanted_slots;
    pass.stride = pass.wanted.empty() ? static_cast<std::size_t>(s.item_count + 1) : pass.wanted.size();
    pass.builder = s.line_builder;
    CallerPlace& at = a.caller;
    at.expected = id;
    at.next_id = id;
    at.ids_ended = false;
    at.current = 0;
    for (AheadBlock& b : a.ring) fill_block(a, s, b);
    at.mode = CallerPlace::Mode::running;
}

// Sizes a block's buffers for blocks of block_bytes with tail_bytes, records of up to slots places and
// up to workers shares, while no block is in flight: nothing is written (the buffers leave their elements
// uninitialized) and nothing is asked of the system during the pass, where it would wait on the
// workers' page faults. A block holds at most one record per two of its bytes (each ends with CR LF),
// but for IDs whose records lie elsewhere: a block that holds more grows its buffers when it is filled.
void size_block(AheadBlock& b, std::size_t block_bytes, std::size_t tail_bytes, std::size_t slots,
                std::size_t workers) {
    const std::size_t bytes = block_bytes + tail_bytes + 2;
    const std::size_t records =
        std::min(max_records_per_block, block_bytes / 2 + static_cast<std::size_t>(elsewhere_run) + 1);
    b.plan.offsets.reserve(records);
    b.found.bytes.hold(bytes);
    b.found.records.hold(records);
    b.found.places.hold(std::min(max_places_per_block, records * slots));
    const std::size_t shares = std::min(workers, max_shares);
    if (b.found.lines.size() < shares) b.found.lines.resize(shares);
    for (std::size_t k = 0; k < shares; ++k) b.found.lines[k].hold(bytes / 2);
    if (b.found.runs.size() < shares) b.found.runs.resize(shares);
    if (b.found.run_found.size() < shares) b.found.run_found.resize(shares);
}

// A child of a fork has none of the workers' threads: the kept ones go before the fork, so that no child
// waits on workers it does not have.
void let_go_before_fork() { store().idle_scan_ahead.reset(); }

// Starts n workers with an empty ring; none when a thread cannot be started.
ScanAheadHold start_workers(unsigned n) {
    static const bool fork_handler = pthread_atfork(let_go_before_fork, nullptr, nullptr) == 0;
    (void)fork_handler;
    ScanAheadHold a(new ScanAhead);
    a->ring.resize(ring_for(n));
    // The workers take no signal sent to the program (the terminal's handlers run on the caller's
    // thread); a fault of their own still reaches them.
    sigset_t quiet, before;
    sigfillset(&quiet);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP}) sigdelset(&quiet, sig);
    pthread_sigmask(SIG_BLOCK, &quiet, &before);
    try {
        for (unsigned k = 0; k < n; ++k) a->workers.emplace_back(work, std::ref(*a));
    } catch (const std::system_error&) {
        a.reset();  // the workers started so far are joined: the reader reads alone
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return a;
}

}  // namespace

void ScanAheadStop::operator()(ScanAhead* a) const {
    {
        std::lock_guard lock(a->m);
        a->stopping = true;
    }
    a->queued.release(a->workers.size());
    for (std::thread& t : a->workers) t.join();
    delete a;  // the tasks still queued go with it: no worker is left to take them
}

namespace stream_scan {

unsigned automatic_workers(std::int64_t size) {
    const unsigned cores = counted_cores();  // the caller's and the workers' together
    if (size < auto_threshold || cores < 2) return 0;
    return std::min(cores - 1, max_auto_workers);
}

ScanAheadHold workers_for(unsigned n) {
    ScanAheadHold a = std::move(store().idle_scan_ahead);
    if (a && a->workers.size() != n) a.reset();  // kept for another setting
    if (!a) a = start_workers(n);
    return a;
}

void start_scan_ahead(RecordStream& s) {
    s.ahead.reset();
    const ScanAheadSetting& chosen = store().scan_ahead;
    if (chosen.workers == 0) return;
    unsigned workers = 0;
    std::size_t block_bytes = auto_block, tail_bytes = auto_tail;
    if (chosen.workers > 0) {
        workers = static_cast<unsigned>(chosen.workers);
        if (chosen.block_bytes > 0) block_bytes = std::min(chosen.block_bytes, max_block);
        if (chosen.tail_bytes > 0) tail_bytes = std::min(chosen.tail_bytes, max_tail);
    } else {
        workers = automatic_workers(s.data_size);
        if (workers == 0) return;
        if (s.ahead_block > 0) block_bytes = std::min(s.ahead_block, max_block);
    }
    ScanAheadHold a = workers_for(workers);
    if (!a) return;
    a->pass.block_bytes = block_bytes;
    a->pass.tail_bytes = tail_bytes;
    a->caller = CallerPlace{};
    a->caller.data_size = s.data_size;
    const auto slots = static_cast<std::size_t>(s.item_count + 1);
    for (AheadBlock& b : a->ring) size_block(b, block_bytes, tail_bytes, slots, workers);
    s.ahead = std::move(a);
}

void restart_scan_ahead(RecordStream& s) {
    if (!s.ahead) return;
    drain(*s.ahead);
    s.ahead->caller.mode = CallerPlace::Mode::idle;
}

void keep_scan_ahead(RecordStream& s) {
    if (!s.ahead) return;
    drain(*s.ahead);
    s.ahead->pass.data = nullptr;  // the data file closes
    s.ahead->pass.builder = {};    // and the builder's context goes
    store().idle_scan_ahead = std::move(s.ahead);
}

RunHit ahead_run(RecordStream& s, std::int32_t id, std::int32_t last_id) {
    ScanAhead& a = *s.ahead;
    CallerPlace& at = a.caller;
    if (a.pass.builder.run == nullptr && at.mode != CallerPlace::Mode::idle) return {};
    if (at.mode == CallerPlace::Mode::idle) {
        if (id < 1 || s.line_builder.run == nullptr) return {};
        begin(a, s, id);
    }
    if (at.mode != CallerPlace::Mode::running || id != at.expected) return {};
    for (;;) {  // as ahead_record_moving_on, without taking id
        AheadBlock& b = a.ring[at.current];
        if (!b.plan.filled) return {};
        if (!b.plan.scanned) {
            if (wait_for(a, b)) return {};  // the read failed: stream_record meets it
            b.plan.scanned = true;
        }
        const auto i = static_cast<std::size_t>(id - b.plan.first_id);
        if (i < b.plan.count) {
            // The share starting at record i, if one does (share k holds records n * k / shares ..).
            const std::size_t n = b.plan.count, shares = b.plan.shares;
            const std::size_t k = (i * shares + n - 1) / n;
            if (k >= shares || n * k / shares != i) return {};
            const std::size_t to = n * (k + 1) / shares;
            const stream_scan::RunFound& run = b.found.run_found[k];
            if (run.summary_len == 0 || static_cast<std::int64_t>(id) + static_cast<std::int64_t>(to - i) - 1 > last_id)
                return {};
            return {&b, i, to, k};
        }
        fill_block(a, s, b);  // read through: on to the next block
        at.current = (at.current + 1) % a.ring.size();
    }
}

void take_run(RecordStream& s, const RunHit& hit) {
    s.ahead->caller.expected += static_cast<std::int32_t>(hit.to - hit.from);
}

AheadHit ahead_record_moving_on(RecordStream& s, std::int32_t id) {
    ScanAhead& a = *s.ahead;
    CallerPlace& at = a.caller;
    if (at.mode == CallerPlace::Mode::off) return {};
    if (at.mode == CallerPlace::Mode::idle) {
        if (id < 1) return {};
        begin(a, s, id);
    }
    if (id != at.expected) {
        switch_off(a);
        return {};
    }
    ++at.expected;
    for (;;) {
        AheadBlock& b = a.ring[at.current];
        if (!b.plan.filled) return {};  // past the IDs of the pointer file
        if (!b.plan.scanned) {
            if (wait_for(a, b)) {  // the read failed: the reader reads on itself, and meets the failure if it stays
                switch_off(a);
                return {};
            }
            b.plan.scanned = true;
        }
        const auto i = static_cast<std::size_t>(id - b.plan.first_id);
        if (i < b.plan.count) return hit_of(a, b, i);
        fill_block(a, s, b);  // this block is read through: it takes the next one
        at.current = (at.current + 1) % a.ring.size();
    }
}

}  // namespace stream_scan

}  // namespace talyx
