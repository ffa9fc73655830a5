/*
 * Works out what single values say and gathers it per item in an ItemSurvey. number_form,
 * value_form, plain_digits and repeats_a_byte look at the value alone, while take_form and
 * take_codes change the survey; survey_value runs both halves at once. In the survey's ID fields 0
 * means "none yet", so values must be taken in record order for the first ID to be the right one.
 */
#include "statexport/value_survey.h"

#include <algorithm>

#include "jobkit/csv_format.h"
#include "statexport/utf8_text.h"

namespace talyx {

// "-007.50" gives negative, 3 integer digits, 2 decimals, 3 significant digits (7, 5, 0) and a
// leading zero. Reading stops at the first byte that does not fit, so for "12a" number is false
// but int_digits is 2.
NumberForm number_form(std::string_view v) {
    NumberForm f;
    std::size_t i = 0;
    if (i < v.size() && v[i] == '-') {
        f.negative = true;
        ++i;
    }
    bool seen_nonzero = false;
    int digits = 0;
    const std::size_t int_start = i;
    for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i) {
        seen_nonzero = seen_nonzero || v[i] != '0';
        f.significant += seen_nonzero ? 1 : 0;
    }
    f.int_digits = static_cast<int>(i - int_start);
    digits = f.int_digits;
    if (i < v.size() && v[i] == '.') {
        ++i;
        const std::size_t frac_start = i;
        for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i) {
            seen_nonzero = seen_nonzero || v[i] != '0';
            f.significant += seen_nonzero ? 1 : 0;
        }
        f.decimals = static_cast<int>(i - frac_start);
        digits += f.decimals;
    }
    // The digit count turns away "", "-" and ".", which are read to their end without a digit.
    f.number = i == v.size() && digits > 0;
    f.leading_zero = f.int_digits >= 2 && v[int_start] == '0';
    return f;
}

ValueForm value_form(std::string_view value) {
    ValueForm v;
    v.utf8 = utf8_size_of(value, v.unmapped);
    const NumberForm f = number_form(value);
    // A double keeps 15 decimal digits; with more, different values could become the same number.
    v.number = f.number && f.significant <= max_significant_digits;
    v.negative = f.negative;
    v.leading_zero = f.leading_zero;
    v.int_digits = f.int_digits;
    v.decimals = f.decimals;
    return v;
}

bool plain_digits(std::string_view value, int& n) {
    const std::size_t size = value.size();
    // For an empty value size - 1 wraps round, so one comparison refuses it along with sizes above
    // 8, before load is reached.
    if (size - 1 >= 8 || !plain_value::all_digits(plain_value::load(value.data(), size))) return false;
    // "0" passes, but "07" goes on to value_form, which records the leading zero.
    if (size >= 2 && value[0] == '0') return false;
    n = static_cast<int>(size);
    return true;
}

void take_form(ItemSurvey& s, const ValueForm& f, std::int32_t id, std::string_view value) {
    ++s.values;
    s.unmapped += f.unmapped;
    s.max_utf8 = std::max(s.max_utf8, f.utf8);
    if (f.utf8 > xpt_string_limit && s.over_xpt_id == 0) s.over_xpt_id = id;
    // The UTF-8 figures above are taken first because an item that turned into strings still needs
    // them.
    if (!s.numbers) return;
    if (!f.number) {
        s.numbers = false;
        s.first_failure = std::string(value);
        s.failure_id = id;
        return;
    }
    s.negative = s.negative || f.negative;
    // min_int_digits starts at 0, which no value could get below, so the first value sets it
    // outright.
    s.min_int_digits = s.values == 1 ? f.int_digits : std::min(s.min_int_digits, f.int_digits);
    s.max_int_digits = std::max(s.max_int_digits, f.int_digits);
    s.max_decimals = std::max(s.max_decimals, f.decimals);
    if (f.leading_zero && s.leading_zero_id == 0) {
        s.first_leading_zero = std::string(value);
        s.leading_zero_id = id;
    }
}

bool repeats_a_byte(std::string_view value) {
    std::uint64_t in_value[4] = {0, 0, 0, 0};  // the bytes of this value, a bit each
    bool repeated = false;
    for (const char c : value) {
        const auto b = static_cast<std::uint8_t>(c);
        // The upper two bits pick one of four words, the lower six the bit: "A", 41h, is bit 1 of
        // word 1.
        const std::uint64_t bit = std::uint64_t{1} << (b & 63);
        repeated = repeated || (in_value[b >> 6] & bit) != 0;
        in_value[b >> 6] |= bit;
    }
    return repeated;
}

void take_codes(ItemSurvey& s, std::string_view value, bool repeated, std::int32_t id) {
    for (const char c : value) {
        const auto b = static_cast<std::uint8_t>(c);
        if (b >= 0x80 && s.high_byte_id == 0) s.high_byte_id = id;
        s.byte_met[b >> 6] |= std::uint64_t{1} << (b & 63);
    }
    s.repeats += repeated ? 1 : 0;
}

void survey_value(ItemSurvey& s, std::string_view value, std::int32_t id, bool decompose) {
    if (decompose) take_codes(s, value, repeats_a_byte(value), id);
    if (value.empty()) return;
    // The common value, 1 to 8 digits, in a few steps: one byte per character, a plain number.
    if (int n = 0; plain_digits(value, n)) return take_digits(s, n);
    take_form(s, value_form(value), id, value);
}

}  // namespace talyx
