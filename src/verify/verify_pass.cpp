/*
 * Walks two data sets through two record streams and tells the caller's sink how each record
 * fared: paired, missing on one side, or with a key that cannot be matched. When records match by
 * key, build_indexes must succeed before run_pass, because the pass finds a partner by searching
 * the sorted digests; when they match by ID the indexes stay empty. A failed read fills
 * PassFailure, which report_pass_failure later turns into a message, while a sink call that
 * returns false or a poll that returns true ends the pass as stopped. Memory charged for the
 * indexes is held until release_indexes, even after a failed build.
 */
#include "verify/verify_pass.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "datastore/data_file.h"
#include "datastore/record_stream.h"
#include "machine/memory_budget.h"
#include "program/messages.h"
#include "program/program_state.h"
#include "text/sjis.h"
#include "ui/message_box.h"
#include "verify/verify_tables.h"

namespace talyx {

namespace {

// At 16 bytes an entry, one step charges 65536 bytes, so the memory budget is asked once per 4096
// records instead of once per record.
constexpr std::int64_t index_step = 4096;  // entries the heap is charged for at a time

// The item counts a builder's context points to: read only, so that the workers reading one share no cache
// line with what the caller writes as it reads on.
constexpr auto item_counts = [] {
    // Slot i holds i, so the address of slot n can serve as a lasting, constant context for n
    // items.
    std::array<int, table_slots + 1> counts{};
    for (int i = 0; i <= table_slots; ++i) counts[static_cast<std::size_t>(i)] = i;
    return counts;
}();

// The line the workers build for each record they scan: its row_span, 8 bytes.
char* build_span(char* out, const std::string_view* field, std::int32_t, const void* items) {
    // A result of -1 is written out like any other, which lets span_of tell "values not adjacent"
    // from "no line built".
    const std::int64_t span = row_span(field, *static_cast<const int*>(items));
    std::memcpy(out, &span, sizeof span);
    return out + sizeof span;
}

// The current record's row_span: the workers' when they scanned it (its ends checked against the fields
// given here), else found here.
std::int64_t span_of(const RecordStream& s, int items) {
    const std::string_view line = stream_line(s);
    std::int64_t span = -1;
    // Only a line of exactly 8 bytes can be build_span's; any other length means that the span is
    // worked out here.
    if (line.size() != sizeof span) return row_span(s.field.data(), items);
    std::memcpy(&span, line.data(), sizeof span);
    // The workers' -1 is final. With 0 items row_span gives -1 too, so the check of the ends below
    // is not reached.
    if (span < 0) return -1;
    const std::string_view &from = s.field[1], &to = s.field[static_cast<std::size_t>(items)];
    return to.data() + to.size() - from.data() == span ? span : row_span(s.field.data(), items);
}

// Owns both streams of a pass, so every way out of run_pass closes them, an open that failed
// halfway included.
struct Streams {
    RecordStream first, second;
    int items = 0;
    ~Streams() {
        close_record_stream(first);
        close_record_stream(second);
    }
};

// Equal digests fall back on the ID, which gives the sort one fixed result and keeps the records
// of a repeated key in ID order.
bool by_digest(const KeyEntry& a, const KeyEntry& b) {
    return a.digest != b.digest ? a.digest < b.digest : a.id < b.id;
}

// Turns a stream status into a PassEnd and notes the set, ID and status on failure; failure is
// left untouched when the read succeeds.
PassEnd read_into(RecordStream& s, int set, std::int32_t id, PassFailure& failure) {
    std::int32_t length = 0;
    const int status = stream_record(s, id, length);
    if (status == record_status::read) return PassEnd::done;
    failure = {set, id, status};
    return PassEnd::failed;
}

const RecordFields& fields_of(const RecordStream& s) { return s.field; }

// Reads one set from ID 1 to count, keeping a digest and an ID per record, then sorts by digest so
// that key_range can search by halves. What was charged before a failure stays noted in
// index.charged for release_indexes.
PassEnd build_index(const StreamFiles& files, int set, std::int32_t count, int key_item, KeyIndex& index,
                    PassFailure& failure) {
    RecordStream s;
    if (!open_record_stream(s, files)) {
        failure = {set, 0, io::file_not_found};
        return PassEnd::failed;
    }
    // The stream is told that the key is the only field wanted, since no other value goes into the
    // index.
    stream_only_fields(s, {key_item});
    PassEnd end = PassEnd::done;
    index.entries.reserve(static_cast<std::size_t>(count));
    for (std::int32_t id = 1; id <= count; ++id) {
        // True at IDs 1, 4097, 8193 and so on: a set of 5000 records is charged twice, 131072
        // bytes in all. The charge is taken before the entries it covers are added.
        if ((id - 1) % index_step == 0) {
            const std::int64_t bytes = index_step * static_cast<std::int64_t>(sizeof(KeyEntry));
            if (!mem_take(bytes)) {
                failure = {set, id, record_status::short_of_memory};
                end = PassEnd::failed;
                break;
            }
            index.charged += bytes;
        }
        if ((end = read_into(s, set, id, failure)) != PassEnd::done) break;
        index.entries.push_back({text_digest(stream_field(s, key_item)), id});
    }
    close_record_stream(s);
    std::sort(index.entries.begin(), index.entries.end(), by_digest);
    return end;
}

// Runs to the longer set's last ID. With 3 records in A and 5 in B, IDs 1 to 3 are pairs and IDs 4
// and 5 go to second_only; with the counts swapped they go to unverified.
PassEnd pass_by_id(const VerifyPair& pair, const VerifySettings& s, const PassSink& sink, Streams& st,
                   PassFailure& failure) {
    const std::int32_t last = std::max(pair.first_count, pair.second_count);
    for (std::int32_t id = 1; id <= last; ++id) {
        if (sink.poll && sink.poll(id)) return PassEnd::stopped;
        const bool in_first = id <= pair.first_count, in_second = id <= pair.second_count;
        if (in_first && read_into(st.first, 1, id, failure) != PassEnd::done) return PassEnd::failed;
        if (in_second && read_into(st.second, 2, id, failure) != PassEnd::done) return PassEnd::failed;
        const std::string key = key_text_of(s, id, {});
        bool go = true;
        if (in_first && in_second) {
            go = sink.pair({id, id, key, static_cast<std::uint64_t>(id), &fields_of(st.first), &fields_of(st.second),
                            span_of(st.first, st.items), span_of(st.second, st.items)});
        } else if (in_first) {
            go = sink.unverified(id, key);
        } else {
            go = sink.second_only(id, key, fields_of(st.second));
        }
        if (!go) return PassEnd::stopped;
    }
    return PassEnd::done;
}

// Two loops: the first settles every record of A and reads its match from B, the second goes
// through B again from ID 1 for what A could not report.
PassEnd pass_by_key(const VerifyPair& pair, const VerifySettings& s, const PassIndex& index, const PassSink& sink,
                    Streams& st, PassFailure& failure) {
    const int k = s.key_item;
    for (std::int32_t id = 1; id <= pair.first_count; ++id) {
        if (sink.poll && sink.poll(id)) return PassEnd::stopped;
        if (read_into(st.first, 1, id, failure) != PassEnd::done) return PassEnd::failed;
        const std::string key(stream_field(st.first, k));
        bool go = true;
        const auto own = key_range(index.first, key);
        const auto other = key_range(index.second, key);
        // The order of the tests matters. Empty keys share one digest, so several of them would
        // count as repeated if that were tested first; and other.first may be read only once its
        // range is known to hold one entry.
        if (key.empty()) {
            go = sink.key_problem(1, id, key, KeyProblem::empty);
        } else if (own.second - own.first > 1) {
            go = sink.key_problem(1, id, key, KeyProblem::repeated);
        } else if (other.second - other.first > 1) {
            go = sink.key_problem(1, id, key, KeyProblem::repeated_in_other);
        } else if (other.first == other.second) {
            go = sink.unverified(id, key);
        } else {
            const std::int32_t match = other.first->id;
            if (read_into(st.second, 2, match, failure) != PassEnd::done) return PassEnd::failed;
            if (stream_field(st.second, k) != key) go = sink.unverified(id, key);  // the digests met by chance
            else
                go = sink.pair({id, match, key, text_digest(key), &fields_of(st.first), &fields_of(st.second),
                                span_of(st.first, st.items), span_of(st.second, st.items)});
        }
        if (!go) return PassEnd::stopped;
    }
    // A key that A holds, even twice, is not told here, since the first loop has already dealt
    // with it on A's side.
    for (std::int32_t id = 1; id <= pair.second_count; ++id) {
        if (sink.poll && sink.poll(id)) return PassEnd::stopped;
        if (read_into(st.second, 2, id, failure) != PassEnd::done) return PassEnd::failed;
        const std::string key(stream_field(st.second, k));
        bool go = true;
        const auto own = key_range(index.second, key);
        if (key.empty()) go = sink.key_problem(2, id, key, KeyProblem::empty);
        else if (own.second - own.first > 1) go = sink.key_problem(2, id, key, KeyProblem::repeated);
        else if (const auto other = key_range(index.first, key); other.first == other.second)
            go = sink.second_only(id, key, fields_of(st.second));
        if (!go) return PassEnd::stopped;
    }
    return PassEnd::done;
}

}  // namespace

std::int64_t row_span(const std::string_view* field, int items) {
    if (items < 1 || field[1].data() == nullptr) return -1;
    // The gaps are tested all together, without a branch per value.
    std::uintptr_t gaps = 0;
    // Each step compares where value i + 1 should start with where it does; one mismatch leaves a
    // bit set in gaps. Values "ab" at address 100 and "c" at 103 fit (100 + 2 + 1 = 103), and
    // their span is 104 - 100 = 4.
    for (int i = 1; i < items; ++i)
        gaps |= (reinterpret_cast<std::uintptr_t>(field[i].data()) + field[i].size() + 1) ^
                reinterpret_cast<std::uintptr_t>(field[i + 1].data());
    if (gaps != 0) return -1;
    return static_cast<std::int64_t>(field[items].data() + field[items].size() - field[1].data());
}

std::pair<const KeyEntry*, const KeyEntry*> key_range(const KeyIndex& index, std::string_view key_value) {
    const std::uint64_t d = text_digest(key_value);
    // The search finds the first entry with the digest, and the walk after it ends at the first
    // larger one. A digest not found gives an empty range. The pointers hold only while the
    // entries are unchanged.
    const auto lo = std::lower_bound(index.entries.begin(), index.entries.end(), d,
                                     [](const KeyEntry& e, std::uint64_t v) { return e.digest < v; });
    auto hi = lo;
    while (hi != index.entries.end() && hi->digest == d) ++hi;
    const KeyEntry* base = index.entries.data();
    return {base + (lo - index.entries.begin()), base + (hi - index.entries.begin())};
}

PassEnd build_indexes(const VerifyPair& pair, const VerifySettings& s, PassIndex& index, PassFailure& failure) {
    // Old charges are given back first, so building twice does not count the memory twice.
    release_indexes(index);
    if (keyed_by_id(s)) return PassEnd::done;
    const PassEnd first = build_index(pair.first_files, 1, pair.first_count, s.key_item, index.first, failure);
    if (first != PassEnd::done) return first;
    return build_index(pair.second_files, 2, pair.second_count, s.key_item, index.second, failure);
}

void release_indexes(PassIndex& index) {
    for (KeyIndex* k : {&index.first, &index.second}) {
        k->entries = {};
        // The charge is given back once: it is zeroed afterwards, so a further release does
        // nothing to the budget.
        if (k->charged > 0) mem_give(k->charged);
        k->charged = 0;
    }
}

PassEnd run_pass(const VerifyPair& pair, const VerifySettings& s, const PassIndex& index, const PassSink& sink,
                 PassFailure& failure) {
    auto st = std::make_unique<Streams>();
    if (!open_record_stream(st->first, pair.first_files)) {
        // ID 0 belongs to no record; it tells report_pass_failure that the set's files could not
        // be opened.
        failure = {1, 0, io::file_not_found};
        return PassEnd::failed;
    }
    if (!open_record_stream(st->second, pair.second_files)) {
        failure = {2, 0, io::file_not_found};
        return PassEnd::failed;
    }
    // The clamp keeps the lookup in item_counts within its slots.
    st->items = std::clamp(pair.first.items, 0, table_slots);
    const LineBuilder spans{build_span, &item_counts[static_cast<std::size_t>(st->items)], sizeof(std::int64_t), false,
                            sizeof(std::int64_t)};
    for (RecordStream* r : {&st->first, &st->second}) stream_build_lines(*r, spans);
    return keyed_by_id(s) ? pass_by_id(pair, s, sink, *st, failure) : pass_by_key(pair, s, index, sink, *st, failure);
}

void report_pass_failure(const VerifyPair& pair, const PassFailure& failure) {
    const std::string& set = failure.set == 2 ? pair.second_path : pair.first_path;
    const std::string where = set + " ID " + std::to_string(failure.id);
    if (failure.id == 0) {
        show_error(msg::data_file_not_opened, box_wait_key, "");
    } else if (failure.status == record_status::not_at_record_start) {
        // Message 14 names the data set's two files: those of the set that failed.
        const std::string target = program().current_target;
        // The message takes its file names from current_target, so the failed set is put there
        // while the box is shown and the former target restored right after.
        program().current_target = set;
        show_error(msg::pointer_mismatch, box_wait_key, "");
        program().current_target = target;
    } else if (failure.status == record_status::short_of_memory) {
        show_error(msg::out_of_memory, box_wait_key, where);
    } else {
        show_error(msg::read_error, box_wait_key, where + " (" + std::to_string(failure.status) + ")");
    }
}

}  // namespace talyx
