#include "verify/verify_tally.h"

#include <algorithm>
#include <cstring>

#include "text/sjis.h"

namespace talyx {

namespace {

// The keyer's counts; the one asked for last comes first, as a run of records mostly has one keyer.
KeyerTally& keyer_entry(std::vector<KeyerTally>& keyers, std::size_t& last, std::string_view name) {
    if (last < keyers.size() && keyers[last].name == name) return keyers[last];
    for (last = 0; last < keyers.size(); ++last)
        if (keyers[last].name == name) return keyers[last];
    keyers.push_back({std::string(name), 0, 0});
    return keyers.back();
}

std::uint64_t code_of(const VerifyJob& job, std::string_view key) {
    std::uint64_t code = 0;
    if (!key_code(job.settings, key, code)) code = 0;
    return code;
}

// The bytes of a record of these values in the verified set: each value and its separator, the cushion and
// CR LF. span: the values' bytes as row_span gives them (-1: counted value by value).
std::int64_t record_bytes(const RecordFields& values, int items, int cushion, std::int64_t span) {
    const std::int64_t end = std::max(cushion, 0) + 2;
    if (span >= 0) return span + 1 + end;  // the values, the separators between them and the last one
    std::int64_t n = items + end;
    for (int i = 1; i <= items; ++i) n += static_cast<std::int64_t>(values[static_cast<std::size_t>(i)].size());
    return n;
}

// Whether two records hold the same values (the keyer item aside): in one comparison when each record's
// values lie in a row (spans from row_span), else value by value.
bool same_values(const RecordFields& a, const RecordFields& b, int items, int keyer_item, std::int64_t span_a,
                 std::int64_t span_b) {
    if (keyer_item == 0 && span_a >= 0 && span_b >= 0)
        return span_a == span_b && std::memcmp(a[1].data(), b[1].data(), static_cast<std::size_t>(span_a)) == 0;
    for (int i = 1; i <= items; ++i)
        if (i != keyer_item && a[static_cast<std::size_t>(i)] != b[static_cast<std::size_t>(i)]) return false;
    return true;
}

// The decisions of one key after another: by ID the keys come in order, and the next key's decisions are
// found a few entries on from the last ones instead of by a search of the whole table.
struct DecisionCursor {
    const DecisionTable& table;
    std::size_t at = 0;
    DecisionRange of(std::uint64_t key) {
        const std::vector<DecisionEntry>& v = table.sorted;
        constexpr std::size_t steps = 8;
        std::size_t k = at;
        if (k > v.size() || (k > 0 && v[k - 1].key >= key)) {
            k = v.size() + 1;  // an earlier key: searched
        } else {
            for (std::size_t n = 0; n < steps && k < v.size() && v[k].key < key; ++n) ++k;
        }
        if (k > v.size() || (k < v.size() && v[k].key < key)) {
            const DecisionRange r = decisions_of(table, key);
            at = static_cast<std::size_t>(r.last - v.data());
            return r;
        }
        std::size_t end = k;
        while (end < v.size() && v[end].key == key) ++end;
        at = end;
        return {v.data() + k, v.data() + end};
    }
};

}  // namespace

std::string_view first_keyer_of(const VerifyJob& job, const RecordFields& first) {
    const int k = job.settings.keyer_item;
    if (k > 0 && !first[static_cast<std::size_t>(k)].empty()) return first[static_cast<std::size_t>(k)];
    return job.settings.first_keyer;
}

std::string_view second_keyer_of(const VerifyJob& job, std::uint64_t key, const RecordFields& second) {
    const int k = job.settings.keyer_item;
    if (k > 0 && !second[static_cast<std::size_t>(k)].empty()) return second[static_cast<std::size_t>(k)];
    if (const std::string* name = keyer_of(job.keyers, key)) return *name;
    static const std::string& second_entry = sj("2回目");
    return second_entry;
}

PassEnd tally_pass(const VerifyJob& job, const VerifyPair& pair, const PassIndex& index, VerifyTally& tally,
                   const TallyListing& listing, const std::function<bool(std::int32_t)>& poll, PassFailure& failure) {
    tally = {};
    const int items = pair.first.items;
    tally.first_records = pair.first_count;
    tally.second_records = pair.second_count;
    tally.items.resize(static_cast<std::size_t>(items) + 1);
    const int keyer_item = job.settings.keyer_item;
    std::size_t first_keyer_at = 0, second_keyer_at = 0;
    std::int64_t plain_pairs = 0;

    PassSink sink;
    sink.poll = poll;
    const std::int64_t compared_per_pair = items - (keyer_item >= 1 && keyer_item <= items ? 1 : 0);
    DecisionCursor decisions{job.decisions};
    sink.pair = [&](const PairRecords& p) {
        const std::uint64_t key = p.code;
        const DecisionRange decided = decisions.of(key);
        bool open = false, go = true;
        std::int64_t compared = 0, first_wrong = 0, second_wrong = 0;
        if (decided.first == decided.last &&
            same_values(*p.first, *p.second, items, keyer_item, p.first_span, p.second_span)) {
            // The common record: B as A, nothing decided.
            compared = compared_per_pair;
            ++plain_pairs;  // each item's count of these is added at the end
        } else {
            compare_pair(job, decided, p, items, [&](int item, FieldState state, const DecisionEntry* last) {
                ItemTally& t = tally.items[static_cast<std::size_t>(item)];
                ++compared;
                ++t.compared;
                if (state == FieldState::equal) return;
                ++tally.differences;
                ++t.differences;
                if (state == FieldState::open) {
                    ++tally.open_fields;
                    open = true;
                } else if (last->decision == 1) {
                    ++t.second_wrong;
                    ++second_wrong;
                } else if (last->decision == 2) {
                    ++t.first_wrong;
                    ++first_wrong;
                } else {
                    ++t.both_wrong;
                    ++first_wrong;
                    ++second_wrong;
                }
                if (go && listing.difference) go = listing.difference(p, item, state, last);
            });
        }
        tally.fields += compared;
        KeyerTally& a = keyer_entry(tally.keyers, first_keyer_at, first_keyer_of(job, *p.first));
        a.keyed += compared;
        a.wrong += first_wrong;
        KeyerTally& b = keyer_entry(tally.keyers, second_keyer_at, second_keyer_of(job, key, *p.second));
        b.keyed += compared;
        b.wrong += second_wrong;
        ++(open ? tally.open_records : tally.verified);
        if (go && listing.pair) go = listing.pair(p);
        // The verified set takes B's values, and A's keyer item (the first entry's keyer).
        tally.second_set_bytes += record_bytes(*p.second, items, pair.first.cushion, p.second_span);
        if (keyer_item > 0)
            tally.second_set_bytes +=
                static_cast<std::int64_t>((*p.first)[static_cast<std::size_t>(keyer_item)].size()) -
                static_cast<std::int64_t>((*p.second)[static_cast<std::size_t>(keyer_item)].size());
        return go;
    };
    sink.unverified = [&](std::int32_t id, std::string_view key) {
        ++tally.unverified;
        return !listing.unverified || listing.unverified(id, key);
    };
    sink.second_only = [&](std::int32_t id, std::string_view key, const RecordFields& fields) {
        ++tally.second_only;
        const DecisionEntry* last = last_decision(job.decisions, code_of(job, key), 0);
        if (last == nullptr) {
            ++tally.undecided;
        } else if (last->decision == 1) {
            ++tally.kept;
            tally.second_set_bytes += record_bytes(fields, items, pair.first.cushion, row_span(fields.data(), items));
        } else {
            ++tally.dropped;
        }
        return !listing.second_only || listing.second_only(id, key, fields, last);
    };
    sink.key_problem = [&](int set, std::int32_t id, std::string_view key, KeyProblem problem) {
        ++tally.key_problems;
        return !listing.key_problem || listing.key_problem(set, id, key, problem);
    };
    const PassEnd end = run_pass(pair, job.settings, index, sink, failure);
    for (int i = 1; i <= items; ++i)
        if (i != keyer_item) tally.items[static_cast<std::size_t>(i)].compared += plain_pairs;
    std::sort(tally.keyers.begin(), tally.keyers.end(),
              [](const KeyerTally& x, const KeyerTally& y) { return x.name < y.name; });
    return end;
}

}  // namespace talyx
