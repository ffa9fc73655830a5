#include "tabulation/category_tables.h"

#include <algorithm>
#include <cstring>

#include "text/sjis.h"
#include "text/text_utils.h"

namespace talyx {

namespace {

constexpr int placeholder = 256;  // sorts after every byte
constexpr std::size_t index_mask = 511;

std::uint64_t hash_bytes(std::string_view s) {
    std::uint64_t h = 1469598103934665603ull;
    for (const char c : s) h = (h ^ static_cast<std::uint8_t>(c)) * 1099511628211ull;
    return h ^ (h >> 29);
}

std::uint64_t hash_pattern(int position, int byte, int length) {
    std::uint64_t h = static_cast<std::uint64_t>(position) | static_cast<std::uint64_t>(byte) << 8 |
                      static_cast<std::uint64_t>(length) << 16;
    h *= 0x9E3779B97F4A7C15ull;
    return h ^ (h >> 31);
}

// How many bytes of a value of that length a key keeps: 72, one less when that would split a character.
std::size_t key_length(std::string_view value) {
    if (value.size() <= key_bytes) return value.size();
    return char_kind(value, static_cast<int>(key_bytes)) == 1 ? key_bytes - 1 : key_bytes;
}

// A key of up to 7 bytes as one number: its bytes from the lowest up, its length in the top byte. Two
// loads that may overlap (they give the same bytes where they do) instead of one per byte.
std::uint64_t short_code(std::string_view key) {
    const std::size_t n = key.size();
    const char* p = key.data();
    std::uint64_t code = static_cast<std::uint64_t>(n) << 56;
    if (n >= 4) {
        std::uint32_t lo = 0, hi = 0;
        std::memcpy(&lo, p, 4);
        std::memcpy(&hi, p + n - 4, 4);
        return code | lo | static_cast<std::uint64_t>(hi) << (8 * (n - 4));
    }
    if (n >= 2) {
        std::uint16_t lo = 0, hi = 0;
        std::memcpy(&lo, p, 2);
        std::memcpy(&hi, p + n - 2, 2);
        return code | lo | static_cast<std::uint64_t>(hi) << (8 * (n - 2));
    }
    return n == 1 ? code | static_cast<std::uint8_t>(p[0]) : code;
}

// n more of a key: its entry's count, a new entry while there are entries left, else "その他".
void add_to(KeyTally& t, std::uint64_t hash, auto&& same, auto&& fill, std::int32_t n = 1) {
    std::size_t at = hash & index_mask;
    while (std::uint16_t e = t.index[at]) {
        if (same(e)) {
            t.count[e] += n;
            return;
        }
        at = (at + 1) & index_mask;
    }
    if (t.used == key_entries) {
        t.overflow += n;
        return;
    }
    const int e = ++t.used;
    t.index[at] = static_cast<std::uint16_t>(e);
    fill(e);
    t.count[static_cast<std::size_t>(e)] = n;
}

}  // namespace

std::string_view as_is_key(std::string_view value) { return value.substr(0, key_length(value)); }

void count_key(KeyTally& t, std::string_view key, std::int32_t n) {
    const std::size_t length = key.size();
    if (length == 1) {  // a single choice: its entry straight from the byte
        if (const std::uint16_t e = t.single[static_cast<std::uint8_t>(key[0])]) {
            t.count[e] += n;
            return;
        }
    }
    if (length <= 7) {  // most answers: hashed and compared as one number
        const std::uint64_t code = short_code(key);
        const std::uint64_t h = code * 0x9E3779B97F4A7C15ull;
        add_to(
            t, h >> 55, [&](int e) { return t.code[static_cast<std::size_t>(e)] == code; },
            [&](int e) {
                KeyEntry& k = t.entry[static_cast<std::size_t>(e)];
                std::memcpy(k.text.data(), key.data(), length);
                k.length = static_cast<std::uint8_t>(length);
                t.code[static_cast<std::size_t>(e)] = code;
                if (length == 1) t.single[static_cast<std::uint8_t>(key[0])] = static_cast<std::uint16_t>(e);
            },
            n);
        return;
    }
    add_to(
        t, hash_bytes(key),
        [&](int e) {
            const KeyEntry& k = t.entry[static_cast<std::size_t>(e)];
            if (k.pattern || k.length != length) return false;
            for (std::size_t i = 0; i < length; ++i)  // short keys: no call
                if (k.text[i] != key[i]) return false;
            return true;
        },
        [&](int e) {
            KeyEntry& k = t.entry[static_cast<std::size_t>(e)];
            std::memcpy(k.text.data(), key.data(), length);
            k.length = static_cast<std::uint8_t>(length);
        },
        n);
}

namespace {

// Element k (0-based) of a key as the sort sees it: a byte, or the placeholder above every byte.
int element(const KeyEntry& e, int k) {
    if (!e.pattern) return static_cast<std::uint8_t>(e.text[static_cast<std::size_t>(k)]);
    return k + 1 == e.position ? e.byte : placeholder;
}

// Byte by byte as unsigned values; a key that is a prefix of another comes first.
bool key_greater(const KeyEntry& a, const KeyEntry& b) {
    const int n = std::min(a.length, b.length);
    for (int k = 0; k < n; ++k) {
        const int x = element(a, k), y = element(b, k);
        if (x != y) return x > y;
    }
    return a.length > b.length;
}

std::string key_text(const KeyEntry& e) {
    if (!e.pattern) return std::string(e.text.data(), e.length);
    std::string s(e.length, '*');
    if (e.position > 0) s[static_cast<std::size_t>(e.position - 1)] = static_cast<char>(e.byte);
    return s;
}

}  // namespace

void count_pattern(KeyTally& t, int position, int byte, int length, std::int32_t n) {
    add_to(
        t, hash_pattern(position, byte, length),
        [&](int e) {
            const KeyEntry& k = t.entry[static_cast<std::size_t>(e)];
            return k.position == position && k.byte == byte && k.length == length;
        },
        [&](int e) {
            KeyEntry& k = t.entry[static_cast<std::size_t>(e)];
            k.pattern = true;
            k.position = static_cast<std::uint8_t>(position);
            k.byte = static_cast<std::uint8_t>(byte);
            k.length = static_cast<std::uint8_t>(length);
        },
        n);
}

void clear_key_tally(KeyTally& t, bool rank) {
    t.rank = rank;
    for (int e = 1; e <= t.used; ++e) {
        t.entry[static_cast<std::size_t>(e)] = KeyEntry{};
        t.count[static_cast<std::size_t>(e)] = 0;
        t.code[static_cast<std::size_t>(e)] = 0;
    }
    t.used = 0;
    t.overflow = 0;
    t.empty = 0;
    t.index.fill(0);
    t.single.fill(0);
}

void count_value(KeyTally& t, std::string_view value) {
    if (value.empty()) {
        ++t.empty;
        return;
    }
    if (!t.rank) {
        count_key(t, as_is_key(value), 1);
        return;
    }
    for_each_rank_pattern(value, [&](int p, int b, int l) { count_pattern(t, p, b, l, 1); });
}

BlockLines decomposition_block(const ByteTally& t, std::string_view title, std::string_view item_line) {
    BlockLines lines{std::string(title), std::string(item_line)};
    if (t.empty > 0) lines.push_back(value_line(sj("空のデータ数 "), t.empty));
    lines.push_back(value_line(sj("ﾃﾞｰﾀ   "), sj("ｶｳﾝﾄ")));
    std::array<int, decomposition_slots + 1> order{};
    for (int s = 1; s <= t.used; ++s) order[static_cast<std::size_t>(s)] = s;
    std::sort(order.begin() + 1, order.begin() + 1 + t.used, [&](int a, int b) {
        return t.byte_of[static_cast<std::size_t>(a)] < t.byte_of[static_cast<std::size_t>(b)];
    });
    for (int i = 1; i <= t.used; ++i) {
        const int s = order[static_cast<std::size_t>(i)];
        std::string label(1, static_cast<char>(t.byte_of[static_cast<std::size_t>(s)]));
        label += "      ";
        lines.push_back(value_line(label, t.count[static_cast<std::size_t>(s)]));
    }
    if (t.overflow > 0) lines.push_back(value_line(sj("その他 "), t.overflow));
    return lines;
}

BlockLines key_block(const KeyTally& t, std::string_view title, std::string_view item_line) {
    // Entries 1 .. n, the overflow entry taking part under its text.
    std::vector<KeyEntry> e(t.entry.begin() + 1, t.entry.begin() + 1 + t.used);
    for (int i = 1; i <= t.used; ++i) e[static_cast<std::size_t>(i - 1)].count = t.count[static_cast<std::size_t>(i)];
    if (t.overflow > 0) {
        KeyEntry other;
        const std::string text = sj("その他");
        std::memcpy(other.text.data(), text.data(), text.size());
        other.length = static_cast<std::uint8_t>(text.size());
        other.count = t.overflow;
        e.push_back(other);
    }
    const std::size_t n = e.size();
    std::size_t w = 4;
    for (const KeyEntry& k : e) w = std::max<std::size_t>(w, k.length);
    // The exchange sort of the table, so that equal keys keep the order it gives them.
    for (std::size_t i = 0; i + 1 < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j)
            if (key_greater(e[i], e[j])) std::swap(e[i], e[j]);

    BlockLines lines{std::string(title), std::string(item_line)};
    if (t.empty > 0) lines.push_back(value_line(sj("空のデータ数   "), t.empty));
    lines.push_back(value_line(sj("ﾃﾞｰﾀ") + std::string(w - 3, ' '), sj("ｶｳﾝﾄ")));
    for (const KeyEntry& k : e) lines.push_back(value_line(key_text(k) + std::string(w - k.length + 1, ' '), k.count));
    return lines;
}

}  // namespace talyx
