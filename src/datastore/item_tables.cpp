#include "datastore/item_tables.h"

#include <algorithm>
#include <array>

#include "datastore/store_state.h"
#include "machine/memory_budget.h"

namespace talyx {

namespace {
const std::string empty_text;

bool slot_in_range(int slot) { return slot >= 1 && slot <= table_slots; }
}  // namespace

bool charge_text(std::uint16_t& held_nodes, std::size_t size, HeapTally& tally, std::size_t& kept) {
    bool ok = true;
    kept = 0;
    const std::int64_t free_bytes = tally.free_bytes;
    if (free_bytes < node_bytes) return false;  // not even the first node: the slot stays as it was
    size = std::min<std::size_t>(size, max_text_length);
    const int held = held_nodes;
    const int pieces = text_nodes(size);

    // The walk along the chain: an empty slot first gets one node; after each piece the next node is
    // taken from the chain or allocated while a node's worth of memory is free. Allocation can only
    // fail past the nodes the chain already has.
    int stored_pieces = pieces;
    if (pieces > 0) {
        const int chain = std::max(held, 1);
        const std::int64_t spare_nodes = (free_bytes - (held == 0 ? node_bytes : 0)) / node_bytes;
        const int wanted = pieces + 1 - chain;  // nodes to allocate, the spare one included
        if (wanted > spare_nodes) {
            stored_pieces = chain + static_cast<int>(spare_nodes);
            ok = false;
        }
    }
    // What is left is a chain of exactly stored_pieces nodes (the spare and any surplus are freed).
    const std::int64_t delta = static_cast<std::int64_t>(stored_pieces - held) * node_bytes;
    tally.free_bytes -= delta;
    tally.taken += delta;
    held_nodes = static_cast<std::uint16_t>(stored_pieces);
    kept = std::min(size, static_cast<std::size_t>(stored_pieces) * node_text_bytes);
    return ok;
}

bool store_text(ItemTable& table, int slot, std::string_view text, HeapTally& tally) {
    if (!slot_in_range(slot)) return false;
    if (tally.free_bytes < node_bytes) return false;  // not even the first node: the slot stays as it was
    std::size_t kept = 0;
    const bool ok = charge_text(table.nodes[static_cast<std::size_t>(slot)], text.size(), tally, kept);
    table.text[static_cast<std::size_t>(slot)].assign(text.data(), kept);
    return ok;
}

HeapTally open_tally() { return HeapTally{mem_free(), 0}; }

void settle_tally(HeapTally& tally) {
    if (tally.taken > 0) mem_take(tally.taken);  // within the free bytes counted at the start
    else if (tally.taken < 0) mem_give(-tally.taken);
    tally = open_tally();
}

bool store_text(ItemTable& table, int slot, std::string_view text) {
    bool ok = false;
    HeapTally tally = open_tally();
    ok = store_text(table, slot, text, tally);
    settle_tally(tally);
    return ok;
}

bool heap_ample_for(int slots) {
    // While a record's slots are stored, none holds more than 24 nodes; a store needs its new nodes and
    // one spare node beyond them free.
    const std::int64_t most = text_nodes(max_text_length);
    return mem_free() >= (most * slots + most + 3) * node_bytes;
}

void charge_sizes(ItemTable& table, std::span<const std::uint8_t> sizes) {
    // The nodes of each size (a slot holds at most 255 bytes), looked up rather than divided.
    static constexpr auto nodes_of = [] {
        std::array<std::uint16_t, 256> t{};
        for (std::size_t n = 0; n < t.size(); ++n)
            t[n] = static_cast<std::uint16_t>((n + node_text_bytes - 1) / node_text_bytes);
        return t;
    }();
    std::int64_t held = 0, kept = 0;
    std::uint16_t* const nodes = table.nodes.data() + 1;
    for (std::size_t k = 0; k < sizes.size(); ++k) {
        held += nodes[k];
        nodes[k] = nodes_of[sizes[k]];
        kept += nodes[k];
    }
    for (std::size_t slot = 1; slot <= sizes.size(); ++slot)
        if (!table.text[slot].empty()) table.text[slot].clear();
    // As empty_slots gives the nodes back, then the tallies take what the stores end with.
    if (held > 0) mem_give(held * node_bytes);
    if (kept > 0) mem_take(kept * node_bytes);  // within the free bytes: the heap is ample
}

const std::string& fetch_text(const ItemTable& table, int slot) {
    if (!slot_in_range(slot)) return empty_text;
    return table.text[static_cast<std::size_t>(slot)];
}

bool empty_slots(ItemTable& table, int first, int last) {
    first = std::max(first, 1);
    last = std::min(last, table_slots);
    if (first > last) return true;
    // Storing the empty text fails in every slot alike when not one node is free, and succeeds in
    // every slot otherwise.
    if (mem_free() < node_bytes) return false;
    std::int64_t nodes = 0;
    for (int slot = first; slot <= last; ++slot) {
        auto& n = table.nodes[static_cast<std::size_t>(slot)];
        if (n == 0) continue;
        nodes += n;
        n = 0;
        table.text[static_cast<std::size_t>(slot)].clear();
    }
    if (nodes > 0) mem_give(nodes * node_bytes);
    return true;
}

void clear_table(ItemTable& table) {
    for (std::string& t : table.text) t.clear();
    table.nodes.fill(0);
}

void release_table(ItemTable& table) {
    std::int64_t nodes = 0;
    for (int slot = 1; slot <= table_slots; ++slot) {
        nodes += table.nodes[static_cast<std::size_t>(slot)];
        table.text[static_cast<std::size_t>(slot)].clear();
    }
    table.nodes.fill(0);
    if (nodes > 0) mem_give(nodes * node_bytes);
}

}  // namespace talyx
