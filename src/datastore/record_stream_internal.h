#pragma once
// The record scan the streaming reader shares between its own thread and the scan-ahead workers
// (record_stream.cpp, record_stream_ahead.cpp only). A scan reads bytes of a source: the reader's
// window over the data file, which it moves on at the window's end, or a block already in memory,
// whose end stops the scan with the record marked incomplete.
#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>
#if defined(__x86_64__) || defined(__SSE2__)
#include <immintrin.h>
#endif
#include <semaphore.h>

#include "datastore/data_file.h"
#include "datastore/item_tables.h"
#include "datastore/lent_workers.h"
#include "datastore/record_stream.h"

namespace talyx {
namespace stream_scan {

inline constexpr char cr = 0x0D;
inline constexpr char lf = 0x0A;

// The raw fields of one record as file offsets: where each value starts, how many of its bytes a
// slot keeps (at most 255) and where the byte that ended it stands.
struct RawField {
    std::int64_t at = 0;
    std::uint32_t kept = 0;
    std::int64_t end = 0;
};

// A scan that ran out of the bytes of a block in memory: the record is left to the reader's own scan.
inline constexpr int incomplete = -1;

struct RawRecord {
    std::array<RawField, table_slots + 1> field;
    int count = 0;
    std::int64_t pieces = 0;  // nodes the values fill, without spares
    std::int32_t length = 0;
    int status = record_status::read;  // or an I/O code, or incomplete
};

// What a source gives when the scan reaches the end of its bytes.
enum class More { bytes, end_of_file, failed, out_of_bytes };

#include "datastore/record_scan_body.h"  // bits_set and scan_record for any x86-64 (SSE2)
// The same compiled again for processors with AVX2, POPCNT and BMI2, chosen at run time (scan_any): 32
// bytes a compare and a popcount in one instruction.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__AVX2__)
#define TALYX_SCAN_V3 1
#pragma GCC push_options
#pragma GCC target("avx2,popcnt,bmi,bmi2")
#define TALYX_SCAN_WIDE 1
namespace v3 {
#include "datastore/record_scan_body.h"
}  // namespace v3
#undef TALYX_SCAN_WIDE
#pragma GCC pop_options
#endif

// Whether this processor runs the second compilation.
inline bool scan_v3() {
#if defined(TALYX_SCAN_V3)
    static const bool yes =
        __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt") && __builtin_cpu_supports("bmi2");
    return yes;
#else
    return false;
#endif
}

// scan_record as this processor runs it fastest.
template <class Source>
inline void scan_any(Source& src, std::int64_t p, int item_count, std::uint8_t separator,
                     const std::uint16_t* next_read, RawRecord& r) {
#if defined(TALYX_SCAN_V3)
    if (scan_v3()) return v3::scan_record(src, p, item_count, separator, next_read, r);
#endif
    scan_record(src, p, item_count, separator, next_read, r);
}

// The pointer entry of id (the reader's pointer block, read on as needed): 0, 100 beyond the file or
// the I/O code.
[[nodiscard]] int pointer_entry(RecordStream& s, std::int32_t id, std::int32_t& offset);
// The same when id's entry is in the pointer block already (false, nothing read, when it is not).
inline bool held_pointer_entry(const RecordStream& s, std::int32_t id, std::int32_t& offset) {
    if (id < 1 || id < s.first_id || id >= s.first_id + s.entries) return false;
    const auto* b =
        reinterpret_cast<const unsigned char*>(s.pointer_block.data()) + static_cast<std::size_t>(id - s.first_id) * 4;
    offset = static_cast<std::int32_t>(static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
                                       static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24);
    return true;
}

// A buffer of trivial elements left uninitialized: the scan's buffers are written before they are read,
// so sizing one writes nothing, runs no loop over its elements, and leaves its first page faults to the
// workers that touch it first.
template <class T>
class ScanBuffer {
public:
    T* data() { return items.get(); }
    const T* data() const { return items.get(); }
    std::size_t size() const { return count; }
    T& operator[](std::size_t i) { return items[i]; }
    const T& operator[](std::size_t i) const { return items[i]; }
    // At least n elements; with keep the first size() keep their values, else all are left unset.
    void hold(std::size_t n, bool keep = false) {
        if (n <= count) return;
        auto more = std::make_unique_for_overwrite<T[]>(n);
        if (keep && count > 0) std::memcpy(more.get(), items.get(), count * sizeof(T));
        items = std::move(more);
        count = n;
    }

private:
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
    std::unique_ptr<T[]> items;
    std::size_t count = 0;
};

// A record the workers scanned: its start, length, nodes and field count as the reader's own scan
// gives them, and whether that scan could be done in the block.
// Written by a worker at every scan of its block (no initial values: the results are left uninitialized
// until then): offset, state and line_len always, the rest as they apply.
struct AheadRecord {
    std::int32_t offset;
    std::int32_t length;
    std::int32_t pieces;
    std::uint16_t count;
    std::uint8_t state;  // ahead_state
    std::uint8_t share;  // the share whose lines hold this record's line
    std::uint32_t line_at;
    std::uint32_t line_len;  // 0: no line built
};
namespace ahead_state {
inline constexpr std::uint8_t elsewhere = 0;  // not in the block: the reader reads it itself
inline constexpr std::uint8_t complete = 2;
inline constexpr std::uint8_t left = 3;  // crosses the block's end, or not at a record start
}  // namespace ahead_state

inline constexpr std::size_t auto_block = std::size_t{1} << 20;
inline constexpr std::size_t auto_tail = std::size_t{64} << 10;  // more than the longest record of 512 items
inline constexpr std::size_t ahead_distance = 8;                 // records: how far ahead the caller prefetches

// The scan ahead's state is laid out by who writes it: what the caller's thread writes per record
// (CallerPlace), what the workers write (each block's found part), what both only read while a pass runs
// (PassSettings, each block's plan) and what the mutex guards (the tasks and each block's progress) are
// types aligned to cache lines of their own, so that one side's writes never take a line the other side
// reads at every record (the caller's write of its place at every record once shared a line with the line
// builder the workers read, and both cross tables through the program took three times as long).
inline constexpr std::size_t cache_line = 64;

// One block of the ring, in three parts by who writes them. The caller's thread fills the plan and sizes
// the found parts' buffers, then hands the block over (its read task queued under the mutex); the
// workers write the found parts; the caller reads them once it has seen the block finished under the
// mutex, and changes nothing of the block until then.
// A share summed up by the run builder: summary_len 0 when it was not (declined, or a record left).
struct RunFound {
    std::size_t summary_len = 0;
    std::int32_t most_pieces = 0;
};
struct alignas(cache_line) BlockPlan {  // written by the caller's thread only
    std::int64_t from = 0;              // file offset of found.bytes[0]
    std::int64_t start = 0;             // records starting in [start, start + block) are scanned here
    std::int32_t first_id = 0;          // IDs first_id .. first_id + count - 1 are the block's
    std::size_t count = 0;              //
    std::vector<std::int32_t> offsets;  // per ID: its record's offset, -1 when not in the block
    std::size_t shares = 0;             // its records are scanned in this many shares
    bool filled = false;                // handed over for the current pass
    bool scanned = false;               // seen finished: found may be read (not read by the workers)
};
struct alignas(cache_line) BlockProgress {  // guarded by ScanAhead::m
    int unscanned = 0;                      // shares not yet scanned (queued by the block's read)
    bool read_failed = false;               // the read of the block's bytes failed: none of it was scanned
};
struct alignas(cache_line) BlockFound {  // written by the workers while the block is in flight
    ScanBuffer<char> bytes;
    std::size_t len = 0;
    bool file_end = false;                // the bytes reach the end of the file
    ScanBuffer<AheadRecord> records;      // per ID: what the workers found (the first plan.count are the block's)
    ScanBuffer<std::uint32_t> places;     // stride per record
    std::vector<ScanBuffer<char>> lines;  // per share: the lines its records were built into
    std::vector<ScanBuffer<char>> runs;   // per share: its run's summary (a builder with a run builder)
    std::vector<RunFound> run_found;      // per share: the summary's length and the records' most nodes
};
struct AheadBlock {
    BlockPlan plan;
    BlockProgress progress;
    BlockFound found;
};

// A worker's task: the read of a block's bytes (which then queues the block's shares), a share, or a
// lent task (run set: run(arg), then lent->finished).
struct ScanTask {
    AheadBlock* block = nullptr;
    bool read = false;
    std::size_t from = 0, to = 0;  // records of the share
    std::size_t share = 0;
    void (*run)(void*) = nullptr;
    void* arg = nullptr;
    LentTask* lent = nullptr;
};

// Room a worker (or the caller, doing tasks while it waits) reuses from share to share: the raw fields of
// a record, and its fields as views for a line builder (slots 1 .. set_upto may hold views of the pass
// numbered pass; every other slot is empty).
struct WorkerRoom {
    RawRecord raw;
    std::array<std::string_view, table_slots + 1> field{};
    int set_upto = 0;
    std::uint64_t pass = 0;
};

// The count of tasks the workers wait on; a worker woken for a task that was dropped finds none and
// waits again. A POSIX semaphore: its post never waits, where the signal of a condition variable can
// wait for the waiters it woke before. std::counting_semaphore of GCC 12's libstdc++ (Debian 12's) can
// lose a wakeup: a waiter whose try failed reads the count again before it sleeps, so a release landing
// between the two leaves it asleep on the new count, and later releases wake only when the count was 0
// (the stop of the workers then waited for ever under ThreadSanitizer).
struct TaskCount {
    sem_t count;
    TaskCount() { sem_init(&count, 0, 0); }
    ~TaskCount() { sem_destroy(&count); }
    TaskCount(const TaskCount&) = delete;
    TaskCount& operator=(const TaskCount&) = delete;
    void release(std::size_t n = 1) {
        for (std::size_t k = 0; k < n; ++k) sem_post(&count);
    }
    void acquire() {
        while (sem_wait(&count) != 0) {  // only a signal breaks the wait: wait again
        }
    }
};

// What the workers read of a pass. The caller's thread sets it only while no block is in flight.
struct alignas(cache_line) PassSettings {
    const DosFile* data = nullptr;  // the data file, read at offsets (file_read_at)
    std::uint64_t number = 0;       // counts the passes begun (a worker's views belong to one)
    std::size_t block_bytes = auto_block;
    std::size_t tail_bytes = auto_tail;
    int item_count = 0;
    std::uint8_t separator = ',';
    NextRead next_read{};
    std::vector<int> wanted;  // empty: every slot from 1
    std::size_t stride = 1;
    LineBuilder builder;
};

// Where the caller's thread stands in the pass; the workers never look at it.
struct alignas(cache_line) CallerPlace {
    enum class Mode { idle, running, off } mode = Mode::idle;
    std::size_t current = 0;    // the block the caller reads from
    std::int32_t expected = 0;  // the ID the caller should ask next
    std::int32_t next_id = 0;   // the first ID no block holds yet
    bool ids_ended = false;     // the pointer file ended (or failed) at next_id
    std::int64_t data_size = 0;
};

// Each part starts a line and fills its lines to the end: nothing else shares them, wherever it stands.
template <class Part>
inline constexpr bool owns_its_lines = alignof(Part) == cache_line && sizeof(Part) % cache_line == 0;
static_assert(owns_its_lines<BlockPlan> && owns_its_lines<BlockProgress> && owns_its_lines<BlockFound> &&
              owns_its_lines<AheadBlock> && owns_its_lines<PassSettings> && owns_its_lines<CallerPlace>);

}  // namespace stream_scan

// The workers and their ring of blocks. One stream uses them at a time; between passes they wait,
// kept in the data store's state (record_stream_ahead.cpp tells the whole protocol).
struct ScanAhead {
    std::vector<std::thread> workers;  // started once, joined by ScanAheadStop

