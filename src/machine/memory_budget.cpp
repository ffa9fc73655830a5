#include "machine/memory_budget.h"

// The DOS heap as a budget: tables that grow charge it, and a job's share is given back at once.
#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "machine/machine.h"

namespace talyx {

std::int64_t memory_budget_from_env(const char* value) {
    constexpr std::int64_t fallback = 64LL * 1024 * 1024;
    if (value == nullptr || *value == 0) return fallback;
    errno = 0;
    char* end = nullptr;
    long long n = std::strtoll(value, &end, 10);
    if (errno != 0 || end == value || n < 0) return fallback;
    std::int64_t unit = 1;
    if (*end == 'K' || *end == 'k') unit = 1024;
    if (*end == 'M' || *end == 'm') unit = 1024 * 1024;
    if (*end == 'G' || *end == 'g') unit = 1024 * 1024 * 1024;
    if (unit != 1) ++end;
    if (*end != 0 || n > (std::int64_t{1} << 40) / unit) return fallback;
    return n * unit;
}

std::int64_t mem_free() { return mem_free(pc98()); }

// The budget is one block: no fragmentation is modelled.
std::int64_t mem_largest_block() { return mem_free(); }

bool mem_take(std::int64_t bytes) { return mem_take(pc98(), bytes); }

void mem_give(std::int64_t bytes) { mem_give(pc98(), bytes); }

std::int64_t heap_mark() { return pc98().mem_used; }

void heap_release(std::int64_t mark) {
    if (mark >= 0 && mark < pc98().mem_used) pc98().mem_used = mark;
}

void set_memory_budget(std::int64_t bytes) { pc98().mem_budget = std::max<std::int64_t>(0, bytes); }

}  // namespace talyx
