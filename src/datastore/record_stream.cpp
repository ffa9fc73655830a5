#include "datastore/record_stream.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "datastore/data_file.h"
#include "datastore/record_stream_internal.h"
#include "datastore/store_state.h"
#include "machine/memory_budget.h"
#include "program/program_state.h"

namespace talyx {

namespace {

using stream_scan::cr;
using stream_scan::lf;
using stream_scan::More;
using stream_scan::RawField;
using stream_scan::RawRecord;

constexpr std::size_t main_block = std::size_t{256} << 10;  // the sequential stream (stays in the cache)
constexpr std::size_t jump_block = std::size_t{8} << 10;    // a record found elsewhere
constexpr std::size_t side_block = std::size_t{64} << 10;   // what the side window grows to
constexpr std::int32_t pointer_entries = 1 << 16;
std::int64_t window_end(const StreamWindow& w) { return w.start + static_cast<std::int64_t>(w.len); }

// The sequential window holds the whole of a smaller file, with a byte to spare so that a record of all
// its bytes still fits (a record the window cannot hold takes the slower way); the pointer block the
// whole of a smaller pointer file. A small data set so reads exactly as a large one, in one read each.
std::size_t main_capacity(const RecordStream& s) {
    return static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(main_block), s.data_size + 1));
}
std::int32_t block_entries(std::int64_t pointer_size) {
    if (pointer_size < 0) return pointer_entries;
    return static_cast<std::int32_t>(std::min<std::int64_t>(pointer_entries, pointer_size / 4 + 1));
}

// Reads the window afresh from offset at.
int load_window(DosFile& f, StreamWindow& w, std::int64_t at, std::size_t capacity) {
    if (w.bytes.size() < capacity) w.bytes.resize(capacity);
    w.loaded = false;
    w.start = at;
    w.len = 0;
    if (file_pos(f) != at)
        if (int rc = file_seek(f, at)) return rc;
    std::size_t got = 0;
    if (int rc = file_read(f, w.bytes.data(), capacity, got)) return rc;
    w.len = got;
    w.loaded = true;
    return io::ok;
}

// Moves the window on past its end, keeping the bytes from keep_from (the start of the record being
// read) when they fit. Gives the number of new bytes through got (0 at the end of the file).
int advance_window(DosFile& f, StreamWindow& w, std::int64_t keep_from, std::size_t capacity, std::size_t& got) {
    got = 0;
    if (w.bytes.size() < capacity) w.bytes.resize(capacity);
    const std::int64_t end = window_end(w);
    std::size_t keep = keep_from >= w.start && keep_from < end ? static_cast<std::size_t>(end - keep_from) : 0;
    if (keep >= w.bytes.size()) keep = 0;  // a record longer than the window: its values are fetched afterwards
    if (keep > 0) std::memmove(w.bytes.data(), w.bytes.data() + (w.len - keep), keep);
    w.start = end - static_cast<std::int64_t>(keep);
    w.len = keep;
    if (file_pos(f) != end)
        if (int rc = file_seek(f, end)) return rc;
    if (int rc = file_read(f, w.bytes.data() + keep, w.bytes.size() - keep, got)) return rc;
    w.len += got;
    return io::ok;
}

// The reader's window as a scan's source: moved on past its end, keeping the record's bytes.
struct WindowSource {
    DosFile& f;
    StreamWindow& w;
    std::size_t capacity;
    const char* base() const { return w.bytes.data() - w.start; }  // base()[offset] is the byte at that offset
    std::int64_t end() const { return window_end(w); }
    More more(std::int64_t p, int& rc) {
        std::size_t got = 0;
        rc = advance_window(f, w, p, capacity, got);
        if (rc != io::ok) return More::failed;
        return got == 0 ? More::end_of_file : More::bytes;
    }
};

void scan_record(DosFile& f, StreamWindow& w, std::size_t capacity, std::int64_t p, int item_count,
                 std::uint8_t separator, const std::uint16_t* next_read, RawRecord& r) {
    WindowSource source{f, w, capacity};
    stream_scan::scan_any(source, p, item_count, separator, next_read, r);
}

