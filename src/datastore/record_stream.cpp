#include "datastore/record_stream.h"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "datastore/data_file.h"
#include "datastore/store_state.h"
#include "machine/memory_budget.h"
#include "program/program_state.h"

namespace talyx {

namespace {

constexpr std::size_t main_block = std::size_t{256} << 10;  // the sequential stream (stays in the cache)
constexpr std::size_t jump_block = std::size_t{8} << 10;    // a record found elsewhere
constexpr std::size_t side_block = std::size_t{64} << 10;   // what the side window grows to
constexpr std::int32_t pointer_entries = 1 << 16;
constexpr char cr = 0x0D;

// Set bits of a mask, without a library call on machines built without a popcount instruction. The
// empty asm keeps the compiler from recognising the steps as a popcount, which it would turn back into
// that very call.
inline int bits_set(std::uint64_t x) {
    x = x - ((x >> 1) & 0x5555555555555555ull);
    __asm__("" : "+r"(x));
    x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return static_cast<int>((x * 0x0101010101010101ull) >> 56);
}
constexpr char lf = 0x0A;

std::int64_t window_end(const StreamWindow& w) { return w.start + static_cast<std::int64_t>(w.len); }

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

int pointer_of(RecordStream& s, std::int32_t id, std::int32_t& offset) {
    if (id < 1) return io::read_past_end;
    if (id < s.first_id || id >= s.first_id + s.entries) {
        s.pointer_block.resize(static_cast<std::size_t>(pointer_entries) * 4);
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
    const auto* b =
        reinterpret_cast<const unsigned char*>(s.pointer_block.data()) + static_cast<std::size_t>(id - s.first_id) * 4;
    offset = static_cast<std::int32_t>(static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
                                       static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24);
    return io::ok;
}

// The raw fields of one record as file offsets: where each value starts, how many of its bytes a
// slot keeps (at most 255) and where the byte that ended it stands.
struct RawField {
    std::int64_t at = 0;
    std::uint32_t kept = 0;
    std::int64_t end = 0;
};

struct RawRecord {
    std::array<RawField, table_slots + 1> field;
    int count = 0;
    std::int64_t pieces = 0;  // nodes the values fill, without spares
    std::int32_t length = 0;
    int status = record_status::read;
};

// Finds the fields of the record at offset p in window w (moved on as needed), as read_record would.
// next_read[c] is the first slot after c whose place the caller needs (above every slot when none):
// the fields before it are only counted, stretches of them of at most 11 bytes each from the masks at
// once, and their places are left as they were.
void scan_record(DosFile& f, StreamWindow& w, std::size_t capacity, std::int64_t p, int item_count,
                 std::uint8_t separator, const std::uint16_t* next_read, RawRecord& r) {
    r.status = record_status::read;
    int count = 0;  // kept in registers while the bytes are scanned
    std::int64_t pieces = 0;
    RawField* const fields = r.field.data();
    const int last = item_count + 1;
    const char sep = static_cast<char>(separator);
    std::int64_t value_at = p;
    std::int64_t pos = p;
    bool after_cr = false;
    auto close_value = [&](std::int64_t end) {
        const auto kept = static_cast<std::uint32_t>(std::min<std::int64_t>(end - value_at, max_text_length));
        pieces += text_nodes(kept);
        fields[++count] = RawField{value_at, kept, end};
        value_at = end + 1;
        return count < last;  // false: the record ends here
    };
    auto finish = [&](std::int64_t length) {
        r.count = count;
        r.pieces = pieces;
        r.length = static_cast<std::int32_t>(length);
    };
    for (;;) {
        if (pos >= window_end(w)) {
            std::size_t got = 0;
            const int rc = advance_window(f, w, p, capacity, got);
            if (rc != io::ok) {
                r.status = rc;
                finish(pos - p);
                return;
            }
            if (got == 0) {  // the end of the file ends the record, keeping a last value that has bytes
                if (pos > value_at) close_value(pos);
                finish(pos - p);
                return;
            }
        }
        const char* base = w.bytes.data() - w.start;  // base[offset] is the byte at that file offset
        const std::int64_t end = window_end(w);
        if (sep != cr) {
#if defined(__SSE2__)
            // Sixteen bytes at a time into masks of 64 bytes: the separators and CRs among them, and the
            // CRs alone; the record ends at its first CR or at its last field's separator.
            const __m128i seps = _mm_set1_epi8(sep), crs = _mm_set1_epi8(cr);
            while (end - pos >= 64) {
                std::uint64_t delimiters = 0, returns = 0;
                for (int q = 0; q < 4; ++q) {
                    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + pos + 16 * q));
                    const __m128i c = _mm_cmpeq_epi8(v, crs);
                    delimiters |= static_cast<std::uint64_t>(static_cast<unsigned>(
                                      _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, seps), c))))
                                  << (16 * q);
                    returns |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(c))) << (16 * q);
                }
                const std::uint64_t first_return = returns & (~returns + 1);
                if (first_return != 0) delimiters &= first_return | (first_return - 1);
                while (delimiters != 0) {
                    if (const int skip = std::min<int>(next_read[count] - 1, last) - count; skip > 0) {
                        // The fields before the next one read at once (up to the rest of the mask and the
                        // record's last field), when none is longer than 11 bytes (one node each when not
                        // empty).
                        std::uint64_t run = delimiters;
                        int ending = bits_set(delimiters);
                        if (skip < ending) {
                            std::uint64_t rest = delimiters;
                            for (int k = 0; k < skip; ++k) rest &= rest - 1;
                            run ^= rest;
                            ending = skip;
                        }
                        const int lowest = __builtin_ctzll(run);
                        const int highest = 63 - __builtin_clzll(run);
                        const std::uint64_t zeros = ~run;
                        const std::uint64_t r2 = zeros & (zeros >> 1), r4 = r2 & (r2 >> 2), r8 = r4 & (r4 >> 4);
                        const std::uint64_t inside =
                            ((std::uint64_t{1} << highest) - 1) & ~((std::uint64_t{2} << lowest) - 1);
                        const std::int64_t first_length = pos + lowest - value_at;
                        if (first_length <= 11 && (r8 & (r4 >> 8) & inside) == 0) {
                            pieces += bits_set(run & ~(run << 1)) - (first_length == 0 ? 1 : 0);
                            count += ending;
                            value_at = pos + highest + 1;
                            if (count == last) {  // the last field's separator (or the CR) ends the record
                                finish(pos + highest + 1 - p);
                                return;
                            }
                            delimiters ^= run;
                            continue;
                        }
                    }
                    const std::int64_t at = pos + __builtin_ctzll(delimiters);
                    delimiters &= delimiters - 1;
                    if (!close_value(at)) {
                        finish(at + 1 - p);
                        return;
                    }
                }
                if (first_return != 0) {
                    finish(pos + __builtin_ctzll(first_return) + 1 - p);
                    return;
                }
                pos += 64;
            }
