// CSV and text-export values, and the CSV reader with its quote states.
#include "jobkit/csv_format.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>

#include "text/number_text.h"
#include "text/sjis.h"
#include "text/text_utils.h"

namespace talyx {

namespace {

constexpr std::uint8_t cr = 0x0D, lf = 0x0A, quote = '"', comma = ',', eof_mark = 0x1A;
constexpr std::size_t max_value_length = 255;

}  // namespace

std::string utf8_value_to_sjis(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto b = static_cast<std::uint8_t>(utf8[i]);
        if (b < 0x80) {
            out += static_cast<char>(b);
            ++i;
            continue;
        }
        const std::size_t n = utf8_sequence_length(b);
        int dropped = 0;
        std::string one;
        if (n > 0 && i + n <= utf8.size()) one = utf8_to_sjis(utf8.substr(i, n), dropped);
        if (n == 0 || i + n > utf8.size() || dropped > 0 || one.empty()) {
            out += sj("〓");
            i += n == 0 ? 1 : std::min(n, utf8.size() - i);
        } else {
            out += one;
            i += n;
        }
    }
    return out;
}

namespace {

// The number test of the export: parse_real's form ([sign] digits [. digits] [E [sign] digits], leading
// blanks allowed, a digit before the exponent) checked in place. Without an exponent a value of at most
// 255 bytes is always within the real type's range, so only a value with one needs parse_real's conversion.
bool reads_as_number(std::string_view value) {
    std::size_t i = 0;
    const std::size_t n = value.size();
    while (i < n && value[i] == ' ') ++i;
    if (i < n && (value[i] == '-' || value[i] == '+')) ++i;
    std::size_t digits = 0;
    while (i < n && value[i] >= '0' && value[i] <= '9') ++i, ++digits;
    if (i < n && value[i] == '.') {
        ++i;
        while (i < n && value[i] >= '0' && value[i] <= '9') ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < n && value[i] != 'E' && value[i] != 'e') return false;
    double number = 0;
    return (i == n && n <= max_value_length) || parse_real(value, number);
}

}  // namespace

char* put_csv_value(char* out, std::string_view value, bool character_type) {
    const char* p = value.data();
    const std::size_t n = value.size();
    if (!character_type) {
        // Plain digits, the common case, are copied while they are tested.
        std::size_t i = 0;
        while (i < n && static_cast<unsigned char>(p[i] - '0') <= 9) {
            out[i] = p[i];
            ++i;
        }
        if (i == n && n > 0) return out + n;
        if (n > 0 && reads_as_number(value)) {
            std::copy(p, p + n, out);
            return out + n;
        }
    }
    *out++ = '"';
    for (std::size_t i = 0; i < n; ++i) {
        *out++ = p[i];
        if (p[i] == '"') *out++ = '"';
    }
    *out++ = '"';
    return out;
}

std::string csv_value(std::string_view value, bool character_type) {
    std::string out(csv_value_room(value.size()), '\0');
    out.resize(static_cast<std::size_t>(put_csv_value(out.data(), value, character_type) - out.data()));
    return out;
}

char* put_text_export_value(char* out, std::string_view value, std::string_view placeholder) {
    char* const start = out;
    for (const char c : value) {
        *out = c;
        out += c != ' ';
    }
    if (out == start) out = std::copy(placeholder.begin(), placeholder.end(), out);
    return out;
}

std::string text_export_value(std::string_view value, std::string_view placeholder) {
    std::string out(std::max(value.size(), placeholder.size()), '\0');
    out.resize(static_cast<std::size_t>(put_text_export_value(out.data(), value, placeholder) - out.data()));
    return out;
}

std::string encode_line(std::string_view sjis_line, bool utf8) {
    if (!utf8) return std::string(sjis_line);
    // ASCII bytes (the line end and the quotes among them) stay as they are; every other character goes
    // through the one Shift-JIS to UTF-8 path.
    std::string out;
    out.reserve(sjis_line.size() + sjis_line.size() / 2);
    std::size_t i = 0;
    while (i < sjis_line.size()) {
        const auto b = static_cast<std::uint8_t>(sjis_line[i]);
        if (b < 0x80) {
            out += static_cast<char>(b);
            ++i;
            continue;
        }
        const std::size_t n = is_sjis_lead(b) && i + 1 < sjis_line.size() ? 2 : 1;
        out += sjis_to_utf8(sjis_line.substr(i, n));
        i += n;
    }
    return out;
}

