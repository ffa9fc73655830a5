// The interchange walks against plain record-by-record forms of the same jobs. The import against
// read_record, one store per value and write_record: the same files, outcome, heap and file operations
// for every case and budget, so that the path that rewrites records from views into the read buffer
// cannot differ from the general one. The exports against lines joined from csv_value and
// text_export_value over read_record's values, across the write block's end.
#include "maintenance/interchange_walk.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "datastore/data_file.h"
#include "datastore/item_tables.h"
#include "datastore/record_stream.h"
#include "datastore/store_state.h"
#include "dos/dos_files.h"
#include "jobkit/csv_format.h"
#include "machine/memory_budget.h"
#include "maintenance/item_selection.h"
#include "program/program_state.h"
#include "support/dos_fixture.h"
#include "support/session.h"
#include "text/sjis.h"

namespace talyx {
namespace {

// The import as it was before records were rewritten from views: every record read into the value
// table, every chosen value stored, every record written through write_record.
int reference_import(DosFile& csv, const ImportSpec& spec, std::int32_t& failed_id) {
    const int n = store().definition.item_count;
    CsvReader reader;
    reader.source.file = &csv;
    start_csv_reader(reader);
    std::string raw;
    for (std::int32_t id = spec.start; id <= spec.end; ++id) {
        failed_id = id;
        if (id > spec.start) skip_to_next_record(reader);
        std::int32_t length = 0;
        if (id <= store().record_count) {
            int status = 0;
            read_record(store().record_values, id, length, status);
            if (status != record_status::read) return status;
        } else if (!empty_slots(store().record_values, 1, n + 1)) {
            return walk::no_memory;
        }
        HeapTally tally = open_tally();
        bool stored = true;
        for (int i = 1; i <= n && stored; ++i) {
            if (!((*spec.flags)[static_cast<std::size_t>(i)] & item_flag::selected)) continue;
            ignore_status(static_cast<int>(read_csv_field(reader, raw)));
            stored =
                store_text(store().record_values, i, clean_csv_value(raw, reader.utf8, program().env.separator), tally);
        }
        settle_tally(tally);
        if (!stored) return walk::no_memory;
        if (reader.source.error != 0) return reader.source.error;
        if (!write_record(store().record_values, id, length)) return walk::write_failed;
    }
    return walk::done;
}

struct Outcome {
    int rc = 0;
    std::int32_t failed_id = 0;
    std::string data, pointers;
    std::int64_t heap_used = 0, heap_after_release = 0;
    int writes = 0, flushes = 0;
    bool operator==(const Outcome&) const = default;
};

struct ImportCase {
    const char* name;
    int items;
    std::string data, pointers, csv;
    std::vector<int> chosen;
    std::int32_t start, end;
};

class InterchangeWalkTest : public DosDriveTest {
protected:
    void SetUp() override {
        DosDriveTest::SetUp();
        test::start_session();
        set_free_space_override('C', 10'000'000);
        store().definition.data_file_path = "C:\\SURVEY.RSD";
        store().definition.pointer_file_path = "C:\\SURVEY.EPS";
        program().env.separator = ',';
        program().env.cushion_length = 5;
    }
    void TearDown() override {
        set_scan_ahead({});
        close_data_set();
        set_free_space_override('C', -1);
        DosDriveTest::TearDown();
    }