// Empties the slots as read_record does before it reads: false when not one node is free (the slots
// then keep their nodes). What the slots held is given back by the caller (giving), together with what
// the next record takes, in one step.
bool empty_charges(RecordStream& s, const Pc98& m, std::int64_t& free_bytes, std::int64_t& giving) {
    if (s.wanted_slots.empty()) {
        for (int i = 1; i <= s.stored; ++i) s.field[static_cast<std::size_t>(i)] = {};
    } else {
        for (int i : s.wanted_slots) s.field[static_cast<std::size_t>(i)] = {};
    }
    free_bytes = mem_free(m);
    giving = 0;
    if (free_bytes < node_bytes) return false;
    giving = s.held;
    s.held = 0;
    s.stored = 0;
    return true;
}

// next_read for a caller that reads every slot.
const NextRead& every_slot() {
    static const NextRead every = [] {
        NextRead n{};
        for (std::size_t c = 0; c < n.size(); ++c) n[c] = static_cast<std::uint16_t>(c + 1);
        return n;
    }();
    return every;
}

// The raw fields of the record being read on the caller's thread (the workers have their own). A
// static outside the data store's state on purpose: it holds nothing from one read to the next (each
// scan writes every field it gives), so there is nothing a reset would clear, and one per program keeps
// its 12 KB off every stream.
RawRecord& raw_record() {
    static RawRecord r;
    return r;
}

}  // namespace

namespace stream_scan {

int pointer_entry(RecordStream& s, std::int32_t id, std::int32_t& offset) {
    if (id < 1) return io::read_past_end;
    if (id < s.first_id || id >= s.first_id + s.entries) {
        s.pointer_block.resize(static_cast<std::size_t>(s.block_entries) * 4);
        s.first_id = id;
        s.entries = 0;
        const std::int64_t at = static_cast<std::int64_t>(id - 1) * 4;
        if (file_pos(s.pointers) != at)
            if (int rc = file_seek(s.pointers, at)) return rc;
        std::size_t got = 0;
        if (int rc = file_read(s.pointers, s.pointer_block.data(), s.pointer_block.size(), got)) return rc;
        s.entries = static_cast<std::int32_t>(got / 4);
        if (id >= s.first_id + s.entries) return io::read_past_end;
    }
    (void)held_pointer_entry(s, id, offset);
    return io::ok;
}

}  // namespace stream_scan

bool open_record_stream(RecordStream& s) {
    const Definition& d = store().definition;
    return open_record_stream(s, {d.data_file_path, d.pointer_file_path, d.item_count, program().env.separator});
}

bool open_record_stream(RecordStream& s, const StreamFiles& files) {
    close_record_stream(s);
    s.item_count = files.item_count;
    s.separator = files.separator;
    if (file_open(s.pointers, files.pointer_file, OpenMode::read) != io::ok) return false;
    if (file_open(s.data, files.data_file, OpenMode::read) != io::ok) {
        close_quietly(s.pointers);
        return false;
    }
    if (file_open(s.moved, files.data_file, OpenMode::read) != io::ok || file_length(s.data, s.data_size) != io::ok) {
        close_quietly(s.pointers);
        close_quietly(s.data);
        if (s.moved.fd >= 0) close_quietly(s.moved);
        return false;
    }
    std::int64_t pointer_size = -1;
    if (file_length(s.pointers, pointer_size) != io::ok) pointer_size = -1;  // read in whole blocks
    s.block_entries = block_entries(pointer_size);
    s.wanted.fill(1);
    s.wanted_slots.clear();
    s.next_read = every_slot();
    s.first_id = 0;
    s.entries = 0;
    s.main.loaded = s.side.loaded = false;
    s.taken_ahead = 0;
    s.ahead_block = files.ahead_block_bytes;
    s.open = true;
    stream_scan::start_scan_ahead(s);
    return true;
}

