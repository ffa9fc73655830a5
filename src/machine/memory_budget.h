#pragma once
// The memory budget of the DOS heap.
#include <cstdint>

namespace talyx {

// Memory budget of the DOS heap. Tables that grow on the heap charge it and ask it for free space.
std::int64_t mem_free();
std::int64_t mem_largest_block();
bool mem_take(std::int64_t bytes);  // false (and nothing taken) when the budget is exhausted
void mem_give(std::int64_t bytes);
std::int64_t heap_mark();
void heap_release(std::int64_t mark);  // everything taken after the mark is given back
void set_memory_budget(std::int64_t bytes);
// The budget a TALYX_MEMORY value asks for: bytes, or with a K, M or G suffix; 64 MiB when unset or
// not a number.
std::int64_t memory_budget_from_env(const char* value);

}  // namespace talyx
