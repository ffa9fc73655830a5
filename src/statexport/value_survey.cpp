#include "statexport/value_survey.h"

#include <algorithm>

#include "jobkit/csv_format.h"
#include "statexport/utf8_text.h"

namespace talyx {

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
    f.number = i == v.size() && digits > 0;
    f.leading_zero = f.int_digits >= 2 && v[int_start] == '0';
    return f;
}

void survey_value(ItemSurvey& s, std::string_view value, std::int32_t id, bool decompose) {
    if (decompose) {
        std::uint64_t in_value[4] = {0, 0, 0, 0};  // the bytes of this value, a bit each
        bool repeated = false;
        for (const char c : value) {
            const auto b = static_cast<std::uint8_t>(c);
            if (b >= 0x80 && s.high_byte_id == 0) s.high_byte_id = id;
            const std::uint64_t bit = std::uint64_t{1} << (b & 63);
            repeated = repeated || (in_value[b >> 6] & bit) != 0;
            in_value[b >> 6] |= bit;
            s.byte_met[b] = true;
        }
        s.repeats += repeated ? 1 : 0;
    }
    if (value.empty()) return;
    ++s.values;
    // The common value, 1 to 8 digits, in a few steps: one byte per character, a plain number.
    const std::size_t n = value.size();
    if (n <= 8 && plain_value::all_digits(plain_value::load(value.data(), n))) {
        s.max_utf8 = std::max(s.max_utf8, n);
        if (!s.numbers) return;
        const int digits = static_cast<int>(n);
        s.min_int_digits = s.values == 1 ? digits : std::min(s.min_int_digits, digits);
        s.max_int_digits = std::max(s.max_int_digits, digits);
        if (n >= 2 && value[0] == '0' && s.leading_zero_id == 0) {
            s.first_leading_zero = std::string(value);
            s.leading_zero_id = id;
        }
        return;
    }
    int unmapped = 0;
    const std::size_t size = utf8_size_of(value, unmapped);
    s.unmapped += unmapped;
    s.max_utf8 = std::max(s.max_utf8, size);
    if (size > xpt_string_limit && s.over_xpt_id == 0) s.over_xpt_id = id;
    if (!s.numbers) return;
    const NumberForm f = number_form(value);
    if (!f.number || f.significant > max_significant_digits) {
        s.numbers = false;
        s.first_failure = std::string(value);
        s.failure_id = id;
        return;
    }
    s.negative = s.negative || f.negative;
    s.min_int_digits = s.values == 1 ? f.int_digits : std::min(s.min_int_digits, f.int_digits);
    s.max_int_digits = std::max(s.max_int_digits, f.int_digits);
    s.max_decimals = std::max(s.max_decimals, f.decimals);
    if (f.leading_zero && s.leading_zero_id == 0) {
        s.first_leading_zero = std::string(value);
        s.leading_zero_id = id;
    }
}

}  // namespace talyx
