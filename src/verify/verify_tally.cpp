#include "verify/verify_tally.h"

#include <algorithm>

#include "text/sjis.h"

namespace talyx {

namespace {

KeyerTally& keyer_entry(std::vector<KeyerTally>& keyers, const std::string& name) {
    for (KeyerTally& k : keyers)
        if (k.name == name) return k;
    keyers.push_back({name, 0, 0});
    return keyers.back();
}

std::uint64_t code_of(const VerifyJob& job, std::string_view key) {
    std::uint64_t code = 0;
    if (!key_code(job.settings, key, code)) code = 0;
    return code;
}

// The bytes of a record of these values in the verified set: each value and its separator, the cushion and
// CR LF.
std::int64_t record_bytes(const RecordFields& values, int items, int cushion) {
    std::int64_t n = items + std::max(cushion, 0) + 2;
    for (int i = 1; i <= items; ++i) n += static_cast<std::int64_t>(values[static_cast<std::size_t>(i)].size());
    return n;
}

}  // namespace

std::string first_keyer_of(const VerifyJob& job, const RecordFields& first) {
    const int k = job.settings.keyer_item;
    if (k > 0 && !first[static_cast<std::size_t>(k)].empty()) return std::string(first[static_cast<std::size_t>(k)]);
    return job.settings.first_keyer;
}

std::string second_keyer_of(const VerifyJob& job, std::uint64_t key, const RecordFields& second) {
    const int k = job.settings.keyer_item;
    if (k > 0 && !second[static_cast<std::size_t>(k)].empty()) return std::string(second[static_cast<std::size_t>(k)]);
    if (const std::string* name = keyer_of(job.keyers, key)) return *name;
    return sj("2回目");
}

void compare_pair(const VerifyJob& job, std::uint64_t key, const RecordFields& first, const RecordFields& second,
                  int items, const std::function<void(int item, FieldState state, const DecisionEntry* last)>& each) {
    for (int item = 1; item <= items; ++item) {
        if (item == job.settings.keyer_item) continue;
        const auto i = static_cast<std::size_t>(item);
        const DecisionEntry* last = last_decision(job.decisions, key, item);
        each(item, field_state(first[i], second[i], last), last);
    }
}

PassEnd tally_pass(const VerifyJob& job, const VerifyPair& pair, const PassIndex& index, VerifyTally& tally,
                   const TallyListing& listing, const std::function<bool(std::int32_t)>& poll, PassFailure& failure) {
    tally = {};
    const int items = pair.first.items;
    tally.first_records = pair.first_count;
    tally.second_records = pair.second_count;
    tally.items.resize(static_cast<std::size_t>(items) + 1);
    const int keyer_item = job.settings.keyer_item;

    PassSink sink;
    sink.poll = poll;
    sink.pair = [&](const PairRecords& p) {
        const std::uint64_t key = code_of(job, p.key);
        bool open = false, go = true;
        std::int64_t compared = 0, first_wrong = 0, second_wrong = 0;
        compare_pair(job, key, *p.first, *p.second, items, [&](int item, FieldState state, const DecisionEntry* last) {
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
        tally.fields += compared;
        KeyerTally& a = keyer_entry(tally.keyers, first_keyer_of(job, *p.first));
        a.keyed += compared;
        a.wrong += first_wrong;
        KeyerTally& b = keyer_entry(tally.keyers, second_keyer_of(job, key, *p.second));
        b.keyed += compared;
        b.wrong += second_wrong;
        ++(open ? tally.open_records : tally.verified);
        // The verified set takes B's values, and A's keyer item (the first entry's keyer).
        tally.second_set_bytes += record_bytes(*p.second, items, pair.first.cushion);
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
            tally.second_set_bytes += record_bytes(fields, items, pair.first.cushion);
        } else {
            ++tally.dropped;
        }
        return !listing.second_only || listing.second_only(id, key, last);
    };
    sink.key_problem = [&](int set, std::int32_t id, std::string_view key, KeyProblem problem) {
        ++tally.key_problems;
        return !listing.key_problem || listing.key_problem(set, id, key, problem);
    };
    const PassEnd end = run_pass(pair, job.settings, index, sink, failure);
    std::sort(tally.keyers.begin(), tally.keyers.end(),
              [](const KeyerTally& x, const KeyerTally& y) { return x.name < y.name; });
    return end;
}

}  // namespace talyx