bool next_csv_byte(CsvSource& source, std::uint8_t& b) {
    if (source.file == nullptr) {
        if (source.at >= source.memory.size()) {
            source.ran_out = true;
            return false;
        }
        b = static_cast<std::uint8_t>(source.memory[source.at++]);
        return true;
    }
    const int rc = file_read_byte(*source.file, b);
    if (rc == io::ok) return true;
    if (rc != io::read_past_end && source.error == 0) source.error = rc;
    return false;
}

bool skip_utf8_bom(CsvSource& source) {
    if (source.file == nullptr) {
        if (source.memory.substr(source.at, 3) != utf8_bom) return false;
        source.at += 3;
        return true;
    }
    DosFile& f = *source.file;
    const std::int64_t start = file_pos(f);
    std::uint8_t b[3] = {};
    int got = 0;
    while (got < 3 && next_csv_byte(source, b[got])) ++got;
    if (got == 3 && std::string_view(reinterpret_cast<const char*>(b), 3) == utf8_bom) return true;
    if (file_seek(f, start) != io::ok && source.error == 0) source.error = io::seek_error;
    return false;
}

void start_csv_reader(CsvReader& reader) {
    reader.utf8 = skip_utf8_bom(reader.source);
    reader.last_end = FieldEnd::lf;
    reader.has_held = false;
}

namespace {

bool reader_byte(CsvReader& reader, std::uint8_t& b) {
    if (reader.has_held) {
        reader.has_held = false;
        b = reader.held;
        return true;
    }
    return next_csv_byte(reader.source, b);
}

// Past n bytes of those buffered_bytes gave.
void move_on(CsvSource& source, std::int64_t n) {
    if (source.file == nullptr) source.at += static_cast<std::size_t>(n);
    else source.file->pos += n;
}

// The bytes ahead in the open file's read buffer or in memory, [begin, end); false when there are none
// or a byte is held.
bool buffered_bytes(const CsvReader& reader, const char*& begin, const char*& end) {
    if (reader.has_held) return false;
    if (reader.source.file == nullptr) {
        const std::string_view m = reader.source.memory;
        if (reader.source.at >= m.size()) return false;
        begin = m.data() + reader.source.at;
        end = m.data() + m.size();
        return true;
    }
    const DosFile& f = *reader.source.file;
    const std::int64_t off = f.pos - f.buffer_start;
    if (off < 0 || off >= static_cast<std::int64_t>(f.buffer_len)) return false;
    begin = f.buffer.data() + off;
    end = f.buffer.data() + f.buffer_len;
    return true;
}

// The first quote, comma, CR or LF from p on (and 1Ah when marks are dropped; end when none).
const char* plain_run_end(const char* p, const char* end, bool stop_at_mark) {
    while (p < end && *p != static_cast<char>(comma) && *p != static_cast<char>(cr) && *p != static_cast<char>(lf) &&
           *p != static_cast<char>(quote) && (!stop_at_mark || *p != static_cast<char>(eof_mark)))
        ++p;
    return p;
}

// The first quote from p on inside a quoted part (or 1Ah when marks are dropped; end when none).
const char* quoted_run_end(const char* p, const char* end, bool stop_at_mark) {
    if (!stop_at_mark) return std::find(p, end, static_cast<char>(quote));
    while (p < end && *p != static_cast<char>(quote) && *p != static_cast<char>(eof_mark)) ++p;
    return p;
}

// Takes the bytes ahead in the open file's read buffer that belong to the value as they are, in one
// piece: up to the next quote, comma, CR or LF outside quotes, up to the next quote inside them (and up
// to a 1Ah when marks are dropped). True when it took any.
bool take_plain_run(CsvReader& reader, std::string& raw, bool inside) {
    const char* begin = nullptr;
    const char* end = nullptr;
    if (!buffered_bytes(reader, begin, end)) return false;
    const char* p =
        inside ? quoted_run_end(begin, end, reader.drop_eof_marks) : plain_run_end(begin, end, reader.drop_eof_marks);
    raw.append(begin, p);
    move_on(reader.source, p - begin);
    return p != begin;
}

}  // namespace

