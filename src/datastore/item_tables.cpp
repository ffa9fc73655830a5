#include "datastore/item_tables.h"

#include <algorithm>

#include "console/platform.h"

namespace talyx {

namespace {
const std::string empty_text;

bool slot_in_range(int slot) { return slot >= 1 && slot <= table_slots; }
}  // namespace

void store_text(ItemTable& table, int slot, std::string_view text, bool& ok) {
    ok = true;
    if (!slot_in_range(slot)) {
        ok = false;
        return;
    }
    if (mem_free() < node_bytes) {  // not even the first node: the slot stays as it was
        ok = false;
        return;
    }
    if (text.size() > max_text_length) text = text.substr(0, max_text_length);
    const int held = table.nodes[static_cast<std::size_t>(slot)];
    const int pieces = text_nodes(text.size());

    // The walk along the chain: an empty slot first gets one node; after each piece the next node is
    // taken from the chain or allocated while a node's worth of memory is free. Allocation can only
    // fail past the nodes the chain already has.
    int stored_pieces = pieces;
    if (pieces > 0) {
        const int chain = std::max(held, 1);
        const std::int64_t spare_nodes = (mem_free() - (held == 0 ? node_bytes : 0)) / node_bytes;
        const int wanted = pieces + 1 - chain;  // nodes to allocate, the spare one included
        if (wanted > spare_nodes) {
            stored_pieces = chain + static_cast<int>(spare_nodes);
            ok = false;
        }
    }
    // What is left is a chain of exactly stored_pieces nodes (the spare and any surplus are freed).
    const int delta = stored_pieces - held;
    if (delta > 0) {
        if (!mem_take(static_cast<std::int64_t>(delta) * node_bytes)) {  // cannot happen after the test above
            ok = false;
            return;
        }
    } else if (delta < 0) {
        mem_give(static_cast<std::int64_t>(-delta) * node_bytes);
    }
    const std::size_t kept = std::min(text.size(), static_cast<std::size_t>(stored_pieces) * node_text_bytes);
    table.text[static_cast<std::size_t>(slot)].assign(text.data(), kept);
    table.nodes[static_cast<std::size_t>(slot)] = static_cast<std::uint16_t>(stored_pieces);
}

const std::string& fetch_text(const ItemTable& table, int slot) {
    if (!slot_in_range(slot)) return empty_text;
    return table.text[static_cast<std::size_t>(slot)];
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
