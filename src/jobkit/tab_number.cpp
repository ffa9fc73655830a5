#include "jobkit/tab_number.h"

#include <cmath>
#include <cstdint>

#include "text/number_text.h"

namespace talyx {

namespace {

// The common form of survey numbers, [sign] digits [. digits] with at most 15 digits in all, read
// without a copy: the digits make an exact integer below 2^53 and a power of ten up to 10^15 is exact,
// so one division rounds exactly as the general reading does. False when the text has another form.
bool plain_decimal(std::string_view text, double& value) {
    constexpr double tens[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    std::size_t i = 0;
    const std::size_t n = text.size();
    const bool negative = n > 0 && text[0] == '-';
    if (n > 0 && (text[0] == '-' || text[0] == '+')) ++i;
    std::uint64_t digits = 0;
    int count = 0, fraction = 0;
    const std::size_t whole_from = i;
    for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i, ++count) digits = digits * 10 + (text[i] - '0');
    if (i == whole_from) return false;
    if (i < n && text[i] == '.') {
        const std::size_t fraction_from = ++i;
        for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i, ++count) digits = digits * 10 + (text[i] - '0');
        fraction = static_cast<int>(i - fraction_from);
        if (fraction == 0) return false;
    }
    if (i != n || count > 15) return false;
    const double v = static_cast<double>(digits) / tens[fraction];
    value = negative ? -v : v;
    return true;
}

}  // namespace

bool tab_number(std::string_view text, double& value) {
    if (plain_decimal(text, value)) return true;
    if (!parse_real(text, value) || !std::isfinite(value) || std::fabs(value) > largest_real) {
        value = 0;
        return false;
    }
    return true;
}

}  // namespace talyx
