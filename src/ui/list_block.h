#pragma once
// The list block every menu, listing and viewer shows.
#include <string>
#include <vector>

namespace talyx {

// A list block: items numbered from 1 (index 0 unused), ended by an empty string.
using ListBlock = std::vector<std::string>;
// The number of items before the first empty one.
inline int list_count(const ListBlock& items) {
    int n = 0;
    while (static_cast<std::size_t>(n + 1) < items.size() && !items[static_cast<std::size_t>(n + 1)].empty()) ++n;
    return n;
}

}  // namespace talyx
