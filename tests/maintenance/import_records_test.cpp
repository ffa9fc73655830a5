// The import's CSV records parsed ahead on the workers against the caller's own reading of the same
// file: the same values, record by record and past the file's end, for files whose quotes, CRs and field
// counts put the blocks' cuts in the wrong place, in blocks far smaller than a record.
#include "maintenance/import_records.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "datastore/record_stream.h"
#include "dos/dos_files.h"
#include "support/dos_fixture.h"
#include "support/session.h"

namespace talyx {
namespace {

struct CsvCase {
    const char* name;
    std::string csv;
    int chosen;
    bool regular;     // every record ends with an LF outside quotes: the workers parse nearly all of them
    int records = 0;  // records to read (and three past them); 0: one per LF
};

// Lines of every shape, repeated so that the file spans many blocks.
std::string repeated(const std::string& lines, int times) {
    std::string out;
    for (int k = 0; k < times; ++k) out += lines;
    return out;
}

std::vector<CsvCase> cases() {
    std::string varied;
    for (int k = 0; k < 400; ++k)
        varied += std::to_string(k) + ",\"q" + std::string(static_cast<std::size_t>(k % 37), 'x') + "\"\"y\",\"a\r\nb" +
                  std::to_string(k % 5) + "\"\r\n";
    return {
        {"plain and quoted, CR LF inside quotes", varied, 3, true, 400},
        {"a record longer than any block", repeated("a," + std::string(300, 'L') + ",c\r\n", 40), 3, true},
        {"stray closing quotes", repeated("\"ab\"c,d,e\r\n\"a\"b\",x,\"y\"\n", 60), 3, false},
        {"lone CRs end fields", repeated("a\rb,c\nd,e\r\rf\r\n", 60), 2, false},
        {"more and fewer fields than chosen", repeated("1,2,3,4,5\r\n6\r\n7,8\n", 60), 3, false},
        {"an open quote to the end", repeated("a,b\r\n", 50) + "\"open,x\r\ny,z\r\n", 2, false},
        {"a UTF-8 file", "\xEF\xBB\xBF" + repeated("\xE3\x81\x82,\" b \"\r\n", 80), 2, true},
        {"no LF at the end, an EOF mark", repeated("x,y\r\n", 70) + "last,one\x1A", 2, true},
    };
}

class ImportRecordsTest : public DosDriveTest {
protected:
    void SetUp() override {
        DosDriveTest::SetUp();
        test::start_session();
    }
    void TearDown() override {
        set_scan_ahead({});
        DosDriveTest::TearDown();
    }
    // Every record's values as text (sizes between), past the end by two records, and the errors.
    std::vector<std::string> read_all(const CsvCase& c, std::int64_t& ahead) {
        put("IN.CSV", c.csv);
        DosFile f;
        EXPECT_EQ(file_open(f, "C:\\IN.CSV", OpenMode::read), io::ok);
        std::vector<std::string> out;
        {
            ImportRecords records(f, c.chosen, ',');
            std::int64_t lines = c.records;
            if (lines == 0)
                for (char ch : c.csv) lines += ch == '\n';
            for (std::int64_t k = 0; k < lines + 3; ++k) {
                int error = 0;
                const ImportValues v = records.next(error);
                std::string text = std::to_string(error);
                const char* p = v.bytes;
                for (int i = 0; i < c.chosen; ++i) {
                    text += "|" + std::string(p, v.sizes[i]);
                    p += v.sizes[i];
                    EXPECT_EQ(*p++, ',');
                }
                out.push_back(text);
            }
            ahead = records.taken_ahead();
        }
        close_quietly(f);
        return out;
    }
};

TEST_F(ImportRecordsTest, WorkersGiveTheValuesTheCallersReadingGives) {
    const ScanAheadSetting settings[] = {{1, 16, 0}, {3, 64, 0}, {2, 4096, 0}};
    for (const CsvCase& c : cases()) {
        SCOPED_TRACE(c.name);
        set_scan_ahead({0, 0, 0});
        std::int64_t ahead = 0;
        const std::vector<std::string> want = read_all(c, ahead);
        EXPECT_EQ(ahead, 0);
        for (const ScanAheadSetting& s : settings) {
            SCOPED_TRACE(s.block_bytes);
            set_scan_ahead(s);
            EXPECT_EQ(read_all(c, ahead), want);
            if (c.regular) {
                EXPECT_GT(ahead, static_cast<std::int64_t>(want.size()) * 8 / 10);
            }
        }
    }
}

// The shape check reads a file in blocks of 1 MiB: a line, a quoted part and a closing quote across a
// block's end count as they do in memory.
TEST_F(ImportRecordsTest, TheShapeOfAFileOfManyBlocksIsTheShapeOfItsBytes) {
    std::string csv;
    for (int k = 0; csv.size() < (std::size_t{5} << 19); ++k)
        csv += std::to_string(k) + ",\"a\nb" + std::string(static_cast<std::size_t>(k % 23), 'q') + "\",c\r\n";
    for (const std::size_t at : {std::size_t{1} << 20, std::size_t{2} << 20}) {
        for (std::size_t q = at - 3; q <= at + 1; ++q) {
            std::string bytes = csv;
            bytes[q] = '"';  // a quote just before, at and after the block's end
            put("IN.CSV", bytes);
            DosFile f;
            ASSERT_EQ(file_open(f, "C:\\IN.CSV", OpenMode::read), io::ok);
            CsvSource from_file;
            from_file.file = &f;
            const CsvShape got = check_csv_shape(from_file);
            close_quietly(f);
            CsvSource in_memory;
            in_memory.memory = bytes;
            const CsvShape want = check_csv_shape(in_memory);
            EXPECT_EQ(got.error, 0);
            EXPECT_EQ(got.lines, want.lines) << q;
            EXPECT_EQ(got.commas, want.commas) << q;
            EXPECT_EQ(got.uniform, want.uniform) << q;
        }
    }
}

}  // namespace
}  // namespace talyx
