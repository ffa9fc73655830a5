#pragma once
// The first pass of the export: what the values of one item say about its variable (number or string,
// width and decimals, the longest UTF-8 value, the codes of a decomposition), one value at a time.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace talyx {

inline constexpr int max_significant_digits = 15;

// The form of one value read as a plain number: an optional "-", digits, an optional fraction (".5" and
// "5." too), no blank or exponent.
struct NumberForm {
    bool number = false;
    bool negative = false;
    int int_digits = 0;
    int decimals = 0;
    int significant = 0;        // digits after the leading zeros
    bool leading_zero = false;  // two or more integer digits, the first a zero
};
NumberForm number_form(std::string_view value);

struct ItemSurvey {
    std::int64_t values = 0;  // non-empty values
    // Numbers: every non-empty value so far is a plain number of at most 15 significant digits.
    bool numbers = true;
    std::string first_failure;  // the first value that is not (Shift-JIS)
    std::int32_t failure_id = 0;
    bool negative = false;
    int max_int_digits = 0, min_int_digits = 0;
    int max_decimals = 0;
    std::string first_leading_zero;  // the first value with a leading zero, and its ID
    std::int32_t leading_zero_id = 0;
    // Strings.
    std::size_t max_utf8 = 0;
    std::int32_t over_xpt_id = 0;  // the first ID whose value is longer than a transport file's 200 bytes
    std::int64_t unmapped = 0;     // characters without a UTF-8 character ("〓")
    // Decomposition (items exported with their 0/1 variables).
    std::array<std::uint64_t, 4> byte_met{};  // the bytes met, a bit each (byte_met_at)
    std::int32_t high_byte_id = 0;            // the first ID whose value holds a byte of 80h or above
    std::int64_t repeats = 0;                 // values that hold a byte twice
};

inline constexpr std::size_t xpt_string_limit = 200;

inline bool byte_met_at(const ItemSurvey& s, std::uint8_t b) { return (s.byte_met[b >> 6] >> (b & 63) & 1) != 0; }

// Takes one value of record id into the survey; decompose: the item is also decomposed.
void survey_value(ItemSurvey& s, std::string_view value, std::int32_t id, bool decompose);

// survey_value in two halves, so that the reader's workers can work out what a value says and the
// export's thread only take it in (survey_digest.h).
// What one non-empty value says: its UTF-8 size and characters without one, and its number form.
struct ValueForm {
    std::size_t utf8 = 0;
    int unmapped = 0;
    bool number = false;  // a plain number of at most 15 significant digits
    bool negative = false;
    bool leading_zero = false;
    int int_digits = 0;
    int decimals = 0;
};
// Pure: any thread may call it.
ValueForm value_form(std::string_view value);
// True (n set) when the value is 1 to 8 digits, no leading zero among them: its form is n itself.
bool plain_digits(std::string_view value, int& n);
// Takes a non-empty value of record id: n plain digits, or its form. value is its text, or empty when the
// caller fills first_failure and first_leading_zero afterwards (their IDs say which records hold them).
inline void take_digits(ItemSurvey& s, int n) {
    ++s.values;
    s.max_utf8 = std::max(s.max_utf8, static_cast<std::size_t>(n));
    if (!s.numbers) return;
    s.min_int_digits = s.values == 1 ? n : std::min(s.min_int_digits, n);
    s.max_int_digits = std::max(s.max_int_digits, n);
}
void take_form(ItemSurvey& s, const ValueForm& f, std::int32_t id, std::string_view value);
// Takes a decomposed value's bytes (repeated: one of them occurs twice).
void take_codes(ItemSurvey& s, std::string_view value, bool repeated, std::int32_t id);
// Whether a byte of the value occurs twice in it. Pure.
bool repeats_a_byte(std::string_view value);

}  // namespace talyx
