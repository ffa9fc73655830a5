/*
 * Decides which variable names a format takes and finds free ones. A name is put through spelled,
 * tested by valid_name and looked up in TakenNames; unique_name does all three and adds a number
 * where needed. It does not enter its result, so the caller must call take before asking for the
 * next name.
 */
#include "statexport/variable_names.h"

#include <array>
#include <cstdio>

namespace talyx {
namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// SPSS's reserved words and Stata's, compared in lower case; Stata's str1 ... str2045 apart.
bool reserved(std::string_view name) {
    static constexpr std::array<std::string_view, 22> words = {
        "all", "and",  "by",   "eq",     "ge",    "gt", "le", "lt",  "ne",   "not",   "or",
        "to",  "with", "byte", "double", "float", "if", "in", "int", "long", "using", "strl"};
    const std::string l = lower(name);
    for (std::string_view w : words)
        if (l == w) return true;
    // "str12" is reserved, and so is "str" with any other digits after it, but "str" alone is
    // free.
    if (l.size() > 3 && l.compare(0, 3, "str") == 0) {
        for (std::size_t i = 3; i < l.size(); ++i)
            if (!is_digit(l[i])) return false;
        return true;
    }
    return false;
}

}  // namespace

NameRules name_rules(StatFormat format) {
    switch (format) {
        case StatFormat::dta: return {32, false};
        case StatFormat::xpt: return {8, true};
        default: return {64, false};
    }
}

std::string spelled(std::string_view name, const NameRules& rules) {
    std::string out(name);
    if (rules.upper)
        for (char& c : out)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// Expects a name already spelled for the format: under the upper-case rule a lower-case letter
// makes it invalid.
bool valid_name(std::string_view name, const NameRules& rules) {
    if (name.empty() || name.size() > rules.max_bytes || !is_letter(name.front())) return false;
    for (const char c : name)
        if (!is_letter(c) && !is_digit(c) && c != '_') return false;
    if (rules.upper)
        for (const char c : name)
            if (c >= 'a' && c <= 'z') return false;
    return !reserved(name);
}

// "-" gives "x2D", which with its end fills hex exactly. "a" and "A" keep their case, so names
// ending in them clash in TakenNames and the later one must be changed.
std::string code_suffix(std::uint8_t code) {
    const char c = static_cast<char>(code);
    if (is_letter(c) || is_digit(c)) return std::string(1, c);
    char hex[4];
    std::snprintf(hex, sizeof hex, "x%02X", code);
    return hex;
}

bool TakenNames::taken(std::string_view name) const { return holder.count(lower(name)) != 0; }

std::string TakenNames::holder_of(std::string_view name) const {
    const auto it = holder.find(lower(name));
    return it == holder.end() ? std::string() : it->second;
}

// emplace leaves an existing entry alone, so a name taken twice stays with its first holder.
void TakenNames::take(std::string_view name, std::string who) { holder.emplace(lower(name), std::move(who)); }

std::string unique_name(std::string_view base, const NameRules& rules, const TakenNames& taken) {
    const std::string b = spelled(base, rules);
    if (valid_name(b, rules) && !taken.taken(b)) return b;
    for (int k = 2;; ++k) {
        const std::string tail = "_" + std::to_string(k);
        // The tail stays whole and the base gives way: with 8 bytes, a taken "Q12345_A" becomes
        // "Q12345_2". The test keeps the subtraction from wrapping when the tail alone fills the
        // limit.
        std::string head = b.substr(0, rules.max_bytes > tail.size() ? rules.max_bytes - tail.size() : 0);
        const std::string candidate = head + tail;
        // The bound on k ends a search that cannot succeed, as for a base that starts with a
        // digit.
        if ((valid_name(candidate, rules) && !taken.taken(candidate)) || k > 100000) return candidate;
    }
}

}  // namespace talyx
