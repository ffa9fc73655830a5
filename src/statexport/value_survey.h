#pragma once
// The first pass of the export: what the values of one item say about its variable (number or string,
// width and decimals, the longest UTF-8 value, the codes of a decomposition), one value at a time.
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
    std::array<bool, 256> byte_met{};
    std::int32_t high_byte_id = 0;  // the first ID whose value holds a byte of 80h or above
    std::int64_t repeats = 0;       // values that hold a byte twice
};

inline constexpr std::size_t xpt_string_limit = 200;

// Takes one value of record id into the survey; decompose: the item is also decomposed.
void survey_value(ItemSurvey& s, std::string_view value, std::int32_t id, bool decompose);

}  // namespace talyx