void stream_only_fields(RecordStream& s, const std::vector<int>& slots) {
    s.wanted.fill(0);
    s.wanted_slots.clear();
    for (int i : slots)
        if (i >= 1 && i <= table_slots) {
            s.wanted[static_cast<std::size_t>(i)] = 1;
            s.wanted_slots.push_back(i);
        }
    std::sort(s.wanted_slots.begin(), s.wanted_slots.end());
    if (s.wanted_slots.empty()) s.wanted_slots.push_back(table_slots);  // none: a list that is never empty
    s.next_read.fill(static_cast<std::uint16_t>(table_slots + 2));      // above every slot: nothing more is read
    int from = 0;
    for (int i : s.wanted_slots) {
        for (int c = from; c < i; ++c) s.next_read[static_cast<std::size_t>(c)] = static_cast<std::uint16_t>(i);
        from = i;
    }
    stream_scan::restart_scan_ahead(s);
}

void close_record_stream(RecordStream& s) {
    stream_scan::keep_scan_ahead(s);  // the workers finish with the data file before it closes
    if (s.open) {
        close_quietly(s.pointers);
        close_quietly(s.data);
        close_quietly(s.moved);
        s.open = false;
    }
    s.nodes.fill(0);
    s.field.fill({});
    s.fields_set = false;
    s.line = {};
    s.stored = 0;
    if (s.held > 0) mem_give(s.held * node_bytes);
    s.held = 0;
}

