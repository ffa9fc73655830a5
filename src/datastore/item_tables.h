#pragma once
// The item tables: three tables of 513 text slots (item names, attribute strings, record values).
// Each slot holds a text of up to 255 bytes. The heap is charged as if every text lay in a chain of
// 16-byte nodes of 11 bytes each (ceil(n / 11) nodes), and a store runs short of memory exactly where
// such a chain would: it needs one spare node while it walks the chain.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace talyx {

inline constexpr int table_slots = 513;  // slot 1..512 for items, 513 for the cushion of a record
inline constexpr int max_items = 512;
inline constexpr int max_text_length = 255;
inline constexpr int node_bytes = 16;
inline constexpr int node_text_bytes = 11;

struct ItemTable {
    std::array<std::string, table_slots + 1> text;       // index 0 unused; empty string = empty slot
    std::array<std::uint16_t, table_slots + 1> nodes{};  // nodes charged to the heap for the slot
};

// Puts text (cut at 255 bytes) into the slot; ok false when memory ran short. With less than one node
// free the slot is left as it was; a shortage in the middle leaves the text cut after the last node
// that could be filled.
[[nodiscard]] bool store_text(ItemTable& table, int slot, std::string_view text);
// Many stores in a row (the record reader) charge the heap once: open a tally, store through it, settle
// it. Nothing else may take or give heap memory in between.
struct HeapTally {
    std::int64_t free_bytes = 0;  // free heap as the stores so far leave it
    std::int64_t taken = 0;       // bytes taken by them (negative: given back)
};
HeapTally open_tally();
[[nodiscard]] bool store_text(ItemTable& table, int slot, std::string_view text, HeapTally& tally);
void settle_tally(HeapTally& tally);
// The heap arithmetic of one store without the text: a slot holding held_nodes nodes receives a text
// of size bytes. Gives how many bytes it keeps (kept) and leaves held_nodes at the nodes it then holds;
// false when memory ran short (with less than one node free nothing changes). For readers that keep
// values elsewhere (the streaming reader) but charge the heap exactly as a value table would.
[[nodiscard]] bool charge_text(std::uint16_t& held_nodes, std::size_t size, HeapTally& tally, std::size_t& kept);
// A walk that keeps a record's values outside the table (views into a file's buffer) but charges the
// heap as read_record's stores into slots 1 .. slots and later stores over some of them would: when
// heap_ample_for(slots), none of those stores can run short, so only the sizes they end with count.
// charge_sizes then leaves slot i (1 .. sizes.size()) with the nodes of a text of sizes[i - 1] bytes
// (at most 255) and its text empty, the heap charged as empty_slots and the settled tallies would.
[[nodiscard]] bool heap_ample_for(int slots);
void charge_sizes(ItemTable& table, std::span<const std::uint8_t> sizes);
// The text of a slot (empty for an empty slot or a slot outside 1..513). Valid until the slot is stored again.
const std::string& fetch_text(const ItemTable& table, int slot);
// Stores the empty text into slots first..last; false when memory ran short (then nothing changed).
bool empty_slots(ItemTable& table, int first, int last);
// Marks all slots empty without giving their nodes back: for use right after the heap was returned to
// its mark (the main loop does this before every job).
void clear_table(ItemTable& table);
// Stores the empty text into every slot, giving all nodes back (jobs that end before the heap is reset).
void release_table(ItemTable& table);

// Nodes a text of n bytes occupies.
inline int text_nodes(std::size_t n) { return static_cast<int>((n + node_text_bytes - 1) / node_text_bytes); }

}  // namespace talyx