    // One run of the walk (or of the reference) from the case's files, with budget bytes of heap free.
    Outcome run(const ImportCase& c, std::int64_t budget, bool reference) {
        put("SURVEY.RSD", c.data);
        put("SURVEY.EPS", c.pointers);
        put("IN.CSV", c.csv);
        store().definition.item_count = static_cast<std::int16_t>(c.items);
        program().data_drive_free = 0;
        release_table(store().record_values);
        set_memory_budget(heap_mark() + budget);
        ItemFlags flags{};
        for (const int i : c.chosen) flags[static_cast<std::size_t>(i)] = item_flag::selected;
        Outcome o;
        DosFile csv;
        EXPECT_EQ(file_open(csv, "C:\\IN.CSV", OpenMode::read), io::ok);
        count_records();
        EXPECT_TRUE(open_data_set());
        clear_faults();
        const ImportSpec spec{c.start, c.end, &flags};
        if (reference) {
            begin_record_pass();
            o.rc = reference_import(csv, spec, o.failed_id);
            if (!end_record_pass() && o.rc == walk::done) o.rc = walk::write_failed;
        } else {
            o.rc = import_range(csv, spec, nullptr, o.failed_id);
        }
        o.writes = fault_op_count(FaultOp::write);
        o.flushes = fault_op_count(FaultOp::flush);
        close_data_set();
        close_quietly(csv);
        o.heap_used = heap_mark();
        release_table(store().record_values);
        o.heap_after_release = heap_mark();
        o.data = get("SURVEY.RSD");
        o.pointers = get("SURVEY.EPS");
        return o;
    }

    // The import's reading of every record first (check_records) against read_record ID by ID: the status,
    // the ID it stopped at and the heap.
    Outcome check(const ImportCase& c, std::int64_t budget, bool reference) {
        put("SURVEY.RSD", c.data);
        put("SURVEY.EPS", c.pointers);
        store().definition.item_count = static_cast<std::int16_t>(c.items);
        release_table(store().record_values);
        set_memory_budget(heap_mark() + budget);
        const std::int32_t last = std::min(c.end, count_records());
        EXPECT_TRUE(open_data_set());
        Outcome o;
        if (reference) {
            for (std::int32_t id = c.start; id <= last && o.rc == 0; ++id) {
                std::int32_t length = 0;
                o.failed_id = id;
                read_record(store().record_values, id, length, o.rc);
            }
        } else {
            o.rc = check_records(c.start, last, o.failed_id);
        }
        close_data_set();
        o.heap_used = heap_mark();
        release_table(store().record_values);
        o.heap_after_release = heap_mark();
        return o;
    }

    static void expect_equal(const Outcome& got, const Outcome& want) {
        EXPECT_EQ(got.rc, want.rc);
        EXPECT_EQ(got.failed_id, want.failed_id);
        EXPECT_EQ(got.heap_used, want.heap_used);
        EXPECT_EQ(got.heap_after_release, want.heap_after_release);
        EXPECT_EQ(got.writes, want.writes);
        EXPECT_EQ(got.flushes, want.flushes);
        EXPECT_EQ(got.data, want.data);
        EXPECT_EQ(got.pointers, want.pointers);
    }

