#pragma once
// What a verification keeps of its journal in memory, and when a field is settled. Settled is worked out
// from the values each time, never stored: a field is settled when A's value equals B's, or when the last
// decision for its key and item holds A's current value and, as its final value, B's current one. So an
// edit of A or B by any job reopens a decided field, and a decision that did not reach B (a failed save)
// leaves it open.
//
// Keys are 64 bits: the record ID when the key is the ID, else a digest of the key's text. Values are kept
// as a digest of the pair (A's value, final value), so a decision takes the same few bytes whatever its
// values; the journal line's offset leads back to its texts.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace talyx {

// 64-bit digests of texts (FNV-1a with a final mix).
std::uint64_t text_digest(std::string_view text);
std::uint64_t pair_digest(std::string_view first, std::string_view final_value);

// 24 bytes: the line's offset, the item and the decision share a word.
struct DecisionEntry {
    std::uint64_t key = 0;
    std::uint64_t values = 0;        // pair_digest (A's value, final value)
    std::int64_t line : 48 = -1;     // the journal line's offset (-1: not in the journal read)
    std::uint64_t item : 12 = 0;     // 0: a B record that A does not have, kept (1) or dropped (2)
    std::uint64_t decision : 4 = 0;  // 1, 2, 3
};
static_assert(sizeof(DecisionEntry) == 24);

// The last decision of each key and item.
struct DecisionTable {
    std::vector<DecisionEntry> sorted;  // by key and item, one per pair (after seal_decisions)
};
// While the journal is read: one decision after another, in the journal's order.
void add_decision(DecisionTable& table, const DecisionEntry& d);
// After the read: the last decision of each key and item is kept.
void seal_decisions(DecisionTable& table);
// A decision made now (the form's): it takes the place of the one before for its key and item.
void note_decision(DecisionTable& table, const DecisionEntry& d);
// The last decision for key and item, or null.
const DecisionEntry* last_decision(const DecisionTable& table, std::uint64_t key, int item);
// The decisions of a key, by item: [first, last).
struct DecisionRange {
    const DecisionEntry* first = nullptr;
    const DecisionEntry* last = nullptr;
};
DecisionRange decisions_of(const DecisionTable& table, std::uint64_t key);
// The decision on item among a key's decisions, or null.
const DecisionEntry* decision_on(DecisionRange decided, int item);

enum class FieldState {
    equal,    // A's value is B's
    decided,  // the last decision holds both values as they are
    open      // they differ and no decision holds them
};
FieldState field_state(std::string_view first, std::string_view second, const DecisionEntry* last);

// The keyers of B's records as the form journaled them (the first save of each record by the form).
struct KeyerTable {
    std::vector<std::string> names;                               // each name once
    std::vector<std::pair<std::uint64_t, std::uint32_t>> by_key;  // key, name index (sorted after seal)
};
void add_keyer(KeyerTable& table, std::uint64_t key, std::string_view name);
void seal_keyers(KeyerTable& table);
// The keyer of key, or null (the record was keyed elsewhere).
const std::string* keyer_of(const KeyerTable& table, std::uint64_t key);

}  // namespace talyx