FieldEnd read_csv_field(CsvReader& reader, std::string& raw) {
    raw.clear();
    reader.quoted = false;
    enum class Quote { outside, inside, closed } state = Quote::outside;
    bool at_start = true;  // a double quote here opens a quoted part even when quote_only_at_start
    std::uint8_t b = 0;
    for (;;) {
        if (state != Quote::closed && take_plain_run(reader, raw, state == Quote::inside)) at_start = false;
        if (!reader_byte(reader, b)) return reader.last_end = FieldEnd::end_of_data;
        if (b == eof_mark && reader.drop_eof_marks) {
            if (state == Quote::closed) {
                state = Quote::outside;
                at_start = true;
            }
            continue;
        }
        switch (state) {
            case Quote::outside:
                if (b == comma) return reader.last_end = FieldEnd::comma;
                if (b == cr) return reader.last_end = FieldEnd::cr;
                if (b == lf) return reader.last_end = FieldEnd::lf;
                if (b == quote && (at_start || !reader.quote_only_at_start)) {
                    state = Quote::inside;
                    reader.quoted = true;
                } else {
                    raw += static_cast<char>(b);
                }
                at_start = false;
                break;
            case Quote::inside:
                if (b == quote) state = Quote::closed;
                else raw += static_cast<char>(b);
                break;
            case Quote::closed:
                if (b == comma) return reader.last_end = FieldEnd::comma;
                if (b == cr) return reader.last_end = FieldEnd::cr;
                if (b == lf) return reader.last_end = FieldEnd::lf;
                raw += '"';
                if (b != quote) raw += static_cast<char>(b);  // the byte after a stray closing quote is kept
                state = Quote::inside;
                break;
        }
    }
}

bool next_plain_field(CsvReader& reader, std::string_view& field) {
    const char* begin = nullptr;
    const char* end = nullptr;
    if (!buffered_bytes(reader, begin, end)) return false;
    const char* p = begin;
    const bool drop = reader.drop_eof_marks;
    const bool quoted = *p == static_cast<char>(quote);
    if (quoted) {
        // One quoted part and nothing after it: its bytes as they are.
        p = quoted_run_end(begin + 1, end, drop);
        if (p == end || *p != static_cast<char>(quote)) return false;
        field = std::string_view(begin + 1, static_cast<std::size_t>(p - begin - 1));
        ++p;
        if (p == end || (*p != static_cast<char>(comma) && *p != static_cast<char>(cr) && *p != static_cast<char>(lf)))
            return false;
    } else {
        p = plain_run_end(begin, end, drop);
        if (p == end || *p == static_cast<char>(quote) || (drop && *p == static_cast<char>(eof_mark))) return false;
        field = std::string_view(begin, static_cast<std::size_t>(p - begin));
    }
    reader.quoted = quoted;
    reader.last_end = *p == static_cast<char>(comma) ? FieldEnd::comma
                      : *p == static_cast<char>(cr)  ? FieldEnd::cr
                                                     : FieldEnd::lf;
    move_on(reader.source, p + 1 - begin);
    return true;
}

void skip_to_next_record(CsvReader& reader) {
    std::uint8_t b = 0;
    switch (reader.last_end) {
        case FieldEnd::lf:
        case FieldEnd::end_of_data: return;
        case FieldEnd::cr:
            while (reader_byte(reader, b)) {
                if (b == eof_mark && reader.drop_eof_marks) continue;
                if (b != lf) {
                    reader.held = b;
                    reader.has_held = true;
                }
                return;
            }
            return;
        case FieldEnd::comma: {
            // More fields on the line than were read: on to the end of the line.
            std::string rest;
            while (read_csv_field(reader, rest) == FieldEnd::comma) {}
            skip_to_next_record(reader);
            return;
        }
    }
}

namespace {

// True when cleaning leaves raw as it is: single-byte characters only, none to blank, no blank at either
// end, short enough (the common value, taken without the copies of the general path).
bool clean_already(std::string_view raw, std::uint8_t separator) {
    if (raw.size() > max_value_length) return false;
    if (!raw.empty() && (raw.front() == ' ' || raw.front() == '\t' || raw.back() == ' ' || raw.back() == '\t'))
        return false;
    for (char c : raw) {
        const auto b = static_cast<std::uint8_t>(c);
        if (b >= 0x80 || b == separator || b == cr || b == lf) return false;
    }
    return true;
}

}  // namespace

std::string clean_csv_value(std::string_view raw, bool utf8, std::uint8_t separator) {
    if (!utf8 && clean_already(raw, separator)) return std::string(raw);
    std::string value = utf8 ? utf8_value_to_sjis(raw) : std::string(raw);
    for (char& c : value) {
        const auto b = static_cast<std::uint8_t>(c);
        if (b == separator || b == cr || b == lf) c = ' ';
    }
    value = cut_text(trim_text(value, false), max_value_length);
    // A lead byte without its second byte at the end is no character: it would take the separator after
    // it into a character of its own on every screen.
    if (!value.empty() && char_kind(value, static_cast<int>(value.size())) == 1) value.pop_back();
    return value;
}

