#pragma once
// The CSV and blank-separated text forms of the interchange jobs: how a value is written, and the
// byte-by-byte reader of CSV files (quote states, line ends, the shape check of a whole file).
// Values inside the program are Shift-JIS; a CSV file is Shift-JIS, or UTF-8 when it begins with the
// byte-order mark EF BB BF.
#include <cstdint>
#include <string>
#include <string_view>

#include "dos/dos_files.h"

namespace talyx {

inline constexpr std::string_view utf8_bom = "\xEF\xBB\xBF";

// Per-item selection flags of the interchange jobs.
namespace item_flag {
inline constexpr std::uint8_t character_type = 1;  // always written in double quotes (CSV export)
inline constexpr std::uint8_t selected = 2;        // takes part (○)
}  // namespace item_flag

// One CSV value: bare when it reads completely as a decimal number and its item is not of character
// type, otherwise between double quotes with every inner double quote doubled.
std::string csv_value(std::string_view value, bool character_type);
void append_csv_value(std::string& line, std::string_view value, bool character_type);
// The same written at out, which has room for csv_value_room(value.size()) bytes; gives the end.
inline constexpr std::size_t csv_value_room(std::size_t n) { return 2 * n + 2; }
char* put_csv_value(char* out, std::string_view value, bool character_type);
// One value of the text export: its blanks removed, the placeholder when nothing is left of it.
std::string text_export_value(std::string_view value, std::string_view placeholder);
void append_text_export_value(std::string& line, std::string_view value, std::string_view placeholder);
// The same written at out, which has room for the larger of value and placeholder; gives the end.
char* put_text_export_value(char* out, std::string_view value, std::string_view placeholder);
// A line of a file to write: Shift-JIS as it is, or converted to UTF-8.
std::string encode_line(std::string_view sjis_line, bool utf8);

// Where the bytes of a CSV file come from: an open file, or bytes in memory.
struct CsvSource {
    DosFile* file = nullptr;
    std::string_view memory;
    std::size_t at = 0;
    int error = 0;  // the first I/O error met (0: none)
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
FieldEnd read_csv_field(CsvReader& reader, std::string& raw);
// read_csv_field's common cases in one piece: a field without a double quote, or of one quoted part with
// no double quote inside, that ends (at a comma, CR or LF) inside the open file's read buffer is given
// as a view into the buffer (quotes resolved), the reader past its end. False (nothing read) for any
// other field: read_csv_field reads it.
bool next_plain_field(CsvReader& reader, std::string_view& field);
// Before each record after the first: goes past the line end that closed the last field, and no
// further (a field that ended at a comma: to just past the next LF outside quotes).
void skip_to_next_record(CsvReader& reader);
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
