#pragma once
// Private working copies of item-table slots: the design editors change a copy and commit it whole by
// moving it into place, which needs no memory, so a commit never stops half-way.
#include <memory>

#include "datastore/item_tables.h"

namespace talyx {

// A working table on the heap of its own (an ItemTable is too big for the stack); its texts are charged
// to the memory budget like every item table's. release_table gives them back.
struct WorkingTable {
    std::unique_ptr<ItemTable> table = std::make_unique<ItemTable>();
    WorkingTable() = default;
    WorkingTable(const WorkingTable&) = delete;
    WorkingTable& operator=(const WorkingTable&) = delete;
    ~WorkingTable() { release_table(*table); }
    ItemTable& operator*() { return *table; }
    const ItemTable& operator*() const { return *table; }
};

// Stores the texts of slots first..last of from into the same slots of to; false when memory ran short.
[[nodiscard]] bool copy_slots(const ItemTable& from, ItemTable& to, int first, int last);
// Exchanges slots first..last of the two tables, texts and their charged nodes, without any memory.
void swap_slots(ItemTable& a, ItemTable& b, int first, int last);
// Empties a slot and gives its nodes back; unlike storing the empty text this never needs a free node.
void free_slot(ItemTable& table, int slot);
// Exchanges two slots of one table.
void swap_slot(ItemTable& table, int i, int j);

}  // namespace talyx