void append_clean_csv_value(std::string& out, std::string_view raw, bool utf8, std::uint8_t separator) {
    if (!utf8 && clean_already(raw, separator)) out += raw;
    else out += clean_csv_value(raw, utf8, separator);
}

namespace {

// The shape check's state between blocks of bytes: the quote state, the commas of the current line and
// where it began.
struct ShapeScan {
    enum class Quote { outside, inside, closed } state = Quote::outside;
    std::int32_t commas = 0;
    std::int64_t line_start = 0;  // offset of the current line's first byte
    CsvShape& shape;
    void end_line(std::int64_t after) {
        if (shape.lines == 0) shape.commas = commas;
        else if (commas != shape.commas) shape.uniform = false;
        ++shape.lines;
        commas = 0;
        line_start = after;
    }
    // The bytes p[0, n), at offset at of the file. Outside quotes the commas and LFs are found sixteen
    // bytes at a time up to the next quote; inside, the next quote is looked for; the byte after a closing
    // quote decides on its own.
    void scan(const char* p, std::size_t n, std::int64_t at) {
        std::size_t i = 0;
        while (i < n) {
            if (state == Quote::outside) {
#if defined(__SSE2__)
                for (; n - i >= 16; i += 16) {
                    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
                    const auto quotes = static_cast<std::uint32_t>(
                        _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(quote)))));
                    const auto lfs = static_cast<std::uint32_t>(
                        _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(lf)))));
                    const auto commas_here = static_cast<std::uint32_t>(
                        _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(comma)))));
                    const std::uint32_t before_quote = quotes == 0 ? 0xFFFFu : (quotes & (~quotes + 1)) - 1;
                    for (std::uint32_t m = (lfs | commas_here) & before_quote; m != 0; m &= m - 1) {
                        const int k = __builtin_ctz(m);
                        if (lfs >> k & 1) end_line(at + static_cast<std::int64_t>(i) + k + 1);
                        else ++commas;
                    }
                    if (quotes != 0) {
                        i += static_cast<std::size_t>(__builtin_ctz(quotes)) + 1;
                        state = Quote::inside;
                        break;
                    }
                }
                if (state != Quote::outside) continue;
#endif
                if (i == n) break;
                const auto b = static_cast<std::uint8_t>(p[i++]);
                if (b == quote) state = Quote::inside;
                else if (b == comma) ++commas;
                else if (b == lf) end_line(at + static_cast<std::int64_t>(i));
            } else if (state == Quote::inside) {
                const void* q = std::memchr(p + i, quote, n - i);
                if (q == nullptr) return;
                i = static_cast<std::size_t>(static_cast<const char*>(q) - p) + 1;
                state = Quote::closed;
            } else {
                const auto b = static_cast<std::uint8_t>(p[i]);
                if (b == quote || (b != comma && b != cr && b != lf)) {
                    state = Quote::inside;  // a doubled quote, or the byte after a stray closing quote
                    ++i;
                } else {
                    state = Quote::outside;  // the byte is looked at outside quotes
                }
            }
        }
    }
};

}  // namespace

CsvShape check_csv_shape(CsvSource source) {
    CsvShape shape;
    shape.utf8 = skip_utf8_bom(source);
    ShapeScan scan{.shape = shape};
    std::int64_t at = 0;  // bytes scanned after the byte-order mark
    char last = 0;
    if (source.file == nullptr) {
        const std::string_view rest = source.memory.substr(std::min(source.at, source.memory.size()));
        scan.scan(rest.data(), rest.size(), 0);
        at = static_cast<std::int64_t>(rest.size());
        if (!rest.empty()) last = rest.back();
    } else {
        std::vector<char> block(std::size_t{1} << 20);
        for (;;) {
            std::size_t got = 0;
            if (const int rc = file_read(*source.file, block.data(), block.size(), got); rc != io::ok) {
                if (rc != io::read_past_end) source.error = rc;
                break;
            }
            if (got == 0) break;
            scan.scan(block.data(), got, at);
            at += static_cast<std::int64_t>(got);
            last = block[got - 1];
        }
    }
    shape.error = source.error;
    // A last line without its LF counts, but for one of the single byte 1Ah.
    const std::int64_t line_bytes = at - scan.line_start;
    if (line_bytes > 0 && !(line_bytes == 1 && static_cast<std::uint8_t>(last) == eof_mark)) scan.end_line(at);
    return shape;
}

}  // namespace talyx
