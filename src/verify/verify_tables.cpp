#include "verify/verify_tables.h"

#include <algorithm>

namespace talyx {

namespace {

constexpr std::uint64_t fnv_offset = 0xcbf29ce484222325ull;
constexpr std::uint64_t fnv_prime = 0x100000001b3ull;

std::uint64_t fnv(std::uint64_t h, std::string_view text) {
    for (const char c : text) {
        h ^= static_cast<std::uint8_t>(c);
        h *= fnv_prime;
    }
    return h;
}

// The last step of splitmix64, so that near texts spread over all 64 bits.
std::uint64_t mix(std::uint64_t h) {
    h ^= h >> 30;
    h *= 0xbf58476d1ce4e5b9ull;
    h ^= h >> 27;
    h *= 0x94d049bb133111ebull;
    return h ^ (h >> 31);
}

bool before(const DecisionEntry& a, const DecisionEntry& b) { return a.key != b.key ? a.key < b.key : a.item < b.item; }

}  // namespace

std::uint64_t text_digest(std::string_view text) { return mix(fnv(fnv_offset, text) ^ text.size()); }

std::uint64_t pair_digest(std::string_view first, std::string_view final_value) {
    // The length of the first text goes in between, so that no two pairs of texts run together the same.
    const std::uint64_t h = fnv(fnv(fnv_offset, first) ^ (first.size() << 1 | 1), final_value);
    return mix(h ^ final_value.size());
}

void add_decision(DecisionTable& table, const DecisionEntry& d) { table.sorted.push_back(d); }

void seal_decisions(DecisionTable& table) {
    std::vector<DecisionEntry>& v = table.sorted;
    // A journal is mostly written in keying order: one already in order is only checked.
    if (!std::is_sorted(v.begin(), v.end(), before)) std::stable_sort(v.begin(), v.end(), before);
    // Of equal keys and items the later in the journal counts: keep the last of each run.
    std::size_t out = 0;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (i + 1 < v.size() && v[i + 1].key == v[i].key && v[i + 1].item == v[i].item) continue;
        v[out++] = v[i];
    }
    v.resize(out);
}

void note_decision(DecisionTable& table, const DecisionEntry& d) {
    std::vector<DecisionEntry>& v = table.sorted;
    const auto it = std::lower_bound(v.begin(), v.end(), d, before);
    if (it != v.end() && it->key == d.key && it->item == d.item) *it = d;
    else v.insert(it, d);
}

DecisionRange decisions_of(const DecisionTable& table, std::uint64_t key) {
    const auto lo = std::lower_bound(table.sorted.begin(), table.sorted.end(), key,
                                     [](const DecisionEntry& e, std::uint64_t k) { return e.key < k; });
    auto hi = lo;
    while (hi != table.sorted.end() && hi->key == key) ++hi;
    const DecisionEntry* base = table.sorted.data();
    return {base + (lo - table.sorted.begin()), base + (hi - table.sorted.begin())};
}

const DecisionEntry* decision_on(DecisionRange decided, int item) {
    const DecisionEntry* it = std::lower_bound(
        decided.first, decided.last, item, [](const DecisionEntry& e, int i) { return static_cast<int>(e.item) < i; });
    return it != decided.last && static_cast<int>(it->item) == item ? it : nullptr;
}

const DecisionEntry* last_decision(const DecisionTable& table, std::uint64_t key, int item) {
    DecisionEntry probe;
    probe.key = key;
    probe.item = static_cast<std::uint16_t>(item);
    const auto it = std::lower_bound(table.sorted.begin(), table.sorted.end(), probe, before);
    if (it == table.sorted.end() || it->key != key || it->item != item) return nullptr;
    return &*it;
}

FieldState field_state(std::string_view first, std::string_view second, const DecisionEntry* last) {
    if (last != nullptr && last->item != 0 && last->values == pair_digest(first, second)) return FieldState::decided;
    return first == second ? FieldState::equal : FieldState::open;
}

void add_keyer(KeyerTable& table, std::uint64_t key, std::string_view name) {
    auto it = std::find(table.names.begin(), table.names.end(), name);
    if (it == table.names.end()) it = table.names.insert(table.names.end(), std::string(name));
    table.by_key.emplace_back(key, static_cast<std::uint32_t>(it - table.names.begin()));
}

void seal_keyers(KeyerTable& table) {
    auto& v = table.by_key;
    std::stable_sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // A record saved first by one keyer keeps that keyer: the first line of each key counts.
    v.erase(std::unique(v.begin(), v.end(), [](const auto& a, const auto& b) { return a.first == b.first; }), v.end());
}

const std::string* keyer_of(const KeyerTable& table, std::uint64_t key) {
    const auto it = std::lower_bound(table.by_key.begin(), table.by_key.end(), key,
                                     [](const auto& e, std::uint64_t k) { return e.first < k; });
    if (it == table.by_key.end() || it->first != key) return nullptr;
    return &table.names[it->second];
}

}  // namespace talyx
