#pragma once
// The Shift-JIS CSV and blank-separated text forms the jobs write and read (the interchange, the option
// jobs' conversion, a journal): how a value is written, and the byte-by-byte reader of CSV files (quote
// states, line ends, the shape check of a whole file).
// Values inside the program are Shift-JIS; a CSV file is Shift-JIS, or UTF-8 when it begins with the
// byte-order mark EF BB BF.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "dos/dos_files.h"

namespace talyx {

inline constexpr std::string_view utf8_bom = "\xEF\xBB\xBF";

// One CSV value: bare when it reads completely as a decimal number and its item is not of character
// type, otherwise between double quotes with every inner double quote doubled.
std::string csv_value(std::string_view value, bool character_type);
// The same written at out, which has room for csv_value_room(value.size()) bytes; gives the end.
inline constexpr std::size_t csv_value_room(std::size_t n) { return 2 * n + 2; }
char* put_csv_value(char* out, std::string_view value, bool character_type);
// The common values of both forms in a few steps, inline: a value of 1 to 8 bytes read and written as
// two overlapping pieces (the first, middle and last byte below 4 bytes) and tested all at once. Null
// when the value is not of the kind: the general put_ functions write it then.
namespace plain_value {
// The value's bytes spread over 8 bytes, each of them one of the value's (n is 1 to 8).
inline std::uint64_t load(const char* p, std::size_t n) {
    if (n >= 4) {
        std::uint32_t a = 0, b = 0;
        std::memcpy(&a, p, 4);
        std::memcpy(&b, p + n - 4, 4);
        return a | static_cast<std::uint64_t>(b) << 32;
    }
    const std::uint64_t x = static_cast<std::uint8_t>(p[0]) |
                            static_cast<std::uint64_t>(static_cast<std::uint8_t>(p[n >> 1])) << 8 |
                            static_cast<std::uint64_t>(static_cast<std::uint8_t>(p[n - 1])) << 16;
    const std::uint64_t y = x | x << 24;  // six bytes
    return y | y << 48;
}
inline char* store(char* out, const char* p, std::size_t n) {
    if (n >= 4) {
        std::memcpy(out, p, 4);
        std::memcpy(out + n - 4, p + n - 4, 4);
    } else {
        out[0] = p[0];
        out[n >> 1] = p[n >> 1];
        out[n - 1] = p[n - 1];
    }
    return out + n;
}
inline constexpr std::uint64_t ones = 0x0101010101010101ull;
// True when every byte of x is a digit 0-9.
inline bool all_digits(std::uint64_t x) {
    constexpr std::uint64_t high = 0xF0 * ones, three = 0x30 * ones;
    return (x & high) == three && ((x + 0x06 * ones) & high) == three;
}
// True when some byte of x is b.
inline bool has_byte(std::uint64_t x, std::uint8_t b) {
    const std::uint64_t y = x ^ (b * ones);
    return ((y - ones) & ~y & (0x80 * ones)) != 0;
}
// True when no byte of x is a blank.
inline bool no_blank(std::uint64_t x) { return !has_byte(x, ' '); }
}  // namespace plain_value

// True when a Shift-JIS field of 1 to 8 bytes is a value as it stands (clean_csv_value would give it
// unchanged): single-byte characters only, no separator, CR or LF, no blank or tab at either end.
inline bool clean_as_it_is(std::string_view raw, std::uint8_t separator) {
    const std::size_t n = raw.size();
    if (n - 1 >= 8) return false;
    const std::uint64_t x = plain_value::load(raw.data(), n);
    const char first = raw.front(), last = raw.back();
    return (x & (0x80 * plain_value::ones)) == 0 && !plain_value::has_byte(x, separator) &&
           !plain_value::has_byte(x, '\r') && !plain_value::has_byte(x, '\n') && first != ' ' && first != '\t' &&
           last != ' ' && last != '\t';
}

// A CSV value of 1 to 8 digits (an item not of character type): written as it is.
inline char* put_plain_digits(char* out, std::string_view value) {
    const std::size_t n = value.size();
    if (n - 1 >= 8 || !plain_value::all_digits(plain_value::load(value.data(), n))) return nullptr;
    return plain_value::store(out, value.data(), n);
}
// A text-export value of 1 to 8 bytes without a blank: written as it is.
inline char* put_plain_text(char* out, std::string_view value) {
    const std::size_t n = value.size();
    if (n - 1 >= 8 || !plain_value::no_blank(plain_value::load(value.data(), n))) return nullptr;
    return plain_value::store(out, value.data(), n);
}

// One value of the text export: its blanks removed, the placeholder when nothing is left of it.
std::string text_export_value(std::string_view value, std::string_view placeholder);
// The same written at out, which has room for the larger of value and placeholder; gives the end.
char* put_text_export_value(char* out, std::string_view value, std::string_view placeholder);
// A line of a file to write: Shift-JIS as it is, or converted to UTF-8.
std::string encode_line(std::string_view sjis_line, bool utf8);

// Where the bytes of a CSV file come from: an open file, or bytes in memory.
struct CsvSource {
    DosFile* file = nullptr;
    std::string_view memory;
    std::size_t at = 0;
    int error = 0;         // the first I/O error met (0: none)
    bool ran_out = false;  // a byte was asked for past the end of the memory
};
// The next byte; false at the end or on an I/O error (then error is set).
bool next_csv_byte(CsvSource& source, std::uint8_t& b);
// Skips a leading byte-order mark; true when the source is UTF-8 (it had one).
bool skip_utf8_bom(CsvSource& source);

// How a field ended.
enum class FieldEnd { comma, cr, lf, end_of_data };

struct CsvReader {
    CsvSource source;
    bool utf8 = false;
    // Settings the import leaves off, for the conversion of a CSV file into a data file:
    bool drop_eof_marks = false;       // a 1Ah is dropped wherever it stands
    bool quote_only_at_start = false;  // a double quote opens a quoted part only as a field's first byte
    bool quoted = false;               // the last field read held a quoted part
    FieldEnd last_end = FieldEnd::lf;
    bool pending_lf = false;  // a byte read ahead after a closing CR that is not LF
    std::uint8_t held = 0;
    bool has_held = false;
};
// Starts reading at the source's position (after the byte-order mark when there is one).
void start_csv_reader(CsvReader& reader);
// Reads the next field's bytes, quotes resolved: outside quotes a double quote opens a quoted part; inside
// one it closes it; right after a close a double quote is kept as one, a comma or line end ends the field,
// and any other byte is kept after one double quote and re-opens the quoted part. A comma, a CR or an LF
// outside quotes and the end of the data end a field.
// With quote_only_at_start a double quote elsewhere than as the field's first byte is kept as it is; with
// drop_eof_marks every 1Ah is dropped, and one right after a closing quote leaves the quoted part closed
// (a double quote after it opens one again, as at a field's start).
FieldEnd read_csv_field(CsvReader& reader, std::string& raw);
// read_csv_field's common cases in one piece: a field without a double quote, or of one quoted part with
// no double quote inside, that ends (at a comma, CR or LF) inside the open file's read buffer (or the
// memory) is given as a view into it (quotes resolved), the reader past its end. False (nothing read) for any
// other field: read_csv_field reads it.
bool next_plain_field(CsvReader& reader, std::string_view& field);
// Before each record after the first: goes past the line end that closed the last field, and no
// further (a field that ended at a comma: to just past the next LF outside quotes; with drop_eof_marks a
// 1Ah between a CR and its LF is dropped).
void skip_to_next_record(CsvReader& reader);
// UTF-8 text as Shift-JIS, one character at a time, so that a character without a code (or a byte that
// starts no character) becomes "〓" instead of vanishing.
std::string utf8_value_to_sjis(std::string_view utf8);
// A field as a value: converted from UTF-8 when the file is, the separator, CR and LF made blanks, outer
// blanks and tabs removed, cut at 255 bytes on a character boundary, a lone lead byte at its end dropped.
std::string clean_csv_value(std::string_view raw, bool utf8, std::uint8_t separator);

// The same value appended to out.
void append_clean_csv_value(std::string& out, std::string_view raw, bool utf8, std::uint8_t separator);

// The shape of a whole CSV file: lines end at an LF outside quotes or at the file's last byte; a last
// line of the single byte 1Ah is not counted.
struct CsvShape {
    std::int32_t lines = 0;
    std::int32_t commas = 0;  // commas outside quotes in the first line
    bool uniform = true;      // every line has as many
    bool utf8 = false;
    int error = 0;  // I/O error while reading
};
CsvShape check_csv_shape(CsvSource source);

}  // namespace talyx