#endif
            for (; pos < end; ++pos) {
                const char c = base[pos];
                if (c == sep) {
                    if (!close_value(pos)) break;
                } else if (c == cr) {
                    close_value(pos);
                    break;
                }
            }
            if (pos < end) {
                finish(pos + 1 - p);
                return;
            }
        } else {
            for (; pos < end; ++pos) {
                const char c = base[pos];
                if (c == lf && after_cr) {
                    finish(pos - p);
                    return;
                }
                after_cr = c == cr;
                if (c == cr && !close_value(pos)) {
                    finish(pos + 1 - p);
                    return;
                }
            }
        }
    }
}

// Empties the slots as read_record does before it reads: false when not one node is free (the slots
// then keep their nodes). What the slots held is given back by the caller (giving), together with what
// the next record takes, in one step.
bool empty_charges(RecordStream& s, std::int64_t& free_bytes, std::int64_t& giving) {
    if (s.wanted_slots.empty()) {
        for (int i = 1; i <= s.stored; ++i) s.field[static_cast<std::size_t>(i)] = {};
    } else {
        for (int i : s.wanted_slots) s.field[static_cast<std::size_t>(i)] = {};
    }
    free_bytes = mem_free();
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

RawRecord& raw_record() {
    static RawRecord r;  // one per program: a pass reads one record at a time
    return r;
}

}  // namespace

