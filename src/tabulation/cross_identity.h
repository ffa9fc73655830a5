#pragma once
// The identity of one combination of a record's categories, as the cross table finds its cell by it:
// shared by the table (cross_table.cpp) and the record digests the reader's workers build
// (cross_digest.cpp). A short identity (1 to 7 bytes) is one number, its bytes from the lowest up and
// its length in the top byte; a longer one is written out and hashed.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "tabulation/cross_script.h"

namespace talyx::cross_identity {

// One step of the hash of a longer identity.
inline std::uint64_t mix(std::uint64_t h, std::uint64_t w) {
    h = (h ^ w) * 0xFF51AFD7ED558CCDull;
    return h ^ (h >> 32);
}

// Up to 8 bytes at p as one number, the first byte lowest: two loads that may overlap (they give the
// same bytes where they do) instead of one per byte.
inline std::uint64_t load_bytes(const char* p, std::size_t n) {
    if (n >= 4) {
        std::uint32_t lo = 0, hi = 0;
        std::memcpy(&lo, p, 4);
        std::memcpy(&hi, p + n - 4, 4);
        return lo | static_cast<std::uint64_t>(hi) << (8 * (n - 4));
    }
    if (n >= 2) {
        std::uint16_t lo = 0, hi = 0;
        std::memcpy(&lo, p, 2);
        std::memcpy(&hi, p + n - 2, 2);
        return lo | static_cast<std::uint64_t>(hi) << (8 * (n - 2));
    }
    return n == 1 ? static_cast<std::uint8_t>(p[0]) : 0;
}

// A method that takes the value as it is (the common axis).
inline bool as_is_method(int method) {
    return method != cross_method::decompose && method != cross_method::rank && method != cross_method::classes;
}

// The identity of the one combination of a record whose axes k < n all take their values (value(k)) as
// they are, when it is one number (1 to 7 bytes, as combination_id gives it); 0 for any other record.
// Its length, the top byte, is also the key's length: each value and its separator.
template <class Value>
inline std::uint64_t short_as_is_code(const CrossEntry* entry, int n, Value&& value) {
    std::uint64_t code = 0;
    std::size_t at = 0;
    for (int k = 0; k < n; ++k) {
        if (!as_is_method(entry[k].method)) return 0;
        const std::string_view v = value(k);
        if (at + 1 + v.size() > 7) return 0;
        code |= (v.size() | load_bytes(v.data(), v.size()) << 8) << (8 * at);
        at += 1 + v.size();
    }
    return at == 0 ? 0 : code | static_cast<std::uint64_t>(at) << 56;
}

// The identity as one number (code, 0 when it is longer than 7 bytes), or the hash of a longer one.
struct CellId {
    std::uint64_t code = 0;
    std::uint64_t hash = 0;
};

// The identity of the categories value[k] at position[k] of axes k < n (entry k's method); a longer one
// is written to id (id_length bytes) and hashed from the values themselves (reading back the bytes just
// written would wait on the stores). Decomposed and ranked values are never empty here.
inline CellId combination_id(const std::string_view* value, const int* position, const CrossEntry* entry, int n,
                             char* id, std::size_t& id_length) {
    std::uint64_t code = 0;
    std::size_t at = 0;
    int k = 0;
    for (; k < n; ++k) {
        const std::string_view v = value[k];
        const auto p = static_cast<std::size_t>(position[k]);
        const int method = entry[k].method;
        const std::size_t piece = method == cross_method::decompose ? 1
                                  : method == cross_method::rank    ? 3
                                                                    : 1 + v.size();
        if (at + piece > 7) break;
        if (method == cross_method::decompose) {
            code |= std::uint64_t{static_cast<std::uint8_t>(v[p])} << (8 * at);
        } else if (method == cross_method::rank) {
            code |= (v.size() | p << 8 | std::uint64_t{static_cast<std::uint8_t>(v[p])} << 16) << (8 * at);
        } else {
            code |= (v.size() | load_bytes(v.data(), v.size()) << 8) << (8 * at);
        }
        at += piece;
    }
    if (k == n && at > 0) return {code | static_cast<std::uint64_t>(at) << 56, 0};
    std::uint64_t h = static_cast<std::uint64_t>(n) * 0x9E3779B97F4A7C15ull;
    at = 0;
    for (k = 0; k < n; ++k) {
        const std::string_view v = value[k];
        const auto p = static_cast<std::size_t>(position[k]);
        switch (entry[k].method) {
            case cross_method::decompose:
                id[at++] = v[p];
                h = mix(h, static_cast<std::uint8_t>(v[p]));
                break;
            case cross_method::rank:
                id[at++] = static_cast<char>(v.size());
                id[at++] = static_cast<char>(p);
                id[at++] = v[p];
                h = mix(h, v.size() | p << 8 | std::uint64_t{static_cast<std::uint8_t>(v[p])} << 16);
                break;
            default: {
                id[at++] = static_cast<char>(v.size());
                std::memcpy(id + at, v.data(), v.size());
                at += v.size();
                h = mix(h, v.size());
                std::size_t i = 0;
                for (; i + 8 <= v.size(); i += 8) h = mix(h, load_bytes(v.data() + i, 8));
                if (i < v.size()) h = mix(h, load_bytes(v.data() + i, v.size() - i));
                break;
            }
        }
    }
    id_length = at;
    return {0, h ^ (h >> 29)};
}

}  // namespace talyx::cross_identity
