// The scan ahead of the streaming reader: a few worker threads find the fields of the records of the
// next blocks while the caller works through the current one.
//
// The caller's thread reads the pointer file and decides each block: where it starts (at the record of
// the next ID in order), and which IDs it holds (those whose pointer entries start a record inside it).
// It hands the block to the workers: one of them reads the block's bytes from the data file at that
// offset (file_read_at, the DOS layer's one call made for another thread: the caller's thread keeps the
// file's position and buffer to itself) and queues the block's shares of records; the workers scan the
// bytes in memory and write each record's result into its own place of the block. The caller waits for
// a block when it reaches it. Tasks are queued under a mutex and counted on a semaphore the workers
// wait on; a block's last share (or its failed read) wakes the caller through a condition variable (a
// block holds thousands of records). A ring of blocks keeps the workers a few blocks ahead. A block
// whose read failed switches the scan ahead off: the reader reads on alone, through its own calls, and
// meets the failure there if it stays.
//
// An ID whose entry points elsewhere (a moved record), a record that crosses the block's end by more
// than the tail read with it, or one that does not start after CR LF, is left to the reader's own
// scan, as is every record once the IDs come out of order.
#include <signal.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#include "datastore/record_stream_internal.h"
#include "datastore/store_state.h"

namespace talyx {

namespace {

using stream_scan::AheadBlock;
using stream_scan::AheadRecord;
using stream_scan::auto_block;
using stream_scan::auto_tail;
using stream_scan::ring_blocks;
using stream_scan::ScanTask;
namespace ahead_state = stream_scan::ahead_state;

constexpr std::int64_t auto_threshold = std::int64_t{2} << 20;
constexpr unsigned max_auto_workers = 6;
constexpr std::size_t share_records = 4096;  // a share is worth waking a worker for
constexpr std::size_t max_shares = 255;      // a record names its share in a byte
constexpr std::size_t max_records_per_block = std::size_t{1} << 16;
constexpr std::size_t max_places_per_block = std::size_t{1} << 19;  // 2 MiB of places
constexpr std::size_t max_block = std::size_t{8} << 20;             // places pack offsets in 24 bits
constexpr std::size_t max_tail = std::size_t{1} << 20;
constexpr int elsewhere_run = 16;  // IDs in a row not in the block: the next block starts where they are

}  // namespace

void set_scan_ahead(const ScanAheadSetting& chosen) { store().scan_ahead = chosen; }

bool stream_line_stays(const RecordStream& s, std::int32_t next_id) {
    if (!s.ahead || s.line.empty()) return false;
    const ScanAhead& a = *s.ahead;
    const AheadBlock& b = a.ring[a.current];
    return a.mode == ScanAhead::Mode::running && next_id == a.expected && b.scanned &&
           static_cast<std::size_t>(next_id - b.first_id) < b.count;
}

namespace {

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

// Room a worker reuses from share to share: the raw fields of a record, and its fields as views for a
// line builder (slots 1 .. set_upto may hold views of the pass numbered pass; every other slot is empty).
struct WorkerRoom {
    stream_scan::RawRecord raw;
    std::array<std::string_view, table_slots + 1> field{};
    int set_upto = 0;
    std::uint64_t pass = 0;
};

// A share's lines grow by an eighth beyond what is needed, not twofold: the ring's blocks hold them all.
// keep: the lines built so far stay (a worker growing them mid-share).
void hold_bytes(stream_scan::ScanBuffer<char>& lines, std::size_t need, bool keep) {
    if (lines.size() >= need) return;
    lines.hold(need + need / 8, keep);
}

// The record's line, built from its fields as the caller would see them (views straight from the raw
// fields), into the share's lines.
void build_line(const ScanAhead& a, AheadBlock& b, std::size_t share, AheadRecord& rec, WorkerRoom& room) {
    stream_scan::ScanBuffer<char>& lines = b.lines[share];
    const std::size_t at = rec.line_at;
    hold_bytes(lines, at + a.builder.room, true);
    auto& field = room.field;
    if (room.pass != a.pass) {  // another pass may have asked for other slots
        field.fill({});
        room.set_upto = 0;
        room.pass = a.pass;
    }
    const char* const base = b.bytes.data() - b.from;
    auto view = [&](int k) {
        const stream_scan::RawField& f = room.raw.field[static_cast<std::size_t>(k)];
        return std::string_view(base + f.at, f.kept);
    };
    const int count = rec.count;
    if (a.wanted.empty()) {
        for (int k = 1; k <= count; ++k) field[static_cast<std::size_t>(k)] = view(k);
        for (int k = count + 1; k <= room.set_upto; ++k) field[static_cast<std::size_t>(k)] = {};
        room.set_upto = count;
    } else {
        for (const int k : a.wanted) field[static_cast<std::size_t>(k)] = k <= count ? view(k) : std::string_view();
        room.set_upto = std::max(room.set_upto, a.wanted.back());
    }
    const char* end = a.builder.build(lines.data() + at, field.data(), rec.length, a.builder.context);
    rec.line_len = static_cast<std::uint32_t>(end - (lines.data() + at));
}

void scan_share(const ScanAhead& a, AheadBlock& b, const ScanTask& t, WorkerRoom& room) {
    const BlockSource source{b.bytes.data() - b.from, b.from + static_cast<std::int64_t>(b.len), b.file_end};
    const std::size_t first = t.from, end = t.to;
    stream_scan::RawRecord& raw = room.raw;
    std::uint32_t line_at = 0;
    for (std::size_t i = first; i < end; ++i) {
        AheadRecord& rec = b.records[i];
        rec.line_len = 0;
        rec.offset = b.offsets[i];
        if (rec.offset < 0) {
            rec.state = ahead_state::elsewhere;
            continue;
        }
        const std::int64_t p = rec.offset;
        // A record starts at the beginning of the file or right after CR LF.
        if (p > 0 && (source.base_at[p - 2] != stream_scan::cr || source.base_at[p - 1] != stream_scan::lf)) {
            rec.state = ahead_state::left;
            continue;
        }
        stream_scan::scan_record(source, p, a.item_count, a.separator, a.next_read.data(), raw);
        if (raw.status != record_status::read) {
            rec.state = ahead_state::left;
            continue;
        }
        rec.length = raw.length;
        rec.pieces = static_cast<std::int32_t>(raw.pieces);
        rec.count = static_cast<std::uint16_t>(raw.count);
        rec.state = ahead_state::complete;
        if (a.builder.build != nullptr) {
            rec.share = static_cast<std::uint8_t>(t.share);
            rec.line_at = line_at;
            build_line(a, b, t.share, rec, room);
            line_at += rec.line_len;
            if (a.builder.only_line && rec.line_len != 0) continue;  // the caller reads the line alone
        }
        std::uint32_t* out = b.places.data() + i * a.stride;
        if (a.wanted.empty()) {
            for (int k = 1; k <= raw.count; ++k) out[k - 1] = packed(raw.field[static_cast<std::size_t>(k)], b.from);
        } else {
            for (std::size_t j = 0; j < a.wanted.size(); ++j)
                if (const int k = a.wanted[j]; k <= raw.count)
                    out[j] = packed(raw.field[static_cast<std::size_t>(k)], b.from);
        }
    }
}

// A worker reads the bytes of block b (from b.from: the two bytes before its first record, the block and
// the tail), then queues its shares; a failed read leaves the block unscanned and marked.
void read_block(ScanAhead& a, AheadBlock& b) {
    const std::size_t want = a.block_bytes + a.tail_bytes + static_cast<std::size_t>(b.start - b.from);
    std::size_t got = 0;
    const bool read = file_read_at(*a.data, b.from, b.bytes.data(), want, got) == io::ok;
    b.len = got;
    b.file_end = got < want;
    std::size_t shares = 0;  // taken under the lock: once the shares are queued the block may be refilled
    {
        std::lock_guard lock(a.m);
        if (!read) {
            b.read_failed = true;
            b.pending = 0;
            a.done.notify_all();
            return;
        }
        const std::size_t n = b.count;
        shares = b.shares;
        for (std::size_t k = 0; k < shares; ++k)
            a.tasks.push_back(ScanTask{&b, false, n * k / shares, n * (k + 1) / shares, k});
    }
    for (std::size_t k = 0; k < shares; ++k) a.queued.post();
}

void work(ScanAhead& a) {
    auto room = std::make_unique<WorkerRoom>();
    for (;;) {
        a.queued.wait();
        ScanTask t;
        {
            std::lock_guard lock(a.m);
            if (a.stopping) return;
            if (a.tasks.empty()) continue;  // the share was dropped when the blocks in flight were
            t = a.tasks.front();
            a.tasks.pop_front();
        }
        if (t.read) {
            read_block(a, *t.block);
            continue;
        }
        scan_share(a, *t.block, t, *room);
        std::lock_guard lock(a.m);
        if (--t.block->pending == 0) a.done.notify_all();
    }
}

void wait_for(ScanAhead& a, const AheadBlock& b) {
    std::unique_lock lock(a.m);
    a.done.wait(lock, [&] { return b.pending == 0; });
}

// No block in flight any more: queued shares are dropped, shares being scanned are waited for.
void drain(ScanAhead& a) {
    std::unique_lock lock(a.m);
    for (const ScanTask& t : a.tasks) {
        if (t.read) {
            t.block->pending = 0;  // none of its shares was queued
            t.block->read_failed = true;
        } else {
            --t.block->pending;
        }
    }
    a.tasks.clear();
    a.done.wait(lock, [&] {
        return std::all_of(a.ring.begin(), a.ring.end(), [](const AheadBlock& b) { return b.pending == 0; });
    });
    for (AheadBlock& b : a.ring) b.filled = false;
}

bool in_block(std::int64_t p, std::int64_t start, std::size_t block) {
    return p >= start && p < start + static_cast<std::int64_t>(block);
}

// Fills block b with the next IDs in order and hands it to the workers. An ID belongs to the block
// while its record starts inside it; the first one that starts just after it (and is not a lone moved
// record, the one after it being back inside) begins the next block. A block's read fails on the worker
// that makes it (read_failed), not here.
void fill_block(ScanAhead& a, RecordStream& s, AheadBlock& b) {
    b.filled = false;
    b.scanned = false;
    if (a.ids_ended) return;
    std::int32_t p = 0;
    if (stream_scan::pointer_entry(s, a.next_id, p) != io::ok) {
        a.ids_ended = true;
        return;
    }
    b.start = std::clamp<std::int64_t>(p, 0, a.data_size);
    b.from = std::max<std::int64_t>(b.start - 2, 0);
    b.bytes.hold(a.block_bytes + a.tail_bytes + 2);
    b.read_failed = false;
    b.first_id = a.next_id;
    b.offsets.clear();
    const std::size_t cap = std::max<std::size_t>(1, std::min(max_records_per_block, max_places_per_block / a.stride));
    const std::int64_t beyond = b.start + static_cast<std::int64_t>(a.block_bytes);
    int run = 0;  // IDs in a row not in the block
    std::int32_t id = a.next_id;
    for (; b.offsets.size() < cap; ++id) {
        if (id != b.first_id && !stream_scan::held_pointer_entry(s, id, p) &&
            stream_scan::pointer_entry(s, id, p) != io::ok) {
            a.ids_ended = true;
            break;
        }
        const bool valid = p >= 0 && p != 1 && p <= a.data_size;
        if (valid && in_block(p, b.start, a.block_bytes)) {
            b.offsets.push_back(p);
            run = 0;
        } else {
            if (valid && in_block(p, beyond, a.block_bytes)) {
                std::int32_t after = 0;
                if (stream_scan::pointer_entry(s, id + 1, after) != io::ok || !in_block(after, b.start, a.block_bytes))
                    break;
            }
            if (++run > elsewhere_run) break;
            b.offsets.push_back(-1);
        }
    }
    a.next_id = id;
    const std::size_t n = b.offsets.size();
    b.count = n;
    // The results stay where the workers wrote them: sized once, never written here (a write would have
    // to take the cache lines back from the workers' caches).
    b.records.hold(n);
    b.places.hold(n * a.stride);
    const std::size_t shares =
        std::clamp<std::size_t>(n / share_records, 1, std::min<std::size_t>(a.workers.size(), max_shares));
    if (b.lines.size() < shares) b.lines.resize(shares);
    if (a.builder.build != nullptr) {  // lines about as long as the records' bytes, unless the builder says
        const std::size_t share_bytes = a.builder.per_record != 0 ? (n / shares + 1) * a.builder.per_record
                                                                  : (a.block_bytes + a.tail_bytes) / shares;
        for (std::size_t k = 0; k < shares; ++k) hold_bytes(b.lines[k], share_bytes + a.builder.room, false);
    }
    b.shares = shares;
    {
        std::lock_guard lock(a.m);
        a.tasks.push_back(ScanTask{&b, true, 0, 0, 0});  // the read queues the shares
        b.pending = static_cast<int>(shares);
    }
    a.queued.post();
    b.filled = true;
}

void switch_off(ScanAhead& a) {
    drain(a);
    a.mode = ScanAhead::Mode::off;
}

// The first read of a pass: the ring filled from id on, with what the workers need from the stream.
void begin(ScanAhead& a, RecordStream& s, std::int32_t id) {
    a.data = &s.data;
    ++a.pass;
    a.item_count = s.item_count;
    a.separator = s.separator;
    a.next_read = s.next_read;
    a.wanted = s.wanted_slots;
    a.stride = a.wanted.empty() ? static_cast<std::size_t>(s.item_count + 1) : a.wanted.size();
    a.builder = s.line_builder;
    a.expected = id;
    a.next_id = id;
    a.ids_ended = false;
    a.current = 0;
    for (AheadBlock& b : a.ring) fill_block(a, s, b);
    a.mode = ScanAhead::Mode::running;
}

}  // namespace

void ScanAheadStop::operator()(ScanAhead* a) const {
    {
        std::lock_guard lock(a->m);
        a->stopping = true;
    }
    for (std::size_t k = 0; k < a->workers.size(); ++k) a->queued.post();
    for (std::thread& t : a->workers) t.join();
    for (AheadBlock& b : a->ring) {  // the tasks still queued go with the workers: no block is in flight
        b.pending = 0;
        b.filled = false;
    }
    store().spare_ring = std::move(a->held);  // for the next pass
    delete a;
}

void ScanRingFree::operator()(ScanRing* r) const { delete r; }

namespace {

// Sizes a block's buffers for blocks of block_bytes with tail_bytes, records of up to slots places and
// up to workers shares, before the workers start: nothing is written (the buffers leave their elements
// uninitialized) and nothing is asked of the system during the pass, where it would wait on the
// workers' page faults. A block holds at most one record per two of its bytes (each ends with CR LF),
// but for IDs whose records lie elsewhere: a block that holds more grows its buffers when it is filled.
void size_block(AheadBlock& b, std::size_t block_bytes, std::size_t tail_bytes, std::size_t slots,
                std::size_t workers) {
    const std::size_t bytes = block_bytes + tail_bytes + 2;
    const std::size_t records =
        std::min(max_records_per_block, block_bytes / 2 + static_cast<std::size_t>(elsewhere_run) + 1);
    b.bytes.hold(bytes);
    b.offsets.reserve(records);
    b.records.hold(records);
    b.places.hold(std::min(max_places_per_block, records * slots));
    const std::size_t shares = std::min(workers, max_shares);
    if (b.lines.size() < shares) b.lines.resize(shares);
    for (std::size_t k = 0; k < shares; ++k) b.lines[k].hold(bytes / 2);
}

}  // namespace

namespace stream_scan {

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
        const unsigned cores = std::thread::hardware_concurrency();
        if (s.data_size < auto_threshold || cores < 2) return;
        workers = std::min(cores - 1, max_auto_workers);
    }
    ScanRingHold ring = std::move(store().spare_ring);
    if (!ring) ring.reset(new ScanRing);
    const auto slots = static_cast<std::size_t>(s.item_count + 1);
    for (AheadBlock& b : ring->block) size_block(b, block_bytes, tail_bytes, slots, workers);
    auto a = std::unique_ptr<ScanAhead, ScanAheadStop>(new ScanAhead(std::move(ring)));
    a->block_bytes = block_bytes;
    a->tail_bytes = tail_bytes;
    a->data_size = s.data_size;
    // The workers take no signal sent to the program (the terminal's handlers run on the caller's
    // thread); a fault of their own still reaches them.
    sigset_t quiet, before;
    sigfillset(&quiet);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP}) sigdelset(&quiet, sig);
    pthread_sigmask(SIG_BLOCK, &quiet, &before);
    bool started = true;
    try {
        for (unsigned k = 0; k < workers; ++k) a->workers.emplace_back(work, std::ref(*a));
    } catch (const std::system_error&) {
        started = false;  // the workers started so far are joined: the reader reads alone
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (started) s.ahead = std::move(a);
}