    alignas(
        stream_scan::cache_line) std::mutex m;  // guards the tasks, busy, dropping, stopping and every block's progress
    std::deque<stream_scan::ScanTask> tasks;
    int busy = 0;           // tasks a worker has taken and not finished
    bool dropping = false;  // drain() is dropping the blocks in flight: a finished read queues no shares
    bool stopping = false;
    std::condition_variable done;   // a block finished, or the last busy task while dropping
    stream_scan::TaskCount queued;  // one count per task queued, and one per worker at the stop

    std::vector<stream_scan::AheadBlock> ring;  // sized to the workers when they start
    stream_scan::PassSettings pass;
    stream_scan::CallerPlace caller;
    std::unique_ptr<stream_scan::WorkerRoom> caller_room;  // the caller's thread's, for the tasks it does
};
// Allocated on its own lines too (new of an over-aligned type), so the workers' vector before the mutex
// shares a line with nothing the pass writes.
static_assert(alignof(ScanAhead) == stream_scan::cache_line);

namespace stream_scan {

// A place packed in 32 bits: the value's offset in the block's bytes above, the bytes kept below.
inline constexpr int place_shift = 8;

// The scanned record id when it is the next in order and complete: its places (one per wanted slot,
// every slot from 1 when all are wanted) and the block's bytes they point into. record is null when the
// reader must read id itself.
struct AheadHit {
    const AheadRecord* record = nullptr;
    const std::uint32_t* places = nullptr;
    const char* bytes = nullptr;
    const char* line = nullptr;  // the record's line when one was built
};
// Record i of block b, seen scanned (a hit when the workers found it complete).
inline AheadHit hit_of(const ScanAhead& a, const AheadBlock& b, std::size_t i) {
    const AheadRecord& rec = b.found.records[i];
    if (rec.state != ahead_state::complete) return {};
    const char* line = rec.line_len != 0 ? b.found.lines[rec.share].data() + rec.line_at : nullptr;
    if (line != nullptr) __builtin_prefetch(line + 4 * 64);
    return AheadHit{&rec, b.found.places.data() + i * a.pass.stride, b.found.bytes.data(), line};
}
AheadHit ahead_record_moving_on(RecordStream& s, std::int32_t id);  // every case but the next of a scanned block
inline AheadHit ahead_record(RecordStream& s, std::int32_t id) {
    ScanAhead& a = *s.ahead;
    CallerPlace& at = a.caller;
    const AheadBlock& b = a.ring[at.current];
    const auto i = static_cast<std::size_t>(id - b.plan.first_id);
    if (id != at.expected || at.mode != CallerPlace::Mode::running || !b.plan.scanned || i >= b.plan.count)
        return ahead_record_moving_on(s, id);
    ++at.expected;
    // What the next records need, on its way while this one is counted: their results (from the workers'
    // caches), and their places and bytes when the caller reads their fields.
    __builtin_prefetch(&b.found.records[i] + 2 * ahead_distance);
    if (!a.pass.builder.only_line) {
        __builtin_prefetch(b.found.places.data() + (i + ahead_distance) * a.pass.stride);
        if (i + ahead_distance < b.plan.count && b.plan.offsets[i + ahead_distance] >= 0) {
            const char* next = b.found.bytes.data() + (b.plan.offsets[i + ahead_distance] - b.plan.from);
            __builtin_prefetch(next);
            __builtin_prefetch(next + 64);
        }
    }
    return hit_of(a, b, i);  // built where the caller wants it: a copy through the stack stalls the loads
}
// The run summed up from record from of block to record to (a whole share), for stream_run.
struct RunHit {
    const AheadBlock* block = nullptr;  // null: no run at the ID
    std::size_t from = 0, to = 0, share = 0;
};
// The run starting at id, the next ID in order, ending by last_id (the pass begun if it was not).
RunHit ahead_run(RecordStream& s, std::int32_t id, std::int32_t last_id);
// The caller has read the run: the next ID in order is the one after it.
void take_run(RecordStream& s, const RunHit& hit);
// The workers the automatic setting starts on a data file of size bytes (0: none).
unsigned automatic_workers(std::int64_t size);
// n workers: the kept ones when there are n of them, else new ones (none when a thread cannot be started).
ScanAheadHold workers_for(unsigned n);
// At the open: the workers for this stream when the file is large enough (the kept ones when they
// fit the setting, else new ones); s.ahead stays empty otherwise, and when a thread cannot be started.
void start_scan_ahead(RecordStream& s);
// The wanted slots changed: blocks in flight are finished and dropped; the next read starts afresh.
void restart_scan_ahead(RecordStream& s);
// At the close: blocks in flight are dropped and the workers, idle, are kept in the data store's state
// for the next pass.
void keep_scan_ahead(RecordStream& s);

}  // namespace stream_scan
}  // namespace talyx
