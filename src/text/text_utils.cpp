// Shift-JIS-safe byte-string operations. Positions are 1-based; a double-width character is a lead
// byte (81h-9Fh, E0h-FCh) and the byte after it, and nothing here cuts, moves or matches half of one.
#include "text/text_utils.h"

#include <algorithm>

#include "text/sjis.h"

namespace talyx {

namespace {

bool is_lead(char c) { return is_sjis_lead(static_cast<std::uint8_t>(c)); }
bool is_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

// Counts the unbroken run of lead-range bytes just before i, because a second byte can lie in that
// range too and its value alone decides nothing. An odd run leaves its last byte as a lead whose
// partner is i. In 83h 83h 41h, position 2 has a run of 1 and gives 2, position 3 a run of 2 and
// gives 0.
int char_kind(std::string_view text, int i) {
    if (i < 1 || i > static_cast<int>(text.size())) return -1;
    int run = 0;
    for (int j = i - 1; j >= 1 && is_lead(text[static_cast<std::size_t>(j - 1)]); --j) ++run;
    if (run % 2 == 1) return 2;
    return is_lead(text[static_cast<std::size_t>(i - 1)]) ? 1 : 0;
}

std::string trim_text(std::string_view text, bool right_only) {
    std::size_t end = text.size();
    while (end > 0 && is_blank(text[end - 1]) && char_kind(text, static_cast<int>(end)) != 2) --end;
    std::size_t begin = 0;
    // The front needs no char_kind test: the scan starts on a character boundary and steps over
    // single-byte blanks.
    if (!right_only)
        while (begin < end && is_blank(text[begin])) ++begin;
    return std::string(text.substr(begin, end - begin));
}

// Gives 0 for an empty text and for one whose last byte belongs to a double-width character.
std::uint8_t last_char(std::string_view text) {
    if (text.empty() || char_kind(text, static_cast<int>(text.size())) != 0) return 0;
    return static_cast<std::uint8_t>(text.back());
}

int find_text(std::string_view pattern, std::string_view text, int start) {
    if (pattern.empty()) return 0;
    if (start < 1) start = 1;
    std::size_t from = static_cast<std::size_t>(start - 1);
    while (from < text.size()) {
        std::size_t hit = text.find(pattern, from);
        if (hit == std::string_view::npos) return 0;
        int pos = static_cast<int>(hit) + 1;
        if (char_kind(text, pos) != 2) return pos;
        // A hit on a second byte is no match, so the search resumes one byte on: "A" in 83h 41h
        // 41h is rejected at position 2 and found at 3.
        from = hit + 1;
    }
    return 0;
}

int find_last(std::string_view pattern, std::string_view text) {
    if (pattern.empty() || pattern.size() > text.size()) return 0;
    for (int pos = static_cast<int>(text.size() - pattern.size()) + 1; pos >= 1; --pos) {
        // Steps from a second byte back to its lead, the next place where a match may start.
        if (char_kind(text, pos) == 2) --pos;
        if (pos < 1) break;
        if (text.substr(static_cast<std::size_t>(pos - 1), pattern.size()) == pattern) return pos;
    }
    return 0;
}

std::string repeat_char(int count, char byte) {
    // A negative count would become a huge size in the cast below.
    if (count < 0) count = 0;
    if (count > 255) count = 255;
    return std::string(static_cast<std::size_t>(count), byte);
}

std::string cut_text(std::string_view text, std::size_t max) {
    if (text.size() <= max) return std::string(text);
    return whole_chars(text.substr(0, max));
}

std::string whole_chars(std::string_view text) {
    std::size_t n = text.size();
    if (n > 0 && char_kind(text, static_cast<int>(n)) == 1) --n;
    return std::string(text.substr(0, n));
}

std::string change_case(std::string_view text, bool to_lower) {
    std::string out(text);
    for (std::size_t i = 0; i < out.size(); ++i) {
        char& c = out[i];
        if (is_lead(c)) {  // a double-width character: leave both bytes alone
            ++i;
            continue;
        }
        if (to_lower && c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        if (!to_lower && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    }
    return out;
}

std::string overlay_text(std::string_view text, int position, std::string_view part) {
    if (position < 1) position = 1;
    std::string out(text);
    std::size_t at = static_cast<std::size_t>(position - 1);
    // The gap is filled with blanks first, since replace throws when its start lies past the end:
    // "X" at 5 over "AB" gives "AB  X".
    if (out.size() < at + part.size()) out.resize(std::max(out.size(), at + part.size()), ' ');
    out.replace(at, part.size(), part);
    return out;
}

}  // namespace talyx
