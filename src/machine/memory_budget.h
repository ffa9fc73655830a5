#pragma once
// The memory budget of the DOS heap.
#include <algorithm>
#include <cstdint>

#include "machine/machine.h"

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

// The same three calls on a machine the caller looked up once (m is pc98()), inline for a reader that
// charges the heap at every record: exactly the results of the calls above.
inline std::int64_t mem_free(const Pc98& m) { return std::max<std::int64_t>(0, m.mem_budget - m.mem_used); }
inline bool mem_take(Pc98& m, std::int64_t bytes) {
    if (bytes < 0 || bytes > mem_free(m)) return false;
    m.mem_used += bytes;
    return true;
}
inline void mem_give(Pc98& m, std::int64_t bytes) {
    if (bytes > 0) m.mem_used = std::max<std::int64_t>(0, m.mem_used - bytes);
}

}  // namespace talyx