void restart_scan_ahead(RecordStream& s) {
    if (!s.ahead) return;
    drain(*s.ahead);
    s.ahead->mode = ScanAhead::Mode::idle;
}

AheadHit ahead_record_moving_on(RecordStream& s, std::int32_t id) {
    ScanAhead& a = *s.ahead;
    if (a.mode == ScanAhead::Mode::off) return {};
    if (a.mode == ScanAhead::Mode::idle) {
        if (id < 1) return {};
        begin(a, s, id);
    }
    if (id != a.expected) {
        switch_off(a);
        return {};
    }
    ++a.expected;
    for (;;) {
        AheadBlock& b = a.ring[a.current];
        if (!b.filled) return {};  // past the IDs of the pointer file
        if (!b.scanned) {
            wait_for(a, b);
            if (b.read_failed) {  // the reader reads on itself, and meets the failure itself if it stays
                switch_off(a);
                return {};
            }
            b.scanned = true;
        }
        const auto i = static_cast<std::size_t>(id - b.first_id);
        if (i < b.count) {
            const AheadRecord& rec = b.records[i];
            if (rec.state != ahead_state::complete) return {};
            return AheadHit{&rec, b.places.data() + i * a.stride, b.bytes.data(),
                            rec.line_len != 0 ? b.lines[rec.share].data() + rec.line_at : nullptr};
        }
        fill_block(a, s, b);  // this block is read through: it takes the next one
        a.current = (a.current + 1) % ring_blocks;
    }
}

}  // namespace stream_scan

}  // namespace talyx
