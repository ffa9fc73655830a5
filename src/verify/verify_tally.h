#pragma once
// The settled state of a whole verification, worked out in one pass over A, B and the journal's decisions:
// the counts of the menu's status row and of the report, by item and by keyer, and (for the report) every
// difference, unverified record, record of B alone and key that matches nothing.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "verify/verify_job.h"
#include "verify/verify_pass.h"
#include "verify/verify_tables.h"

namespace talyx {

struct ItemTally {
    std::int64_t compared = 0, differences = 0;
    std::int64_t first_wrong = 0;   // decision 2
    std::int64_t second_wrong = 0;  // decision 1
    std::int64_t both_wrong = 0;    // decision 3
};
struct KeyerTally {
    std::string name;
    std::int64_t keyed = 0, wrong = 0;
};

struct VerifyTally {
    std::int32_t first_records = 0, second_records = 0;
    std::int32_t verified = 0;                                           // pairs of records with every field settled
    std::int32_t unverified = 0;                                         // records of A without their match in B
    std::int32_t open_records = 0;                                       // pairs with a field open
    std::int32_t second_only = 0, kept = 0, dropped = 0, undecided = 0;  // records of B that A does not have
    std::int32_t key_problems = 0;                                       // records whose key is empty or found twice
    std::int64_t fields = 0, differences = 0, open_fields = 0;
    std::vector<ItemTally> items;       // [item], 1 .. N
    std::vector<KeyerTally> keyers;     // by name
    std::int64_t second_set_bytes = 0;  // the verified data set's data file as the settled records give it
    // The status row's three counts.
    std::int32_t done() const { return verified + kept + dropped; }
    std::int32_t to_settle() const { return open_records + undecided + key_problems; }
};

// What the report lists (and the verified set takes) while the pass goes (each may be empty).
struct TallyListing {
    std::function<bool(const PairRecords&, int item, FieldState state, const DecisionEntry* last)> difference;
    std::function<bool(const PairRecords&)> pair;  // after its fields were counted
    std::function<bool(std::int32_t id, std::string_view key)> unverified;
    std::function<bool(std::int32_t id, std::string_view key, const RecordFields& fields, const DecisionEntry* last)>
        second_only;
    std::function<bool(int set, std::int32_t id, std::string_view key, KeyProblem problem)> key_problem;
};

// The keyer of each side of a pair: A's keyer item, else the setup's first keyer; B's keyer item, else the
// form's journaled keyer of the record, else "2回目".
std::string_view first_keyer_of(const VerifyJob& job, const RecordFields& first);
std::string_view second_keyer_of(const VerifyJob& job, std::uint64_t key, const RecordFields& second);

// Whether items lo .. hi of two records whose values lie in a row (row_span) hold the same values: the same
// sizes item by item, and then the same bytes in one comparison.
inline bool same_run(const RecordFields& a, const RecordFields& b, int lo, int hi) {
    std::size_t sizes = 0;
    for (int k = lo; k <= hi; ++k)
        sizes |= a[static_cast<std::size_t>(k)].size() ^ b[static_cast<std::size_t>(k)].size();
    if (sizes != 0) return false;
    const std::string_view &from = a[static_cast<std::size_t>(lo)], &to = a[static_cast<std::size_t>(hi)];
    return std::memcmp(from.data(), b[static_cast<std::size_t>(lo)].data(),
                       static_cast<std::size_t>(to.data() + to.size() - from.data())) == 0;
}

// The compared fields of a pair (every item but the keyer item) with their state and last decision
// (decided: the pair's key's decisions, decisions_of): each(item, state, last). Inline, as the passes call
// it for every field of every record.
template <typename Each>
void compare_pair(const VerifyJob& job, DecisionRange decided, const PairRecords& p, int items, Each&& each) {
    const RecordFields &first = *p.first, &second = *p.second;
    const int keyer_item = job.settings.keyer_item;
    // When both records' values lie in a row, the items between two decided ones (or the keyer item) are
    // compared as one run of bytes; a run that differs is compared item by item.
    const bool rows = p.first_span >= 0 && p.second_span >= 0;
    int by_item_upto = 0;
    // The key's decisions come by item, as the items are walked.
    for (int item = 1; item <= items; ++item) {
        while (decided.first != decided.last && decided.first->item < item) ++decided.first;
        if (item == keyer_item) continue;
        const auto i = static_cast<std::size_t>(item);
        const DecisionEntry* last =
            decided.first != decided.last && decided.first->item == item ? decided.first : nullptr;
        if (rows && last == nullptr && item > by_item_upto) {
            int end = decided.first != decided.last ? std::min<int>(decided.first->item - 1, items) : items;
            if (keyer_item > item) end = std::min(end, keyer_item - 1);
            if (end > item && same_run(first, second, item, end)) {
                for (; item < end; ++item) each(item, FieldState::equal, nullptr);
                each(item, FieldState::equal, nullptr);
                continue;
            }
            by_item_upto = end;
        }
        each(item,
             last == nullptr ? (first[i] == second[i] ? FieldState::equal : FieldState::open)
                             : field_state(first[i], second[i], last),
             last);
    }
}

// cushion: the verified set's cushion length (for second_set_bytes). poll as PassSink::poll.
[[nodiscard]] PassEnd tally_pass(const VerifyJob& job, const VerifyPair& pair, const PassIndex& index,
                                 VerifyTally& tally, const TallyListing& listing,
                                 const std::function<bool(std::int32_t)>& poll, PassFailure& failure);

}  // namespace talyx
