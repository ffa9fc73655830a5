/*
 * Copies, exchanges and empties slots of item tables. An exchange moves a text together with its
 * node count, so the charge stays with its text and the memory budget is not touched.
 */
#include "design/working_tables.h"

#include <utility>

#include "machine/memory_budget.h"

namespace talyx {

bool copy_slots(const ItemTable& from, ItemTable& to, int first, int last) {
    for (int i = first; i <= last; ++i)
        if (!store_text(to, i, fetch_text(from, i))) return false;
    return true;
}

void swap_slots(ItemTable& a, ItemTable& b, int first, int last) {
    for (int i = first; i <= last; ++i) {
        const auto s = static_cast<std::size_t>(i);
        std::swap(a.text[s], b.text[s]);
        std::swap(a.nodes[s], b.nodes[s]);
    }
}

void free_slot(ItemTable& table, int slot) {
    const auto s = static_cast<std::size_t>(slot);
    // Must come before the count is zeroed, since the amount given back is computed from it.
    if (table.nodes[s] > 0) mem_give(static_cast<std::int64_t>(table.nodes[s]) * node_bytes);
    table.nodes[s] = 0;
    table.text[s].clear();
}

void swap_slot(ItemTable& table, int i, int j) {
    const auto a = static_cast<std::size_t>(i), b = static_cast<std::size_t>(j);
    std::swap(table.text[a], table.text[b]);
    std::swap(table.nodes[a], table.nodes[b]);
}

}  // namespace talyx
