#pragma once
// The counting tables of the category methods. Slot and placeholder state is kept apart from the
// data bytes, so every byte value (FDh, FEh and FFh of a foreign data file included) is counted as
// itself.
//
// One-character decomposition: per item, the first 50 different bytes met get a slot each, in the
// order met; later new bytes count in "その他".
// One-character rank and as-is: per item, up to 198 keys in first-come order (entry 199 is "その他"),
// found through a hash index. An as-is key is the value cut to 72 bytes (never half a character); a
// rank key is a pattern: the byte at one position, placeholders elsewhere, as long as the value.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tabulation/result_block.h"
#include "text/sjis.h"

namespace talyx {

inline constexpr int decomposition_slots = 50;  // slots for bytes; slot 51 is the overflow entry
inline constexpr int key_entries = 198;         // entries for keys; entry 199 is the overflow entry
inline constexpr std::size_t key_bytes = 72;    // what a key keeps of a value

struct ByteTally {
    std::array<std::uint8_t, 256> slot_of{};  // 0: the byte has no slot
    std::array<std::uint8_t, decomposition_slots + 1> byte_of{};
    std::array<std::int32_t, decomposition_slots + 1> count{};
    int used = 0;
    std::int32_t overflow = 0;
    std::int32_t empty = 0;
};

// n more of byte b: the byte takes the next slot when it has none, or counts in "その他" once the slots
// are taken.
inline void count_byte(ByteTally& t, std::uint8_t b, std::int32_t n) {
    int s = t.slot_of[b];
    if (s == 0) {
        if (t.used == decomposition_slots) {
            t.overflow += n;
            return;
        }
        s = ++t.used;
        t.slot_of[b] = static_cast<std::uint8_t>(s);
        t.byte_of[static_cast<std::size_t>(s)] = b;
    }
    t.count[static_cast<std::size_t>(s)] += n;
}

inline void count_bytes(ByteTally& t, std::string_view value) {
    if (value.empty()) {
        ++t.empty;
        return;
    }
    for (const char c : value) count_byte(t, static_cast<std::uint8_t>(c), 1);
}

// A key of the rank and as-is tables. Text keys hold their bytes; a rank pattern holds the position
// (1-based; 0 when the cut left only placeholders), the byte and the pattern's length.
struct KeyEntry {
    std::array<char, key_bytes> text{};
    std::uint8_t length = 0;
    std::uint8_t position = 0;
    std::uint8_t byte = 0;
    bool pattern = false;
    std::int32_t count = 0;  // filled in for the block (the tally counts in KeyTally::count)
};

struct KeyTally {
    bool rank = false;
    std::array<KeyEntry, key_entries + 2> entry{};  // 1 .. 198 keys, 199 the overflow entry
    int used = 0;
    std::int32_t overflow = 0;
    std::int32_t empty = 0;
    std::array<std::uint16_t, 512> index{};   // open addressing: entry numbers, 0 free
    std::array<std::uint16_t, 256> single{};  // the entry of each one-byte as-is key, 0 none yet
    // Kept apart from the entries so that a lookup touches little memory: the counts, and a text key
    // of up to 7 bytes as one number (its bytes, its length in the top byte; 0 for other keys).
    std::array<std::int32_t, key_entries + 2> count{};
    std::array<std::uint64_t, key_entries + 2> code{};
};

void clear_key_tally(KeyTally& t, bool rank);
// The as-is key of a non-empty value: the value cut to 72 bytes, never inside a character.
std::string_view as_is_key(std::string_view value);
// n more of an as-is key.
void count_key(KeyTally& t, std::string_view key, std::int32_t n);
// n more of a rank pattern: the byte at position (0: none), placeholders elsewhere, length long.
void count_pattern(KeyTally& t, int position, int byte, int length, std::int32_t n);
// The rank's patterns of a non-empty value, one per byte position, as f(position, byte, length). A
// value longer than a key keeps 72 bytes of it: positions beyond are placeholders only, and a lead byte
// at the last kept position goes with its character.
template <class F>
void for_each_rank_pattern(std::string_view value, F&& f) {
    const int length = static_cast<int>(value.size());
    const int kept = static_cast<int>(value.size() < key_bytes ? value.size() : key_bytes);
    for (int p = 1; p <= length; ++p) {
        const auto b = static_cast<std::uint8_t>(value[static_cast<std::size_t>(p - 1)]);
        if (length <= kept) {
            f(p, b, length);
        } else if (p < kept || (p == kept && !is_sjis_lead(b))) {
            f(p, b, kept);
        } else if (p == kept) {
            f(0, 0, kept - 1);
        } else {
            f(0, 0, kept);
        }
    }
}
// One value of the item: as-is counts the value, rank one pattern per byte position.
void count_value(KeyTally& t, std::string_view value);

// title: the block's first line; item_line: "項目 n)name".
BlockLines decomposition_block(const ByteTally& t, std::string_view title, std::string_view item_line);
BlockLines key_block(const KeyTally& t, std::string_view title, std::string_view item_line);

}  // namespace talyx