bool open_record_stream(RecordStream& s) {
    close_record_stream(s);
    const Definition& d = store().definition;
    s.item_count = d.item_count;
    s.separator = program().env.separator;
    if (file_open(s.pointers, d.pointer_file_path, OpenMode::read) != io::ok) return false;
    if (file_open(s.data, d.data_file_path, OpenMode::read) != io::ok) {
        close_quietly(s.pointers);
        return false;
    }
    if (file_open(s.moved, d.data_file_path, OpenMode::read) != io::ok || file_length(s.data, s.data_size) != io::ok) {
        close_quietly(s.pointers);
        close_quietly(s.data);
        if (s.moved.fd >= 0) close_quietly(s.moved);
        return false;
    }
    s.wanted.fill(1);
    s.wanted_slots.clear();
    s.next_read = every_slot();
    s.first_id = 0;
    s.entries = 0;
    s.main.loaded = s.side.loaded = false;
    s.open = true;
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
    s.next_read.fill(static_cast<std::uint16_t>(table_slots + 2));  // above every slot: nothing more is read
    int from = 0;
    for (int i : s.wanted_slots) {
        for (int c = from; c < i; ++c) s.next_read[static_cast<std::size_t>(c)] = static_cast<std::uint16_t>(i);
        from = i;
    }
}

void close_record_stream(RecordStream& s) {
    if (s.open) {
        close_quietly(s.pointers);
        close_quietly(s.data);
        close_quietly(s.moved);
        s.open = false;
    }
    s.nodes.fill(0);
    s.field.fill({});
    s.stored = 0;
    if (s.held > 0) mem_give(s.held * node_bytes);
    s.held = 0;
}

namespace {

// stream_record with the emptied slots' nodes (giving) not yet given back: the fast path settles them
// with what the record takes, every other way gives them back first.
int read_streamed(RecordStream& s, std::int32_t id, std::int32_t& length, std::int64_t free_bytes, std::int64_t& giving,
                  bool short_of_memory) {
    const int n = s.item_count;
    const bool emptied = !short_of_memory;  // false: the slots keep what they held, and so does the heap

    std::int32_t p = 0;
    if (int rc = pointer_of(s, id, p)) return rc;
    if (p < 0 || p == 1 || p > s.data_size) return record_status::not_at_record_start;

    // The window that holds the record's first byte and the two bytes before it.
    const std::int64_t lo = std::max<std::int64_t>(p - 2, 0);
    auto fits = [&](const StreamWindow& w) { return w.loaded && lo >= w.start && p <= window_end(w); };
    StreamWindow* w = &s.main;
    DosFile* f = &s.data;
    std::size_t capacity = main_block;
    if (fits(s.main)) {
    } else if (fits(s.side)) {
        w = &s.side;
        f = &s.moved;
        capacity = side_block;
    } else if (s.main.loaded && lo >= s.main.start && lo <= window_end(s.main)) {  // just past the block
        std::size_t got = 0;
        if (int rc = advance_window(s.data, s.main, lo, main_block, got)) return rc;
    } else if (!s.main.loaded ||
               (lo > window_end(s.main) && lo < window_end(s.main) + static_cast<std::int64_t>(main_block))) {
        if (int rc = load_window(s.data, s.main, lo, main_block)) return rc;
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
        const std::int64_t net = r.pieces - giving;  // within the free memory just measured
        if (net > 0) (void)mem_take(net * node_bytes);
        else if (net < 0) mem_give(-net * node_bytes);
        giving = 0;
        s.held = r.pieces;
        s.stored = r.count;
        length = r.length;
        return r.status;
    }
    if (giving > 0) mem_give(giving * node_bytes);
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

int stream_record(RecordStream& s, std::int32_t id, std::int32_t& length) {
    length = 0;
    std::int64_t free_bytes = 0, giving = 0;
    const bool emptied = empty_charges(s, free_bytes, giving);
    const int status = read_streamed(s, id, length, free_bytes, giving, !emptied);
    if (giving > 0) mem_give(giving * node_bytes);  // a record that ended before its values
    return status;
}

}  // namespace talyx
