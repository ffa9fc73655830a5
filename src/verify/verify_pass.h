#pragma once
// The pass over A and B side by side, by the streaming reader. Records match by their ID, or (with a key
// item) by the key's value: every record of A in ID order with its match in B, then in key mode the records
// of B that A does not have. In key mode a record whose key is empty or found twice in its set matches
// nothing and is open until the key is corrected; the keys are found through an index of digests and ID
// (16 bytes a record of each set), and a match is confirmed on the key's text.
#include <array>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "datastore/item_tables.h"
#include "verify/verify_journal.h"
#include "verify/verify_sets.h"

namespace talyx {

using RecordFields = std::array<std::string_view, table_slots + 1>;  // slot i: item i

enum class KeyProblem { empty = 1, repeated = 2, repeated_in_other = 3 };

struct PairRecords {
    std::int32_t first_id = 0, second_id = 0;
    std::string_view key;    // as the journal writes it
    std::uint64_t code = 0;  // as the tables hold it (key_code)
    const RecordFields* first = nullptr;
    const RecordFields* second = nullptr;
    // Each record's row_span, found by the reader's workers where they scanned the record.
    std::int64_t first_span = -1, second_span = -1;
};

// The bytes from the first value's start to the last one's end when the values of items 1 .. items lie one
// after another with one separator between them (as the streaming reader gives a record of its window);
// -1 when they do not.
std::int64_t row_span(const std::string_view* field, int items);

// What a pass tells; a call that returns false stops the pass (PassEnd::stopped).
struct PassSink {
    std::function<bool(const PairRecords&)> pair;
    std::function<bool(std::int32_t first_id, std::string_view key)> unverified;
    std::function<bool(std::int32_t second_id, std::string_view key, const RecordFields& fields)> second_only;
    // set 1 (A) or 2 (B)
    std::function<bool(int set, std::int32_t id, std::string_view key, KeyProblem problem)> key_problem;
    // Before each record read (A's, then B's own): true stops.
    std::function<bool(std::int32_t id)> poll;
};

enum class PassEnd { done, stopped, failed };

// A record that could not be read: the set (1 A, 2 B), its ID and read_record's status.
struct PassFailure {
    int set = 0;
    std::int32_t id = 0;
    int status = 0;
};

struct KeyEntry {
    std::uint64_t digest = 0;
    std::int32_t id = 0;
};
struct KeyIndex {
    std::vector<KeyEntry> entries;  // by digest, then ID
    std::int64_t charged = 0;       // heap bytes held
};
struct PassIndex {
    KeyIndex first, second;
};
// The records of key_value in an index: [begin, end).
std::pair<const KeyEntry*, const KeyEntry*> key_range(const KeyIndex& index, std::string_view key_value);

// The indexes of key mode (nothing to build when the key is the ID). failed: a read failed (failure) or
// the heap ran short (failure.status record_status::short_of_memory).
[[nodiscard]] PassEnd build_indexes(const VerifyPair& pair, const VerifySettings& s, PassIndex& index,
                                    PassFailure& failure);
void release_indexes(PassIndex& index);

[[nodiscard]] PassEnd run_pass(const VerifyPair& pair, const VerifySettings& s, const PassIndex& index,
                               const PassSink& sink, PassFailure& failure);

// The message of a failed read: 14 (naming the set's two files), 13 or 11 with the set and the ID.
void report_pass_failure(const VerifyPair& pair, const PassFailure& failure);

}  // namespace talyx
