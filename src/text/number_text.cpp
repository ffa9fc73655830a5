#include "text/number_text.h"

// Conversions between text and numbers. A failed conversion gives 0 in mode 0 and the sentinel
// -2147483648 in mode 1; mode 2 trims the text first and then acts as mode 1.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "text/text_utils.h"

namespace talyx {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The text a conversion reads: leading blanks skipped (mode 2: blanks and tabs trimmed at both ends).
std::string number_source(std::string_view text, int mode) {
    if (mode == 2) return trim_text(text, false);
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    return std::string(text.substr(i));
}

}  // namespace

std::int32_t hex_value(std::string_view text) {
    if (text.empty()) return -1;
    std::int64_t v = 0;
    for (char c : text) {
        int d = hex_digit(c);
        if (d < 0) return -1;
        v = v * 16 + d;
        if (v > std::numeric_limits<std::int32_t>::max()) return -1;
    }
    return static_cast<std::int32_t>(v);
}

std::int32_t int_value(std::string_view text, int mode) {
    const std::int32_t failed = mode == 0 ? 0 : number_sentinel;
    std::string s = number_source(text, mode);
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    if (i >= s.size()) return failed;
    std::int64_t v = 0;
    for (; i < s.size(); ++i) {
        if (!is_digit(s[i])) return failed;
        v = v * 10 + (s[i] - '0');
        if (v > 2147483648LL) return failed;
    }
    if (negative) v = -v;
    if (v > std::numeric_limits<std::int32_t>::max()) return failed;
    return static_cast<std::int32_t>(v);
}

bool parse_real(std::string_view text, double& value) {
    value = 0.0;
    std::size_t skip = 0;
    while (skip < text.size() && text[skip] == ' ') ++skip;
    std::string s(text.substr(skip));
    // Accepted form: [sign] digits [. digits] [E [sign] digits], with at least one digit before the
    // exponent; nothing else (no hexadecimal, no "inf" or "nan", no trailing blanks).
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < s.size() && is_digit(s[i])) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && is_digit(s[i])) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'E' || s[i] == 'e')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t exp_digits = 0;
        while (i < s.size() && is_digit(s[i])) ++i, ++exp_digits;
        if (exp_digits == 0) return false;
    }
    if (i != s.size()) return false;
    const char* first = s.data();
    if (*first == '+') ++first;
    double v = 0;
    auto [end, ec] = std::from_chars(first, s.data() + s.size(), v);
    if (ec == std::errc::result_out_of_range) {
        // A value too small for the real type reads as 0; one too large is no number.
        std::size_t e = s.find_first_of("Ee");
        bool tiny = e != std::string::npos && s.find('-', e) != std::string::npos;
        if (!tiny) return false;
        v = 0.0;
    } else if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) {
        return false;
    }
    value = v;
    return true;
}

double real_value(std::string_view text, int mode) {
    double v = 0.0;
    const std::string source = mode == 2 ? trim_text(text, false) : std::string(text);
    if (parse_real(source, v)) return v;
    return mode == 0 ? 0.0 : static_cast<double>(number_sentinel);
}

std::string int_text(std::int32_t value, int width) {
    std::string s = std::to_string(value);
    if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<std::size_t>(width) - s.size(), ' ');
    return s;
}

std::string real_text(double value) {
    if (value == 0) value = 0.0;  // a computed negative zero prints as 0, not "-0"
    char buf[64];
    if (value > -1e9 && value < 1e9) std::snprintf(buf, sizeof buf, "%10.6f", value);
    else std::snprintf(buf, sizeof buf, "%17.10E", value);
    std::string s(buf);
    if (s.find('E') == std::string::npos)
        while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    s = trim_text(s, false);
    return s == "-0" ? "0" : s;  // a negative value that rounds to zero prints as 0
}

double power(double x, double y) {
    if (y == std::floor(y) && std::fabs(y) < 9.0e18) {
        std::uint64_t n = static_cast<std::uint64_t>(std::fabs(y));
        double result = 1.0, base = x;
        while (n > 0) {
            if (n & 1) result *= base;
            base *= base;
            n >>= 1;
        }
        return y < 0 ? 1.0 / result : result;
    }
    if (x <= 0) return 0.0;  // no real result; the caller gets 0 rather than a failed computation
    return std::exp(y * std::log(x));
}

}  // namespace talyx