    // The walk and the reference agree at every budget from nothing to ample, one node at a time around
    // the edge where the walk starts to take records without the value table.
    void expect_same(const ImportCase& c) {
        SCOPED_TRACE(c.name);
        const std::int64_t edge = (24 * (c.items + 1) + 27) * 16;
        std::vector<std::int64_t> budgets = {64 << 20};
        for (std::int64_t b = 0; b <= 40 * 16; b += 8) budgets.push_back(b);
        for (std::int64_t b = edge - 8 * 16; b <= edge + 8 * 16; b += 8) budgets.push_back(b);
        for (const std::int64_t budget : budgets) {
            SCOPED_TRACE(budget);
            const Outcome want = run(c, budget, true);
            const Outcome got = run(c, budget, false);
            expect_equal(got, want);
            expect_equal(check(c, budget, false), check(c, budget, true));
            if (budget == 64 << 20 && c.name != std::string("a pointer into a record")) {
                EXPECT_EQ(got.rc, walk::done);
            }
            if (::testing::Test::HasFailure()) return;
        }
        // The CSV parsed ahead on workers, in blocks smaller than a record and larger than the file.
        for (const ScanAheadSetting& setting : {ScanAheadSetting{1, 16, 0}, ScanAheadSetting{3, 4096, 0}}) {
            SCOPED_TRACE(setting.block_bytes);
            for (const std::int64_t budget : {std::int64_t{64} << 20, edge, std::int64_t{0}}) {
                SCOPED_TRACE(budget);
                set_scan_ahead({0, 0, 0});
                const Outcome want = run(c, budget, false);
                set_scan_ahead(setting);
                expect_equal(run(c, budget, false), want);
                set_scan_ahead({});
                if (::testing::Test::HasFailure()) return;
            }
        }
    }
};

std::string pointer_bytes(const std::vector<std::int32_t>& offsets) {
    std::string out;
    for (const std::int32_t o : offsets)
        for (int k = 0; k < 4; ++k) out += static_cast<char>(static_cast<std::uint32_t>(o) >> (8 * k) & 0xFF);
    return out;
}

// Records laid one after another, and their pointer entries.
struct Records {
    std::string data;
    std::vector<std::int32_t> offsets;
    void add(const std::string& record) {
        offsets.push_back(static_cast<std::int32_t>(data.size()));
        data += record;
    }
};

TEST_F(InterchangeWalkTest, RecordsOfEveryShapeComeOutAsThePlainImportWritesThem) {
    const std::string long_value(250, 'L');
    Records r;
    r.add("1,a,x,*****\r\n");                                    // shorter values: the cushion grows
    r.add("2," + long_value + "," + long_value + ",*****\r\n");  // emptied: a cushion of more than 255 bytes
    r.add("3,," + std::string(300, 'v') + ",*****\r\n");         // an unchosen value of 300 bytes
    r.add("4,b,y,**\r\n");                                       // longer values: the record moves
    r.add("5,c\r\n");                                            // fewer values than items
    r.add("6,d,z,*****,extra\r\n");                              // a field after the cushion
    r.add("7,e\nf,w,*****\r\n");                                 // an LF inside a value
    const std::string garbage = std::string(garbage_marker, 4) + "g,h,*****\r\n";
    const std::int32_t moved = static_cast<std::int32_t>(r.data.size() + garbage.size());
    r.data += garbage + "8,g,h,*****\r\n";  // ID 8 was moved once
    r.offsets.push_back(moved);
    r.add("9,i,j,*****");  // the last record without its CR LF
    const std::string csv =
        "\"A\",\"\"\r\n"
        "\"\",\"\"\r\n"
        "\"a\"\"b\",c\r\n"
        "longer,longer\r\n"
        "\"x,y\",  \t p q \r\n"
        "k," +
        std::string(300, 'w') +
        "\r\n"
        "\"multi\r\nline\",\"" +
        sj("全角") +
        "\"\n"
        "m,n\r\n"
        "o,p\r\n"
        "new,record";
    expect_same({"shapes", 3, r.data, pointer_bytes(r.offsets), csv, {2, 3}, 1, 10});
    // Every item chosen: the old records give only their place, length and cushion.
    expect_same({"shapes, every item", 3, r.data, pointer_bytes(r.offsets), csv, {1, 2, 3}, 1, 10});
    const std::string odd_quotes = "\"ab\"c,d\r\n\"a\"b\",x\r\n\"\"\"q\"\r\n\"\",\"open";
    expect_same({"quotes of every kind", 3, r.data, pointer_bytes(r.offsets), "p,q\r\n" + odd_quotes, {2, 3}, 1, 5});
    // Short values that need cleaning: a CR, LF or separator inside, a blank or tab at either end, a byte
    // of 80h or more (a lone lead byte), and their neighbours that need none. (The first record is read
    // before the data file's read buffer holds anything: it always takes the general path.)
    const std::string short_values =
        "p,q\r\n\"a\rb\",\"\nb\"\r\n\" a\",\"a\t\"\r\n\"a,b\",\"\x82\"\r\n\xB1,a b\r\n"
        "\"12345678\",\"1234567 \"\r\n";
    expect_same({"short values to clean", 3, r.data, pointer_bytes(r.offsets), short_values, {2, 3}, 1, 6});
    std::vector<std::int32_t> bad = r.offsets;
    bad[3] += 2;  // ID 4 points into its record
    expect_same({"a pointer into a record", 3, r.data, pointer_bytes(bad), csv, {2, 3}, 1, 10});
    expect_same({"the first item only", 3, r.data, pointer_bytes(r.offsets), "1\r\n2\r\n3\r\n4\r\n", {1}, 2, 5});
}

TEST_F(InterchangeWalkTest, ManyRecordsAcrossReadBufferBoundsAndAUtf8File) {
    // About 100 KiB of records, so that records lie across the 64 KiB read buffer's end, and a CSV
    // file long enough to cross its own buffer too.
    Records r;
    std::string csv = std::string(utf8_bom);
    for (int id = 1; id <= 3000; ++id) {
        const std::string v = std::string(static_cast<std::size_t>(id % 17), static_cast<char>('a' + id % 26));
        r.add(std::to_string(id) + "," + v + "," + std::to_string(id * 7 % 1000) + ",*****\r\n");
        const std::string w = id % 5 == 0 ? "\"" + v + "\"\"q\"" : std::string(static_cast<std::size_t>(id % 19), 'z');
        csv += w + "," + (id % 7 == 0 ? "\xE3\x81\x82" : std::to_string(id)) + "\r\n";
    }
    expect_same({"many", 3, r.data, pointer_bytes(r.offsets), csv, {2, 3}, 1, 3000});
    expect_same({"many, every item", 3, r.data, pointer_bytes(r.offsets), csv, {1, 2, 3}, 1, 3000});
}

TEST_F(InterchangeWalkTest, ExportLinesAreTheValuesJoinedOneByOneAcrossTheWriteBlock) {
    // More than 1 MiB of lines in each form, so that the 1 MiB write block fills and goes out more than once; values of
    // every kind: numbers, text, quotes, blanks, empties, double-width characters, 255 bytes.
    const std::vector<std::string> kinds = {"12",
                                            "",
                                            " 7",
                                            "1.5",
                                            "2e3",
                                            "a\"b",
                                            "x y",
                                            sj("全角ｶﾅ"),
                                            "-",
                                            "007",
                                            std::string(255, '9'),
                                            std::string(255, '"'),
                                            "Tokyo",
                                            "12345678",
                                            "123456789",
                                            "1a2",
                                            "12:45",
                                            "9/",
                                            "0",
                                            "1 2",
                                            "abcdefgh",
                                            "ab cd",
                                            "a",
                                            "1234567",
                                            "123456789012345",
                                            "1234567890123456",
                                            "12345678901234567",
                                            "abcdefghijklmnopq",
                                            "\"",
                                            " ",
                                            "+5",
                                            "-12.25",
                                            "3.",
                                            ".5",
                                            "1E+05",
                                            "12345e",
                                            sj("数"),
                                            "1" + sj("数") + "2"};
    Records r;
    const int records = 20000;
    for (int id = 1; id <= records; ++id) {
        std::string record;
        for (int i = 0; i < 4; ++i)
            record += kinds[static_cast<std::size_t>(id * (i + 3) + id / 7) % kinds.size()] + ",";
        r.add(record + "*****\r\n");
    }
    put("SURVEY.RSD", r.data);
    put("SURVEY.EPS", pointer_bytes(r.offsets));
    store().definition.item_count = 4;
    struct Form {
        bool csv, utf8;
        std::vector<int> chosen;
        int character_item;  // 0: none
    };
    // Items 1 and 2 (and 1 to 4) are neighbours whose values the CSV export copies as one run when they
    // are plain digits.
    const Form forms[] = {{true, false, {1, 2, 4}, 4},
                          {true, true, {1, 2, 4}, 4},
                          {false, false, {1, 2, 4}, 4},
                          {true, false, {1, 2, 3, 4}, 0},
                          {true, false, {1, 2, 3, 4}, 3}};
    for (const Form& form : forms) {
        SCOPED_TRACE(std::string(form.csv ? "CSV" : "text") + (form.utf8 ? " in UTF-8" : "") + " of " +
                     std::to_string(form.chosen.size()) + " items, character item " +
                     std::to_string(form.character_item));
        ItemFlags flags{};
        for (const int i : form.chosen) flags[static_cast<std::size_t>(i)] = item_flag::selected;
        if (form.character_item > 0) flags[static_cast<std::size_t>(form.character_item)] |= item_flag::character_type;
        std::string want;
        std::vector<std::size_t> line_end;  // per ID: where its line ends in want
        line_end.push_back(0);
        ASSERT_TRUE(open_data_set());
        for (std::int32_t id = 1; id <= records; ++id) {
            std::int32_t length = 0;
            int status = -1;
            read_record(store().record_values, id, length, status);
            ASSERT_EQ(status, 0);
            std::string line;
            for (const int i : form.chosen) {
                if (i != form.chosen.front()) line += form.csv ? "," : " ";
                const std::string& v = fetch_text(store().record_values, i);
                line += form.csv ? csv_value(v, i == form.character_item) : text_export_value(v, "NA");
            }
            want += encode_line(line + "\r\n", form.utf8);
            line_end.push_back(want.size());
        }
        close_data_set();
        release_table(store().record_values);
        EXPECT_GT(want.size(), 1u << 20);
        // One export of every record into OUT.TXT with the scan ahead as set and the poll given: the walk's
        // status, whether the workers scanned records, and the file.
        struct Export {
            int rc = 0;
            bool ahead = false;
            std::string file;
        };
        const auto export_all = [&](const ScanAheadSetting& setting, const WalkPoll& poll) {
            Export e;
            set_scan_ahead(setting);
            RecordStream stream;
            DosFile out;
            if (open_record_stream(stream) && file_create(out, "C:\\OUT.TXT") == io::ok) {
                std::int32_t at = 0;
                e.rc = export_range(stream, {1, records, &flags, form.csv, form.utf8, "NA"}, out, poll, at);
                e.ahead = stream.taken_ahead > 0;
            } else {
                ADD_FAILURE() << "the data set or OUT.TXT could not be opened";
            }
            close_record_stream(stream);
            set_scan_ahead({});
            EXPECT_EQ(file_close(out), io::ok);
            e.file = get("OUT.TXT");
            return e;
        };
        // The walk alone, and with the reader's workers scanning (and building the lines) ahead in
        // blocks of every size: records across block ends, records left to the caller.
        for (const ScanAheadSetting& setting : {ScanAheadSetting{0, 0, 0}, ScanAheadSetting{1, 64, 24},
                                                ScanAheadSetting{3, 512, 64}, ScanAheadSetting{2, 65536, 4096}}) {
            SCOPED_TRACE(testing::Message() << "workers " << setting.workers << ", blocks of " << setting.block_bytes);
            const Export e = export_all(setting, nullptr);
            EXPECT_EQ(e.rc, walk::done);
            EXPECT_EQ(e.ahead, setting.workers > 0);
            EXPECT_TRUE(e.file == want);
        }
        // A stop within a run of the workers' lines keeps every line before it, and only those.
        for (const std::int32_t stop_at : {2, 7777, 15001}) {
            SCOPED_TRACE(stop_at);
            const Export e = export_all({2, 65536, 4096}, [stop_at](std::int32_t id) { return id == stop_at; });
            EXPECT_EQ(e.rc, walk::stopped);
            EXPECT_TRUE(e.file == want.substr(0, line_end[static_cast<std::size_t>(stop_at - 1)]));
        }
        // A failed write ends the walk there: what was written before is the lines' start, in order.
        for (const int nth : {1, 2}) {  // every form writes more than 1 MiB: two writes at least
            SCOPED_TRACE(nth);
            clear_faults();
            inject_fault(FaultOp::write, nth, io::disk_write_error);
            const Export e = export_all({2, 65536, 4096}, nullptr);
            clear_faults();
            EXPECT_EQ(e.rc, walk::write_failed);
            EXPECT_TRUE(want.starts_with(e.file));
            EXPECT_EQ(e.file.empty(), nth == 1);
        }
    }
}

// Many neighbouring items, whose values the exports copy in runs straight from the record when they go
// out as they stand (CSV: numeric items' digits; text: values without blanks): every run cut where a
// value is empty, not of that kind, or (CSV) of a character item, runs longer than the longest copied at
// once, runs shorter than 8 bytes; and a record separator other than the comma (no runs). The file is
// the values joined one by one, with and without the reader's workers.
TEST_F(InterchangeWalkTest, RunsOfNeighbouringValuesComeOutAsTheirValuesJoinedOneByOne) {
    const std::vector<std::string> kinds = {"1",   "23", "456", "7890", "12345678",   "123456789012",
                                            "1.5", "",   "007", "-3",   " 4",         "9x",
                                            "5",   "66", "1e2", "a b",  sj("全角ｶﾅ"), std::string(40, '8')};
    constexpr int items = 20;
    for (const char separator : {',', '\t'}) {
        SCOPED_TRACE(separator == ',' ? "comma" : "tab");
        program().env.separator = static_cast<std::uint8_t>(separator);
        Records r;
        const int records = 3000;
        for (int id = 1; id <= records; ++id) {
            std::string record;
            for (int i = 1; i <= items; ++i) {
                // Every fifth record digits alone (one run over every item); the others a mix.
                const std::size_t kind = static_cast<std::size_t>(id * (i + 7) + i * i + id / 3) % kinds.size();
                record += (id % 5 == 0 ? std::to_string((id + i) % 1000) : kinds[kind]) + separator;
            }
            r.add(record + "*****\r\n");
        }
        put("SURVEY.RSD", r.data);
        put("SURVEY.EPS", pointer_bytes(r.offsets));
        store().definition.item_count = items;
        ItemFlags flags{};
        for (int i = 1; i <= items; ++i) flags[static_cast<std::size_t>(i)] = item_flag::selected;
        flags[static_cast<std::size_t>(items)] = 0;  // the last item not chosen
        flags[9] |= item_flag::character_type;       // a character item within the run
        for (const bool csv : {true, false}) {
            SCOPED_TRACE(csv ? "CSV" : "text");
            std::string want;
            ASSERT_TRUE(open_data_set());
            for (std::int32_t id = 1; id <= records; ++id) {
                std::int32_t length = 0;
                int status = -1;
                read_record(store().record_values, id, length, status);
                ASSERT_EQ(status, 0);
                for (int i = 1; i < items; ++i) {
                    const std::string& v = fetch_text(store().record_values, i);
                    want += (i > 1 ? (csv ? "," : " ") : "") + (csv ? csv_value(v, i == 9) : text_export_value(v, "*"));
                }
                want += "\r\n";
            }
            close_data_set();
            release_table(store().record_values);
            for (const ScanAheadSetting& setting : {ScanAheadSetting{0, 0, 0}, ScanAheadSetting{2, 4096, 512}}) {
                SCOPED_TRACE(setting.workers);
                set_scan_ahead(setting);
                RecordStream stream;
                DosFile out;
                ASSERT_TRUE(open_record_stream(stream));
                ASSERT_EQ(file_create(out, "C:\\OUT.TXT"), io::ok);
                std::int32_t at = 0;
                EXPECT_EQ(export_range(stream, {1, records, &flags, csv, false, "*"}, out, nullptr, at), walk::done);
                close_record_stream(stream);
                set_scan_ahead({});
                EXPECT_EQ(file_close(out), io::ok);
                EXPECT_TRUE(get("OUT.TXT") == want);
            }
        }
    }
}

}  // namespace
}  // namespace talyx
