// The option jobs' file work without the screens: the pointer file rebuilt from a data file's lines, the
// two filters and the CSV conversion, byte for byte and read in blocks of every small size.
#include "maintenance/option_files.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "datastore/record_stream.h"
#include "maintenance/maintenance_survey.h"
#include "support/dos_fixture.h"
#include "text/sjis.h"

namespace talyx {
namespace {

// Each test puts small files on a drive C: of its own, calls one option job directly and compares
// the output bytes. The pointer rebuild and the filters run once per read size, since their answer
// must not depend on where a block ends. The CSV conversion takes no read size. It runs first
// under the scan-ahead setting in force, and the last test compares its output with worker blocks
// of several sizes against its output without workers.
const std::string garbage("\xBA\xDE\xD0\x24", 4);
// The garbage marker has four bytes, so the small sizes split it, a CR LF or a lead byte and its
// trail byte at each possible place. State must therefore carry over from one read to the next.
const std::size_t blocks[] = {1, 2, 3, 4, 5, 7, option_read_block};

using OptionFiles = DosDriveTest;

// An entry is the byte offset of a line's first byte. Lines that begin with the whole four-byte
// marker get none, and nothing behind the first 1Ah is listed.
TEST_F(OptionFiles, ThePointerFileHasAnEntryForEveryLineButGarbageUpToTheFirstEndMark) {
    struct Case {
        const char* name;
        std::string data;
        std::vector<std::int32_t> entries;
        bool garbage = false, end_mark = false, after_mark = false;
    };
    const Case cases[] = {
        {"three good and two garbage lines",
         "a\r\n" + garbage + "x\r\nb\r\n" + garbage + "y\r\nc\r\n",
         {0, 10, 20},
         true},
        {"garbage first", garbage + "x\r\na\r\n", {7}, true},
        {"1Ah last", "a\r\nb\r\n\x1A", {0, 3}, false, true},
        {"1Ah followed by bytes",
         "a\r\nb\x1A"
         "c\r\nd\r\n",
         {0, 3},
         false,
         true,
         true},
        {"1Ah at a line start", "a\r\n\x1A\x1A", {0}, false, true, true},
        {"an empty line is a record", "a\r\n\r\nb\r\n", {0, 3, 5}},
        {"a last record without CR LF", "a\r\nb", {0, 3}},
        {"a CR at the very end", "a\r", {0}},
        {"CR CR LF", "a\r\r\nb\r\n", {0, 4}},
        {"the marker cut by the end", "a\r\n\xBA\xDE\xD0", {0, 3}},
        {"the marker cut by a 1Ah", "\xBA\xDE\x1A\x24\r\n", {0}, false, true, true},
        {"a line beginning with BAh that is no marker", "a\r\n\xBA\xB1x\r\n", {0, 3}},
        {"separator 0Dh records", "A\rB\r**\r\nC\rD\r**\r\n", {0, 8}},
        {"an empty file", "", {}},
        {"the survey with a second garbage copy and a trailing 1Ah",
         test::survey_records() + test::old_record_2 + "\x1A",
         {0, static_cast<std::int32_t>(test::record_1.size() + test::old_record_2.size()),
          static_cast<std::int32_t>(test::record_1.size() + test::old_record_2.size() + test::record_3.size())},
         true,
         true},
    };
    for (const Case& c : cases) {
        for (const std::size_t block : blocks) {
            SCOPED_TRACE(std::string(c.name) + ", blocks of " + std::to_string(block));
            put("D.RSD", c.data);
            put("D.EPS", "old pointers");
            // A new result for every run, so that a flag set by an earlier case or block size
            // cannot pass for this one's.
            PointerRebuild found;
            ASSERT_EQ(rebuild_pointer_file("C:\\D.RSD", "C:\\D.EPS", found, block), option_file::done);
            // Each offset is four bytes, low byte first: 10 is stored as 0A 00 00 00. The empty
            // data file must leave an empty pointer file, not the old text.
            EXPECT_EQ(get("D.EPS"), test::pointer_bytes(c.entries));
            EXPECT_EQ(found.entries, static_cast<std::int32_t>(c.entries.size()));
            EXPECT_EQ(found.garbage, c.garbage);
            EXPECT_EQ(found.end_mark, c.end_mark);
            EXPECT_EQ(found.after_mark, c.after_mark);
            // The rebuild only reads the data file; garbage lines and end marks stay in it.
            EXPECT_EQ(get("D.RSD"), c.data);
        }
    }
    EXPECT_EQ(test::host_names(root), (std::vector<std::string>{"D.EPS", "D.RSD"}));  // no spare left
}

TEST_F(OptionFiles, AMissingPointerFileIsMadeAndAHugeDataFileIsRefused) {
    put("D.RSD", "a\r\nb\r\n");
    PointerRebuild found;
    // No block size is passed here, so this run also covers the default one.
    ASSERT_EQ(rebuild_pointer_file("C:\\D.RSD", "C:\\D.EPS", found), option_file::done);
    EXPECT_EQ(get("D.EPS"), test::pointer_bytes({0, 3}));
    // Beyond 7FFFFFFFh bytes no offset reaches: refused before anything is written (a sparse file).
    put("BIG.RSD", "");
    // Offsets are signed 32-bit numbers. 80000000h is one byte more than the largest of them,
    // 7FFFFFFFh, so this is the smallest size that must be refused.
    std::filesystem::resize_file(root + "/BIG.RSD", 0x80000000ull);
    EXPECT_EQ(rebuild_pointer_file("C:\\BIG.RSD", "C:\\BIG.EPS", found), option_file::too_large);
    EXPECT_FALSE(host_exists("BIG.EPS"));
    // A missing data file comes back as the io error itself, not as one of the job's own results,
    // and the listing below shows that no pointer file was started for it.
    EXPECT_EQ(rebuild_pointer_file("C:\\NONE.RSD", "C:\\NONE.EPS", found), io::file_not_found);
    EXPECT_EQ(test::host_names(root), (std::vector<std::string>{"BIG.RSD", "D.EPS", "D.RSD"}));
}

// The blank filter has to follow double-byte characters: a blank or tab right after a lead byte
// belongs to that pair, and dropping it would make the next byte its partner.
TEST_F(OptionFiles, TheFiltersLeaveOutEndMarksOrBlanksAndTabsButThoseAfterALeadByteAndTheSeparator) {
    struct Case {
        const char* name;
        DataFilter filter;
        std::uint8_t separator;
        std::string data, filtered;
    };
    // The lead bytes tried are the edges of both Shift-JIS ranges, 81h, 9Fh, E0h and FCh. FDh lies
    // just outside, so the blank after it goes. The separator outranks the filter: with a tab as
    // separator the tabs stay and only the blanks go, and with a blank as separator it is the
    // other way round.
    const Case cases[] = {
        {"every 1Ah", DataFilter::end_marks, ',',
         "a\x1A,b\r\n\x1A\x1A"
         "c\x1A",
         "a,b\r\nc"},
        {"blanks and tabs, also inside values and first", DataFilter::blanks, ',', " a b,\tc\t,d \r\n", "ab,c,d\r\n"},
        {"a blank after a lead byte kept", DataFilter::blanks, ',', "\x81 x y,\x9F\t,\xE0 ,\xFC \xFD ",
         "\x81 xy,\x9F\t,\xE0 ,\xFC \xFD"},
        {"the blank after a double-width character goes", DataFilter::blanks, ',', sj("あ") + " " + sj("い"),
         sj("あい")},
        {"a tab separator kept", DataFilter::blanks, '\t', "a b\tc d\t*****\r\n", "ab\tcd\t*****\r\n"},
        {"a blank separator kept", DataFilter::blanks, ' ', "a\tb c\td *****\r\n", "ab cd *****\r\n"},
        {"long runs between blanks and tabs", DataFilter::blanks, ',', "abcdefgh ijklmnopq\trstuvwxyz0123456789",
         "abcdefghijklmnopqrstuvwxyz0123456789"},
    };
    for (const Case& c : cases) {
        for (const std::size_t block : blocks) {
            SCOPED_TRACE(std::string(c.name) + ", blocks of " + std::to_string(block));
            put("D.RSD", c.data);
            // The filtered copy goes to a second file and the source stays as it was. WORK.$$$
            // still holds the previous run's output, which must be replaced completely even when
            // the new one is shorter.
            ASSERT_EQ(filter_data_file("C:\\D.RSD", "C:\\WORK.$$$", c.filter, c.separator, block), option_file::done);
            EXPECT_EQ(get("WORK.$$$"), c.filtered);
            EXPECT_EQ(get("D.RSD"), c.data);
        }
    }
}

// Fields are always split at commas; the separator given is the one written between them. Quotes
// around a value are removed, and a separator byte inside them becomes a blank and sets the flag.
// Outside quotes that byte is copied and the flag stays off.
TEST_F(OptionFiles, TheConversionReadsFieldsAsTheImportDoesAndWritesOneDataLinePerRecord) {
    struct Case {
        const char* name;
        std::string csv;
        std::uint8_t separator;
        std::string data;
        bool separator_in_quotes = false;
    };
    // A quote inside a quoted value closes it before a comma, a line end or a 1Ah; doubled it
    // gives one quote, and before another byte it is copied and the value goes on. So "a"b"c" in
    // quotes yields a"b"c. Each byte of a quoted CR LF becomes its own blank, hence two. A 1Ah
    // between CR and LF does not part them, and one at the end adds no record. Only a file with
    // the UTF-8 mark is turned into Shift-JIS.
    const Case cases[] = {
        {"a plain, a quoted value with a comma, a plain", "a,\"b,c\",d\r\n", ',', "a,b c,d\r\n", true},
        {"the separator in an unquoted value is copied", "a;b,c\r\n", ';', "a;b;c\r\n"},
        {"a tab separator: unquoted copied, quoted a blank", "a\tb,\"c\td\"\r\n", '\t', "a\tb\tc d\r\n", true},
        {"a doubled quote gives one", "\"a\"\"b\",c\r\n", ',', "a\"b,c\r\n"},
        {"a stray closing quote keeps the byte after it", "\"a\"b\"c\",d\r\n", ',', "a\"b\"c,d\r\n"},
        {"CR LF inside quotes become blanks", "\"a\r\nb\",c\r\nd\r\n", ',', "a  b,c\r\nd\r\n"},
        {"LF line ends", "a,b\nc,d\n", ',', "a,b\r\nc,d\r\n"},
        {"bare CR line ends", "a\rb\r", ',', "a\r\nb\r\n"},
        {"a closing quote before LF closes", "\"x\"\ny\n", ',', "x\r\ny\r\n"},
        {"1Ah dropped anywhere",
         "\x1A"
         "a\x1A,b\r\x1A\n\x1A",
         ',', "a,b\r\n"},
        {"1Ah after a closing quote", "\"x\"\x1A,\"y\"\x1Az,\"p\"\x1A\"q\"\r\n", ',', "x,yz,pq\r\n"},
        {"a quote inside an unquoted value is copied", "a\"b\",c\r\n", ',', "a\"b\",c\r\n"},
        {"an empty file", "", ',', ""},
        {"a UTF-8 mark alone", "\xEF\xBB\xBF", ',', ""},
        {"empty lines are records", "a\r\n\r\n\"\"\r\nb", ',', "a\r\n\r\n\r\nb\r\n"},
        {"a last line without CR LF", "a,b", ',', "a,b\r\n"},
        {"a last field after a comma", "a,", ',', "a,\r\n"},
        {"no trimming, no cut", " a ," + std::string(300, 'x') + "\r\n", ',', " a ," + std::string(300, 'x') + "\r\n"},
        {"a UTF-8 file with its mark",
         "\xEF\xBB\xBF"
         "\xE3\x81\x82,\"\xE3\x81\x84\"\r\n",
         ',', sj("あ,い") + "\r\n"},
        {"Shift-JIS as it is", sj("あ,い") + "\r\n", ',', sj("あ,い") + "\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put("IN.CSV", c.csv);
        put("OUT.RSD", "old data");
        CsvConversion result;
        ASSERT_EQ(convert_csv_file("C:\\IN.CSV", "C:\\OUT.RSD", c.separator, result), option_file::done);
        EXPECT_EQ(get("OUT.RSD"), c.data);
        EXPECT_EQ(result.separator_in_quotes, c.separator_in_quotes);
    }
    // The CSV file may be the output itself: it is read whole before it is replaced.
    put("SAME.RSD", "\"a,b\",c\r\n");
    CsvConversion result;
    // The comma inside the quotes survives here because the separator is a tab: only the
    // separator's own byte is replaced, and so no blank appears.
    ASSERT_EQ(convert_csv_file("C:\\SAME.RSD", "C:\\SAME.RSD", '\t', result), option_file::done);
    EXPECT_EQ(get("SAME.RSD"), "a,b\tc\r\n");
    EXPECT_EQ(test::host_names(root), (std::vector<std::string>{"IN.CSV", "OUT.RSD", "SAME.RSD"}));
}

// On a large file the workers convert blocks of records: every byte, count and notice as the caller's own
// reading gives them, for files whose quotes, lone CRs, 1Ah and stray quotes put the blocks' cuts in the
// wrong place, in blocks far smaller than a record and larger than many.
TEST_F(OptionFiles, TheWorkersConvertAsTheCallersReadingDoes) {
    struct Case {
        const char* name;
        std::string csv;
        std::uint8_t separator;
        bool regular;  // every record ends with an LF outside quotes: the workers convert nearly all of them
    };
    auto repeated = [](const std::string& lines, int times) {
        std::string out;
        for (int k = 0; k < times; ++k) out += lines;
        return out;
    };
    std::string varied;
    // The filler grows from 0 to 36 bytes and starts again, so the records differ in length and
    // the cuts fall at ever different places: in a number, between doubled quotes, or at the LF
    // inside a value.
    for (int k = 0; k < 300; ++k)
        varied += std::to_string(k) + ",\"q" + std::string(static_cast<std::size_t>(k % 37), 'x') + "\"\"y\",\"a\r\nb" +
                  std::to_string(k % 5) + "\"\r\n";
    // In the open-quote case the line ends after the last quote are data, so a block starting
    // there must not take them for record ends. The long record has 306 bytes, far more than a
    // block of 16 or 64, while one of 4096 holds several.
    const Case cases[] = {
        {"plain and quoted, CR LF inside quotes", varied, ',', true},
        {"a tab separator inside and outside quotes", repeated("a\tb,\"c\td\",e\r\n", 200), '\t', true},
        {"a record longer than any block", repeated("a," + std::string(300, 'L') + ",c\r\n", 40), ',', true},
        {"stray and inner quotes", repeated("\"ab\"c,d\"e,f\r\na\"b\",\"x\"\n", 100), ',', false},
        {"lone CRs, LF ends, empty lines", repeated("a\rb,c\nd,e\r\rf\r\n\r\n", 100), ',', false},
        {"1Ah anywhere",
         repeated("\x1A"
                  "a\x1A,\"b\"\x1A"
                  "c\r\x1A\n",
                  150),
         ',', false},
        {"an open quote to the end", repeated("a,b\r\n", 300) + "\"open,x\r\ny,z\r\n", ',', true},
        {"a UTF-8 file", "\xEF\xBB\xBF" + repeated("\xE3\x81\x82,\" b,\"\r\n", 200), ',', true},
        {"no LF at the end", repeated("x,y\r\n", 300) + "last,one", ',', true},
    };
    const ScanAheadSetting settings[] = {{1, 16, 0}, {3, 64, 0}, {2, 4096, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put("IN.CSV", c.csv);
        // The reference run has scan-ahead switched off; a count of 0 lines ahead proves that the
        // caller did all the reading.
        set_scan_ahead({0, 0, 0});
        CsvConversion want;
        ASSERT_EQ(convert_csv_file("C:\\IN.CSV", "C:\\OUT.RSD", c.separator, want), option_file::done);
        EXPECT_EQ(want.lines_ahead, 0);
        // Kept in memory because every run below writes OUT.RSD again.
        const std::string data = get("OUT.RSD");
        for (const ScanAheadSetting& s : settings) {
            SCOPED_TRACE(s.block_bytes);
            set_scan_ahead(s);
            CsvConversion got;
            ASSERT_EQ(convert_csv_file("C:\\IN.CSV", "C:\\OUT.RSD", c.separator, got), option_file::done);
            EXPECT_EQ(get("OUT.RSD"), data);
            EXPECT_EQ(got.lines, want.lines);
            EXPECT_EQ(got.separator_in_quotes, want.separator_in_quotes);
            // Equal output alone would also pass if the workers' results were all thrown away. For
            // regular files more than eight tenths of the lines must come from them: with 300
            // lines, at least 241. Irregular files only have to come out the same.
            if (c.regular) {
                EXPECT_GT(got.lines_ahead, want.lines * 8 / 10);
            }
        }
    }
    // The setting outlives the call that makes it, so the default is put back for the tests that
    // follow.
    set_scan_ahead({});
}

}  // namespace
}  // namespace talyx