namespace {

// The record's nodes replace the emptied slots' (giving) in one step, within the free memory measured.
[[gnu::always_inline]] inline void keep_charges(RecordStream& s, Pc98& m, std::int64_t pieces, int count,
                                                std::int64_t& giving) {
    const std::int64_t net = pieces - giving;
    if (net > 0) (void)mem_take(m, net * node_bytes);
    else if (net < 0) mem_give(m, -net * node_bytes);
    giving = 0;
    s.held = pieces;
    s.stored = count;
}

// The record the workers scanned, when the slots can be emptied and every store surely fits as on the
// reader's own fast path: the slots then hold the record's views, its nodes replace theirs. False, and
// nothing changed, otherwise.
bool take_scanned(RecordStream& s, Pc98& m, const stream_scan::AheadHit& hit) {
    const stream_scan::AheadRecord& r = *hit.record;
    const std::int64_t free_bytes = mem_free(m);
    if (free_bytes < node_bytes || free_bytes + s.held * node_bytes < (std::int64_t{r.pieces} + 1) * node_bytes)
        return false;
    auto view = [&](std::uint32_t place) {
        return std::string_view(hit.bytes + (place >> stream_scan::place_shift), place & 0xFFu);
    };
    if (hit.line != nullptr && s.line_builder.only_line) {  // the caller reads the line alone
        if (s.fields_set) s.field.fill({});
        s.fields_set = false;
    } else if (s.wanted_slots.empty()) {
        s.fields_set = true;
        for (int k = 1; k <= r.count; ++k) s.field[static_cast<std::size_t>(k)] = view(hit.places[k - 1]);
        for (int k = r.count + 1; k <= s.stored; ++k) s.field[static_cast<std::size_t>(k)] = {};
    } else {
        s.fields_set = true;
        for (std::size_t j = 0; j < s.wanted_slots.size(); ++j) {
            const int k = s.wanted_slots[j];
            s.field[static_cast<std::size_t>(k)] = k <= r.count ? view(hit.places[j]) : std::string_view();
        }
    }
    std::int64_t giving = s.held;
    keep_charges(s, m, r.pieces, r.count, giving);
    return true;
}

// stream_record with the emptied slots' nodes (giving) not yet given back: the fast path settles them
// with what the record takes, every other way gives them back first.
int read_streamed(RecordStream& s, Pc98& m, std::int32_t id, std::int32_t& length, std::int64_t free_bytes,
                  std::int64_t& giving, bool short_of_memory) {
    const int n = s.item_count;
    const bool emptied = !short_of_memory;  // false: the slots keep what they held, and so does the heap

    std::int32_t p = 0;
    if (int rc = stream_scan::pointer_entry(s, id, p)) return rc;
    if (p < 0 || p == 1 || p > s.data_size) return record_status::not_at_record_start;

    // The window that holds the record's first byte and the two bytes before it.
    const std::int64_t lo = std::max<std::int64_t>(p - 2, 0);
    auto fits = [&](const StreamWindow& w) { return w.loaded && lo >= w.start && p <= window_end(w); };
    StreamWindow* w = &s.main;
    DosFile* f = &s.data;
    const std::size_t main_bytes = main_capacity(s);
    std::size_t capacity = main_bytes;
    if (fits(s.main)) {
    } else if (fits(s.side)) {
        w = &s.side;
        f = &s.moved;
        capacity = side_block;
    } else if (s.main.loaded && lo >= s.main.start && lo <= window_end(s.main)) {  // just past the block
        std::size_t got = 0;
        if (int rc = advance_window(s.data, s.main, lo, main_bytes, got)) return rc;
    } else if (!s.main.loaded ||
               (lo > window_end(s.main) && lo < window_end(s.main) + static_cast<std::int64_t>(main_block))) {
        if (int rc = load_window(s.data, s.main, lo, main_bytes)) return rc;
    } else {  // elsewhere (a moved record): the stream stays where it is
        w = &s.side;
        f = &s.moved;
        capacity = side_block;
        if (int rc = load_window(s.moved, s.side, lo, jump_block)) return rc;
    }
    if (p > window_end(*w)) return record_status::not_at_record_start;  // the file ended early
    if (p > 0) {  // a record starts at the beginning of the file or right after CR LF
        const char* at = w->bytes.data() + (p - 2 - w->start);
        if (at[0] != cr || at[1] != lf) return record_status::not_at_record_start;
    }

    RawRecord& r = raw_record();
    scan_record(*f, *w, capacity, p, n, s.separator, s.next_read.data(), r);

    // Store the values as a value table would, charging the heap once for the record.
    const char* base = w->bytes.data() - w->start;
    std::int64_t from = w->start;
    const bool in_window = p >= from;  // false for a record longer than a block
    if (!short_of_memory && in_window && free_bytes + giving * node_bytes >= (r.pieces + 1) * node_bytes) {
        // Every store fits, spare node and all: each slot takes exactly the nodes its value fills.
        if (s.wanted_slots.empty()) {
            for (int k = 1; k <= r.count; ++k) {
                const RawField& fl = r.field[static_cast<std::size_t>(k)];
                s.field[static_cast<std::size_t>(k)] = std::string_view(base + fl.at, fl.kept);
            }
        } else {
            for (int k : s.wanted_slots) {
                if (k > r.count) continue;
                const RawField& fl = r.field[static_cast<std::size_t>(k)];
                s.field[static_cast<std::size_t>(k)] = std::string_view(base + fl.at, fl.kept);
            }
        }
        keep_charges(s, m, r.pieces, r.count, giving);
        length = r.length;
        return r.status;
    }
    if (giving > 0) mem_give(m, giving * node_bytes);
    giving = 0;
    // Short of memory (or a record longer than a block): store value by value, as read_record does.
    if (!s.wanted_slots.empty()) {  // every field's place is needed now
        if (p < w->start)
            if (int rc = load_window(*f, *w, lo, capacity)) return rc;
        scan_record(*f, *w, capacity, p, n, s.separator, every_slot().data(), r);
        base = w->bytes.data() - w->start;
        from = w->start;
    }
    if (emptied) std::fill(s.nodes.begin() + 1, s.nodes.begin() + 1 + std::max(s.stored, r.count), std::uint16_t{0});
    HeapTally tally = open_tally();
    std::int32_t record_length = r.length;
    for (int k = 1; k <= r.count; ++k) {
        const RawField& fl = r.field[static_cast<std::size_t>(k)];
        std::size_t kept = 0;
        const bool ok = charge_text(s.nodes[static_cast<std::size_t>(k)], fl.kept, tally, kept);
        s.stored = std::max(s.stored, k);
        if (kept > 0 && s.wanted[static_cast<std::size_t>(k)] != 0) {
            if (fl.at >= from) {
                s.field[static_cast<std::size_t>(k)] = std::string_view(base + fl.at, kept);
            } else {  // a record longer than the window: its earlier values are read again
                s.spill.resize(static_cast<std::size_t>(table_slots + 1) * max_text_length);
                char* slot = s.spill.data() + static_cast<std::size_t>(k) * max_text_length;
                std::size_t got = 0;
                DosFile& back = s.moved;  // the stream itself goes on where it is
                if (file_seek(back, fl.at) != io::ok || file_read(back, slot, kept, got) != io::ok || got != kept) {
                    settle_tally(tally);
                    return io::device_io_error;
                }
                s.field[static_cast<std::size_t>(k)] = std::string_view(slot, kept);
            }
        }
        if (!ok) {
            short_of_memory = true;
            if (k < r.count) record_length = static_cast<std::int32_t>(fl.end + 1 - p);
            break;
        }
    }
    settle_tally(tally);
    if (emptied) {
        s.held = 0;
        for (int k = 1; k <= s.stored; ++k) s.held += s.nodes[static_cast<std::size_t>(k)];
    }
    length = record_length;
    if (short_of_memory) return record_status::short_of_memory;
    return r.status;
}

}  // namespace

