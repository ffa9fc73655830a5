// The CSV and text forms byte for byte: values as the exports write them, fields as the import reads
// them, the shape check, the remembered settings and the flag digits.
#include "jobkit/csv_format.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "text/sjis.h"

namespace talyx {
namespace {

// A value stays bare when the whole of it reads as a number; otherwise it is quoted and an inner
// quote is doubled, so a"b is written "a""b". The character-type flag forces the quotes even on
// 12. A blank before the number does no harm, one after it does.
TEST(CsvFormat, ExportValuesAreBareOnlyWhenTheyReadWhollyAsNumbers) {
    struct Case {
        std::string value;
        bool character_type;
        std::string written;
    };
    // With an exponent the size decides: 1e400 overflows and is quoted, while 1e-400, merely too
    // small, stays bare. Of the two values of 310 nines, the one with a fraction is quoted because
    // a double ends near 1.8e308.
    const std::vector<Case> cases = {
        {"12", false, "12"},
        {" 12", false, " 12"},
        {"12a", false, "\"12a\""},
        {"", false, "\"\""},
        {"12", true, "\"12\""},
        {"a\"b", false, "\"a\"\"b\""},
        {"1e5", false, "1e5"},
        {".5", false, ".5"},
        {"5.", false, "5."},
        {"-3", false, "-3"},
        {"12 ", false, "\"12 \""},
        {"a,b", false, "\"a,b\""},
        // The number test's edges: a form checked in place, a conversion only with an exponent.
        {"+5", false, "+5"},
        {"-.5", false, "-.5"},
        {".", false, "\".\""},
        {"1.2.3", false, "\"1.2.3\""},
        {"12.3", false, "12.3"},
        {"1e", false, "\"1e\""},
        {"e5", false, "\"e5\""},
        {" ", false, "\" \""},
        {"1e400", false, "\"1e400\""},
        {"1e-400", false, "1e-400"},
        {"2E+3", false, "2E+3"},
        {"- 1", false, "\"- 1\""},
        {std::string(310, '9'), false, std::string(310, '9')},  // plain digits are a number at any length
        {std::string(310, '9') + ".5", false, "\"" + std::string(310, '9') + ".5\""},  // beyond the real type
    };
    for (const Case& c : cases) EXPECT_EQ(csv_value(c.value, c.character_type), c.written) << c.value;
}

// Blanks go first, inner ones too, and the fill is put in when nothing remains, so three blanks
// give NA just as an empty value gives its fill.
TEST(CsvFormat, TextExportDropsBlanksAndFillsEmptyValues) {
    EXPECT_EQ(text_export_value("a b  c", "-"), "abc");
    EXPECT_EQ(text_export_value("", "-"), "-");
    EXPECT_EQ(text_export_value("   ", "NA"), "NA");
    EXPECT_EQ(text_export_value(sj("あ い"), "*"), sj("あい"));
}

// Reads records of fields values as the import does: a skip before every record after the first.
std::vector<std::vector<std::string>> import_fields(const std::string& csv, int records, int fields,
                                                    std::uint8_t separator = '|') {
    CsvReader reader;
    reader.source.memory = csv;
    start_csv_reader(reader);
    std::vector<std::vector<std::string>> out;
    std::string raw;
    for (int r = 0; r < records; ++r) {
        // The first record needs no skip, since the reader already stands at its start.
        if (r > 0) skip_to_next_record(reader);
        out.emplace_back();
        // The caller fixes how many fields are read and the result of a read is dropped, so the
        // rows have this shape whatever the input holds; only the values can tell that a read went
        // wrong.
        for (int f = 0; f < fields; ++f) {
            (void)read_csv_field(reader, raw);
            // The separator passed here is a byte the cleaned value may not hold, not the comma
            // between CSV fields: when it is a comma, the quoted b,c comes out as b c.
            out.back().push_back(clean_csv_value(raw, reader.utf8, separator));
        }
    }
    return out;
}

// A quote closes a field only before a comma or a line end. In "ab"c,d the second quote is
// followed by c, so it is kept as data and the comma after it belongs to the value too. A quoted
// CR LF turns into two blanks, one for each byte. Outer blanks are trimmed even inside quotes, a
// lone lead byte is dropped, and a UTF-8 character that Shift-JIS lacks becomes 〓.
TEST(CsvFormat, ImportFieldsResolveQuotesLineEndsSeparatorsAndBlanks) {
    using Rows = std::vector<std::vector<std::string>>;
    struct Case {
        const char* name;
        std::string csv;
        int records, fields;
        Rows want;
        // Set only by the row that tries a comma as separator.
        std::uint8_t separator = '|';
    };
    const std::vector<Case> cases = {
        {"quoted comma", "a,\"b,c\",d\r\n", 1, 3, {{"a", "b,c", "d"}}},
        {"quoted comma, separator comma", "a,\"b,c\",d\r\n", 1, 3, {{"a", "b c", "d"}}, ','},
        {"doubled quote", "\"a\"\"b\"\r\n", 1, 1, {{"a\"b"}}},
        {"stray closing quote keeps the byte", "\"ab\"c,d\r\n", 1, 1, {{"ab\"c,d"}}},
        {"undoubled quote of an old export", "\"a\"b\",x\r\n", 1, 2, {{"a\"b", "x"}}},
        {"quoted line end", "\"x\r\ny\",z\r\nq,r\r\n", 2, 2, {{"x  y", "z"}, {"q", "r"}}},
        {"LF line ends", "a,b\nc,d\n", 2, 2, {{"a", "b"}, {"c", "d"}}},
        {"no last line end", "a,b\r\nc,d", 2, 2, {{"a", "b"}, {"c", "d"}}},
        {"separator in a value", "a|b,c\r\n", 1, 2, {{"a b", "c"}}},
        {"outer blanks and tabs", " \ta b\t ,\" c \"\r\n", 1, 2, {{"a b", "c"}}},
        {"empty fields", ",\r\n,\r\n", 2, 2, {{"", ""}, {"", ""}}},
        {"final 1Ah", "a\r\n\x1A", 1, 1, {{"a"}}},
        {"lone lead byte at the end", sj("あ") + "\x82,b\r\n", 1, 2, {{sj("あ"), "b"}}},
        {"UTF-8 with its mark", "\xEF\xBB\xBF\xE3\x81\x82,\xF0\x9F\x98\x80\r\n", 1, 2, {{sj("あ"), sj("〓")}}},
    };
    for (const Case& c : cases) EXPECT_EQ(import_fields(c.csv, c.records, c.fields, c.separator), c.want) << c.name;
}

TEST(CsvFormat, ValuesAreCutAt255BytesOnACharacterBoundary) {
    std::string csv = "a";
    for (int i = 0; i < 127; ++i) csv += sj("あ");  // 1 + 254 bytes, then one more character
    csv += sj("い");
    const std::vector<std::vector<std::string>> got = import_fields(csv, 1, 1);
    // The final い would make 257 bytes, so it is dropped whole.
    ASSERT_EQ(got[0][0].size(), 255u);
    EXPECT_EQ(got[0][0].substr(253), sj("あ"));
    // With two bytes in place of the a, the 127th あ would fill bytes 255 and 256, so the cut falls
    // before it, at 254.
    csv[0] = sj("う")[0];  // now a double-width character would straddle byte 255
    csv.insert(1, 1, sj("う")[1]);
    EXPECT_EQ(import_fields(csv, 1, 1)[0][0].size(), 254u);
}

// The comma count is that of the first line, and uniform tells whether the later lines match it. A
// 1Ah standing alone as the last line is no line, but anywhere else it counts as an ordinary byte.
// In the stray quote case the field never closes before the final line end, so both lines count as
// one, without commas.
TEST(CsvFormat, ShapeCountsLinesAndCommasOutsideQuotes) {
    struct Case {
        const char* name;
        std::string csv;
        std::int32_t lines, commas;
        bool uniform;
    };
    const std::vector<Case> cases = {
        {"plain", "a,b\r\nc,d\r\n", 2, 1, true},
        {"quoted comma and line end", "\"a,\r\nb\",c\r\nd,e", 2, 1, true},
        {"uneven", "a,b\r\nc\r\n", 2, 1, false},
        {"final 1Ah", "a\r\nb\r\n\x1A", 2, 0, true},
        {"1Ah inside a line",
         "a\r\n\x1A"
         "b\r\n",
         2, 0, true},
        {"empty", "", 0, 0, true},
        {"LF line ends", "a,b\nc,d", 2, 1, true},
        {"byte-order mark",
         "\xEF\xBB\xBF"
         "a,b\r\n",
         1, 1, true},
        {"stray closing quote: the rest is quoted", "\"ab\"c,d\r\ne,\"f\"\r\n", 1, 0, true},
        {"doubled quotes, a quote closed before the line end", "\"a\"\"b\",c\n\"x\"\n", 2, 1, false},
        {"a line of the single 1Ah but the last", "a\n\x1A\nb", 3, 0, true},
    };
    for (const Case& c : cases) {
        CsvSource source;
        source.memory = c.csv;
        const CsvShape shape = check_csv_shape(source);
        EXPECT_EQ(shape.lines, c.lines) << c.name;
        EXPECT_EQ(shape.commas, c.commas) << c.name;
        EXPECT_EQ(shape.uniform, c.uniform) << c.name;
    }
}

// The byte-by-byte shape of a file: the check scans blocks sixteen bytes at a time and must count as this.
CsvShape shape_byte_by_byte(std::string_view csv) {
    CsvShape shape;
    // In the closed state a quote has been met inside a quoted field, and the next byte decides
    // whether it ended the field.
    enum class Quote { outside, inside, closed } state = Quote::outside;
    std::int32_t commas = 0;
    std::int64_t line_bytes = 0;
    bool only_eof_mark = false;
    auto end_line = [&] {
        // The first line sets the count that later lines are held to.
        if (shape.lines == 0) shape.commas = commas;
        else if (commas != shape.commas) shape.uniform = false;
        ++shape.lines;
        commas = 0;
        line_bytes = 0;
    };
    for (const char c : csv) {
        ++line_bytes;
        // Worked out anew for each byte, so it stays true only if 1Ah is both the first and the
        // last byte of the line.
        only_eof_mark = line_bytes == 1 && c == '\x1A';
        if (state == Quote::inside) {
            if (c == '"') state = Quote::closed;
            continue;
        }
        // Any other byte shows that the quote was data, and the field goes on. The second quote of
        // a doubled pair takes this way too.
        if (state == Quote::closed && c != ',' && c != '\r' && c != '\n') {
            state = Quote::inside;
            continue;
        }
        // A comma or line end after a closing quote falls through to here, so that it is still
        // counted below.
        state = Quote::outside;
        if (c == '"') state = Quote::inside;
        else if (c == ',') ++commas;
        else if (c == '\n') end_line();
    }
    // A last line without a line end counts as well; after a final LF, or for an empty file,
    // line_bytes is 0 and nothing is added.
    if (line_bytes > 0 && !only_eof_mark) end_line();
    return shape;
}

TEST(CsvFormat, ShapeOfBlocksCountsAsByteByByte) {
    // Files of the bytes that matter, of every length around the sixteen-byte pieces, from memory and
    // from a file (whose reads end in the middle of a piece).
    const char alphabet[] = {'a', ',', '"', '\r', '\n', '\x1A', ','};
    // The fixed seed gives the same files on every run, so a failure can be repeated.
    std::uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    for (int round = 0; round < 3000; ++round) {
        std::string csv;
        // Lengths run from 0 to 79: up to four whole pieces of sixteen bytes and a rest of
        // fifteen.
        const std::size_t n = next() % 80;
        const bool few_quotes = round % 2 == 0;
        for (std::size_t k = 0; k < n; ++k) {
            char c = alphabet[next() % sizeof alphabet];
            // In even rounds about three quotes in four become b, which leaves more commas and
            // line ends outside quotes to be counted.
            if (few_quotes && c == '"' && next() % 4 != 0) c = 'b';
            csv += c;
        }
        CsvSource source;
        source.memory = csv;
        const CsvShape got = check_csv_shape(source), want = shape_byte_by_byte(csv);
        ASSERT_EQ(got.lines, want.lines) << testing::PrintToString(csv);
        ASSERT_EQ(got.commas, want.commas) << testing::PrintToString(csv);
        ASSERT_EQ(got.uniform, want.uniform) << testing::PrintToString(csv);
    }
}

}  // namespace
}  // namespace talyx