void stream_build_lines(RecordStream& s, const LineBuilder& builder) {
    s.line = {};
    if (builder.build == s.line_builder.build && builder.context == s.line_builder.context &&
        builder.room == s.line_builder.room && builder.only_line == s.line_builder.only_line &&
        builder.per_record == s.line_builder.per_record)
        return;
    s.line_builder = builder;
    stream_scan::restart_scan_ahead(s);  // blocks in flight were built with the builder before
}

StreamRun stream_run(RecordStream& s, std::int32_t id, std::int32_t last_id) {
    if (!s.ahead || !s.line_builder.only_line) return {};
    const stream_scan::RunHit hit = stream_scan::ahead_run(s, id, last_id);
    if (hit.block == nullptr) return {};
    const stream_scan::BlockFound& f = hit.block->found;
    const stream_scan::RunFound& run = f.run_found[hit.share];
    const stream_scan::AheadRecord& last = f.records[hit.to - 1];  // a share's lines start at its first record
    return {std::string_view(f.runs[hit.share].data(), run.summary_len),
            std::string_view(f.lines[hit.share].data(), last.line_at + last.line_len),
            static_cast<std::int32_t>(hit.to - hit.from), (std::int64_t{run.most_pieces} + 1) * node_bytes};
}

bool stream_run_fits(const RecordStream& s, const StreamRun& run, std::int64_t spare) {
    // Each record would be taken as scanned (take_scanned): the free bytes, with what the record before it
    // held, cover its values and the spare node, the most of them with every spare byte taken first.
    const std::int64_t free_bytes = mem_free(*s.machine);
    return run.records > 0 && free_bytes >= node_bytes && free_bytes + s.held * node_bytes - spare >= run.need;
}

void take_stream_run(RecordStream& s, const StreamRun& run) {
    const stream_scan::RunHit hit = stream_scan::ahead_run(s, s.ahead->caller.expected, INT32_MAX);
    if (hit.block == nullptr || static_cast<std::int32_t>(hit.to - hit.from) != run.records) return;
    const stream_scan::AheadRecord& last = hit.block->found.records[hit.to - 1];
    s.line = {};
    if (s.fields_set) s.field.fill({});
    s.fields_set = false;
    std::int64_t giving = s.held;
    keep_charges(s, *s.machine, last.pieces, last.count, giving);
    stream_scan::take_run(s, hit);
    s.taken_ahead += run.records;
}

int stream_record(RecordStream& s, std::int32_t id, std::int32_t& length) {
    length = 0;
    s.line = {};
    Pc98& m = *s.machine;
    if (s.ahead) {
        const stream_scan::AheadHit hit = stream_scan::ahead_record(s, id);
        if (hit.record != nullptr && take_scanned(s, m, hit)) {
            length = hit.record->length;
            if (hit.line != nullptr) s.line = std::string_view(hit.line, hit.record->line_len);
            ++s.taken_ahead;
            return record_status::read;
        }
    }
    std::int64_t free_bytes = 0, giving = 0;
    s.fields_set = true;
    const bool emptied = empty_charges(s, m, free_bytes, giving);
    const int status = read_streamed(s, m, id, length, free_bytes, giving, !emptied);
    if (giving > 0) mem_give(m, giving * node_bytes);  // a record that ended before its values
    return status;
}

}  // namespace talyx
