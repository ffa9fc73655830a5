// The streaming reader against read_record: for every ID of each data set the same status, the same
// length and the same bytes in every slot, and the same heap charges; each comparison is made with the
// reader alone and with workers scanning ahead in tiny blocks (records across block ends, records
// longer than a block's tail).
#include "datastore/record_stream.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "datastore/counted_cores.h"
#include "datastore/store_state.h"
#include "datastore_fixture.h"
#include "machine/machine.h"
#include "machine/memory_budget.h"

namespace talyx::testing_datastore {
namespace {

struct Read {
    int status = 0;
    std::int32_t length = 0;
    std::vector<std::string> values;
    std::int64_t charged = 0;  // heap in use after the read, above what was in use before the pass
    bool operator==(const Read&) const = default;
};

std::ostream& operator<<(std::ostream& o, const Read& r) {
    o << "status " << r.status << " length " << r.length << " charged " << r.charged << " values";
    for (const std::string& v : r.values) o << " [" << v << "]";
    return o;
}

// The reader alone, and workers scanning ahead: one in blocks of 64 bytes with a tail of 24 (most
// records cross a block's end, some by more than the tail), three in blocks of 512 bytes, two in blocks
// of 4 KiB with a tail as long.
const ScanAheadSetting scan_settings[] = {{0, 0, 0}, {1, 64, 24}, {3, 512, 64}, {2, 4096, 4096}};

// A line of every field and the length, for the workers' line building: "v1|v2|...|length".
char* join_fields(char* out, const std::string_view* field, std::int32_t length, const void* context) {
    const int n = *static_cast<const int*>(context);
    for (int k = 1; k <= n + 1; ++k) {
        out = std::copy(field[k].begin(), field[k].end(), out);
        *out++ = '|';
    }
    const std::string digits = std::to_string(length);
    return std::copy(digits.begin(), digits.end(), out);
}

class RecordStreamTest : public DataStoreTest {
protected:
    void TearDown() override {
        set_scan_ahead({});
        DataStoreTest::TearDown();
    }
    std::vector<int> only;  // the slots asked for (empty: all)
    std::string expected_unwanted = "";
    std::int64_t taken_ahead = 0;                     // records of the last by_stream the workers scanned
    std::vector<std::int64_t> taken_in_blocks_of_4k;  // the same for each asked set in blocks of 4 KiB
    std::int64_t lines_built = 0;                     // records of the last by_stream with a line built ahead
    bool only_line = false;  // the caller reads the built line alone: the values are taken from it
    // Every ID from 0 to two past the last, through read_record (values compared while the status is 0).
    std::vector<Read> by_read_record(std::int32_t last) {
        std::vector<Read> out;
        const std::int64_t before = pc98().mem_used;
        EXPECT_TRUE(open_data_set());
        for (std::int32_t id = 0; id <= last + 2; ++id) {
            Read r;
            read_record(store().record_values, id, r.length, r.status);
            r.charged = pc98().mem_used - before;
            if (r.status == 0) r.values = values_of(store().definition.item_count + 1);
            out.push_back(r);
        }
        close_data_set();
        release_table(store().record_values);
        return out;
    }
    std::vector<Read> by_stream(std::int32_t last, const std::vector<std::int32_t>& order = {}) {
        std::vector<Read> out(static_cast<std::size_t>(last + 3));
        const std::int64_t before = pc98().mem_used;
        RecordStream s;
        EXPECT_TRUE(open_record_stream(s));
        if (!only.empty()) stream_only_fields(s, only);
        const int n = store().definition.item_count;
        stream_build_lines(s, {join_fields, &n, static_cast<std::size_t>(n + 1) * 256 + 16, only_line, 0});
        lines_built = 0;
        std::vector<std::int32_t> ids = order;
        if (ids.empty())
            for (std::int32_t id = 0; id <= last + 2; ++id) ids.push_back(id);
        for (std::int32_t id : ids) {
            Read r;
            r.status = stream_record(s, id, r.length);
            r.charged = pc98().mem_used - before;
            const std::string_view line = stream_line(s);
            // With the line read alone, the fields of a record that has one stay empty; its values are
            // the line's (no test value holds "|").
            std::vector<std::string> from_line;
            if (only_line && !line.empty()) {
                for (int i = 1; i <= n + 1; ++i) EXPECT_TRUE(stream_field(s, i).empty()) << "ID " << id;
                std::size_t at = 0;
                for (int i = 1; i <= n + 1; ++i) {
                    const std::size_t bar = line.find('|', at);
                    from_line.emplace_back(line.substr(at, bar - at));
                    at = bar + 1;
                }
                EXPECT_EQ(line.substr(at), std::to_string(r.length));
            }
            if (r.status == 0)
                for (int i = 1; i <= store().definition.item_count + 1; ++i)
                    r.values.emplace_back(!only.empty() && std::find(only.begin(), only.end(), i) == only.end()
                                              ? expected_unwanted
                                          : from_line.empty() ? std::string(stream_field(s, i))
                                                              : from_line[static_cast<std::size_t>(i - 1)]);
            if (!line.empty()) {
                if (!only_line) {
                    std::string want(static_cast<std::size_t>(n + 1) * 256 + 16, '\0');
                    want.resize(
                        static_cast<std::size_t>(join_fields(want.data(), s.field.data(), r.length, &n) - want.data()));
                    EXPECT_EQ(line, want) << "ID " << id;
                }
                EXPECT_EQ(r.status, 0);
                ++lines_built;
            }
            out[static_cast<std::size_t>(id)] = r;
        }
        stream_build_lines(s, {});
        taken_ahead = s.taken_ahead;
        close_record_stream(s);
        return out;
    }
    std::vector<Read> write_records_in_order(int count);
    void expect_same(const std::vector<std::int32_t>& pointers, const std::vector<std::int32_t>& order = {},
                     const std::vector<std::vector<int>>& asked_sets = {{}, {2}, {3, 1}}) {
        put("SURVEY.EPS", pointer_bytes(pointers));
        const std::int64_t used = pc98().mem_used;
        const auto expected = by_read_record(static_cast<std::int32_t>(pointers.size()));
        EXPECT_EQ(pc98().mem_used, used);
        taken_in_blocks_of_4k.clear();
        for (const ScanAheadSetting& setting : scan_settings) {
            SCOPED_TRACE(testing::Message() << "workers " << setting.workers << ", blocks of " << setting.block_bytes);
            set_scan_ahead(setting);
            // Each asked set with the line beside the fields, then (workers only) with the line alone.
            const std::size_t passes = asked_sets.size() * (setting.workers > 0 ? 2 : 1);
            for (std::size_t pass = 0; pass < passes; ++pass) {
                const std::vector<int>& asked = asked_sets[pass % asked_sets.size()];
                only_line = pass >= asked_sets.size();
                const bool restricted = !asked.empty();
                SCOPED_TRACE(testing::Message() << asked.size() << (only_line ? " slots, line alone" : " slots"));
                only = asked;
                auto got = by_stream(static_cast<std::int32_t>(pointers.size()), order);
                if (setting.workers == 0) {
                    EXPECT_EQ(taken_ahead, 0);
                }
                EXPECT_EQ(lines_built, taken_ahead);  // every record the workers scanned came with its line
                if (setting.block_bytes == 4096) taken_in_blocks_of_4k.push_back(taken_ahead);
                EXPECT_EQ(pc98().mem_used, used);  // everything charged is given back at the close
                ASSERT_EQ(got.size(), expected.size());
                for (std::size_t id = 0; id < got.size(); ++id) {
                    Read want = expected[id];
                    if (restricted)
                        for (std::size_t v = 0; v < want.values.size(); ++v)
                            if (std::find(asked.begin(), asked.end(), static_cast<int>(v) + 1) == asked.end())
                                want.values[v] = "";
                    EXPECT_EQ(got[id], want) << "ID " << id;
                }
            }
        }
        set_scan_ahead({});
        only.clear();
    }
};

TEST_F(RecordStreamTest, SeparatorCasesReadAsReadRecordReadsThem) {
    struct Case {
        const char* name;
        int items;
        char separator;
        std::string data;
        std::vector<std::int32_t> pointers;
    };
    const std::string big(300, 'v');
    const Case cases[] = {
        {"one value per line", 2, '\r', "A\rB\r**\r\nC\r\r**\r\n", {0, 8}},
        {"a CR-separated record ending at its last CR", 1, '\r', "A\r*\rZ\r\nB\r*\r\n", {0, 7}},
        {"fewer fields than items", 3, ',', "A,B\r\nC\r\n", {0, 5}},
        {"more fields than items", 1, ',', "A,**,Z,Z\r\nB,*\r\n", {0, 10}},
        {"a 1Ah byte is data", 1, ',', "\x1A,*\r\n", {0}},
        {"a lone LF is data", 1, '\r', "A\nB\r*\r\n", {0}},
        {"last record without CR LF", 2, ',', "X,Y,*\r\nA,B,**", {0, 7}},
        {"last value without its separator", 2, ',', "A,B", {0}},
        {"300 bytes cut at 255", 1, ',', big + ",*\r\n" + big + "\r\n", {0, 304}},
        {"records out of ID order", 2, ',', "C,D,*\r\nA,B,*\r\n", {7, 0, 7}},
        {"an empty data file", 2, ',', "", {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        use_layout(c.items, c.separator, 2);
        put("SURVEY.RSD", c.data);
        expect_same(c.pointers);
    }
}

// Pointers into the middle of a record, before the file, beyond it and at its very end.
TEST_F(RecordStreamTest, DamagedPointersGiveReadRecordsStatus) {
    use_layout(3, ',', 5);
    put("SURVEY.RSD", "A,B,C,*****\r\nD,E,F,*****\r\n");
    for (std::int32_t offset : {13, 5, -4, 26, 27, 1000, 12}) {
        SCOPED_TRACE(offset);
        expect_same({0, offset, 13});
    }
    put("SURVEY.EPS", pointer_bytes({0}) + "\x01\x02");  // a torn last entry
    for (const ScanAheadSetting& setting : scan_settings) {
        set_scan_ahead(setting);
        RecordStream s;
        ASSERT_TRUE(open_record_stream(s));
        std::int32_t length = 0;
        EXPECT_EQ(stream_record(s, 1, length), 0);
        EXPECT_EQ(stream_record(s, 2, length), 100);
        close_record_stream(s);
    }
}

// A record starts at the file's start or right after CR LF: a pointer after a bare LF is no start.
TEST_F(RecordStreamTest, ARecordStartsOnlyAfterCrLf) {
    use_layout(1, ',', 1);
    put("SURVEY.RSD", "\nA,*\r\nB\nC,*\r\n");
    put("SURVEY.EPS", pointer_bytes({1, 6, 8}));
    for (const ScanAheadSetting& setting : scan_settings) {
        SCOPED_TRACE(setting.block_bytes);
        set_scan_ahead(setting);
        RecordStream s;
        ASSERT_TRUE(open_record_stream(s));
        std::int32_t length = 0;
        EXPECT_EQ(stream_record(s, 1, length), 1);
        EXPECT_EQ(stream_record(s, 2, length), 0);
        EXPECT_EQ(stream_field(s, 1), "B\nC");
        EXPECT_EQ(stream_record(s, 3, length), 1);
        EXPECT_EQ(s.taken_ahead, setting.workers > 0 ? 1 : 0);  // the workers found the one start
        close_record_stream(s);
    }
}

// count records of 3 items in ID order ("id,<id % spread bytes>,v<id % 7>,**"), their offsets appended
// to pointers.
std::string records_in_order(int count, int spread, std::vector<std::int32_t>& pointers) {
    std::string data;
    for (int id = 1; id <= count; ++id) {
        pointers.push_back(static_cast<std::int32_t>(data.size()));
        data += std::to_string(id) + "," + std::string(static_cast<std::size_t>(id % spread), 'x') + ",v" +
                std::to_string(id % 7) + ",**\r\n";
    }
    return data;
}

// Records that cross the block boundaries, moved records far behind, a record longer than a block,
// and many records read in ID order, forwards and jumping about.
TEST_F(RecordStreamTest, LargeFilesAndMovedRecordsReadTheSame) {
    use_layout(3, ',', 2);
    std::vector<std::int32_t> pointers;
    std::string data = records_in_order(30000, 50, pointers);
    for (int id = 5; id <= 30000; id += 97) {  // rewritten and moved to the end
        pointers[static_cast<std::size_t>(id - 1)] = static_cast<std::int32_t>(data.size());
        data += "moved" + std::to_string(id) + ",,,**\r\n";
    }
    pointers.push_back(static_cast<std::int32_t>(data.size()));
    data += std::string(1 << 21, 'L') + ",A,B,**\r\n";  // longer than a block
    pointers.push_back(static_cast<std::int32_t>(data.size()));
    data += "last,1,2,**\r\n";
    put("SURVEY.RSD", data);
    expect_same(pointers);
    for (std::int64_t taken : taken_in_blocks_of_4k) EXPECT_GT(taken, 29000);  // all but moved and crossing
    std::vector<std::int32_t> order;
    for (std::int32_t id = static_cast<std::int32_t>(pointers.size()) + 2; id >= 0; id -= 3) order.push_back(id);
    std::vector<Read> expected = by_read_record(static_cast<std::int32_t>(pointers.size()));
    std::vector<Read> got = by_stream(static_cast<std::int32_t>(pointers.size()), order);
    for (std::int32_t id : order) EXPECT_EQ(got[static_cast<std::size_t>(id)], expected[static_cast<std::size_t>(id)]);
}

// count records in ID order as the data set (3 items), and what read_record reads of them.
std::vector<Read> RecordStreamTest::write_records_in_order(int count) {
    use_layout(3, ',', 2);
    std::vector<std::int32_t> pointers;
    put("SURVEY.RSD", records_in_order(count, 30, pointers));
    put("SURVEY.EPS", pointer_bytes(pointers));
    return by_read_record(count);
}

// Passes for other slots on one open, as the cross tables make them, the first stopped halfway and
// the last after a few records: every pass reads as read_record, the workers starting afresh for each.
TEST_F(RecordStreamTest, PassesForOtherSlotsOnOneOpenReadTheSame) {
    const std::vector<Read> expected = write_records_in_order(3000);
    const std::pair<std::vector<int>, std::int32_t> passes[] = {{{2}, 1500}, {{1, 3}, 3000}, {{3}, 10}};
    for (const ScanAheadSetting& setting : scan_settings) {
        SCOPED_TRACE(setting.block_bytes);
        set_scan_ahead(setting);
        RecordStream s;
        ASSERT_TRUE(open_record_stream(s));
        // The workers' lines, read alone, show the asked slots of each pass only (none of an earlier pass).
        const int n = 3;
        stream_build_lines(s, {join_fields, &n, static_cast<std::size_t>(n + 1) * 256 + 16, true, 0});
        for (const auto& [asked, last] : passes) {
            stream_only_fields(s, asked);
            for (std::int32_t id = 1; id <= last; ++id) {
                std::int32_t length = 0;
                const int status = stream_record(s, id, length);
                const Read& want = expected[static_cast<std::size_t>(id)];
                ASSERT_EQ(status, want.status) << "ID " << id;
                ASSERT_EQ(length, want.length) << "ID " << id;
                if (const std::string_view line = stream_line(s); !line.empty()) {
                    std::string joined;
                    for (int i = 1; i <= n + 1; ++i)
                        joined += (std::find(asked.begin(), asked.end(), i) != asked.end()
                                       ? want.values[static_cast<std::size_t>(i - 1)]
                                       : std::string()) +
                                  "|";
                    ASSERT_EQ(line, joined + std::to_string(length)) << id;
                    continue;
                }
                for (int i : asked) ASSERT_EQ(stream_field(s, i), want.values[static_cast<std::size_t>(i - 1)]) << id;
            }
        }
        stream_build_lines(s, {});
        if (setting.workers > 0) {
            EXPECT_GT(s.taken_ahead, 4000);
        }
        close_record_stream(s);
    }
}

// After a pass the workers wait, kept, for the next one: a later open takes them instead of starting
// threads again. A child forked meanwhile (a kill point's, a benchmark's) has none of their threads: it
// reads with workers of its own instead of waiting on the kept ones for ever.
TEST_F(RecordStreamTest, KeptWorkersServeTheNextOpenAndAForkedChildStartsItsOwn) {
    const std::vector<Read> expected = write_records_in_order(3000);
    set_scan_ahead({2, 512, 64});
    EXPECT_EQ(by_stream(3000), expected);
    const ScanAhead* kept = store().idle_scan_ahead.get();
    ASSERT_NE(kept, nullptr);
    RecordStream s;
    ASSERT_TRUE(open_record_stream(s));
    EXPECT_EQ(s.ahead.get(), kept);
    close_record_stream(s);
    EXPECT_EQ(by_stream(3000), expected);
    EXPECT_GT(taken_ahead, 2900);
    const pid_t child = ::fork();
    if (child == 0) {
        ::alarm(60);  // a child left waiting ends, and fails the test, rather than hang it
        const bool same = by_stream(3000) == expected && taken_ahead > 2900;
        ::_exit(same ? 0 : 1);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(by_stream(3000), expected);  // the parent, whose kept workers went before the fork
}

// The automatic setting starts one worker per counted core beside the caller's (at most 14), none on
// one core, and reads the same either way.
TEST_F(RecordStreamTest, AutomaticWorkersFollowTheCountedCores) {
    use_layout(3, ',', 2);
    std::vector<std::int32_t> pointers;
    put("SURVEY.RSD", records_in_order(80000, 30, pointers));  // over 2 MiB
    put("SURVEY.EPS", pointer_bytes(pointers));
    const std::vector<Read> expected = by_read_record(80000);
    const std::pair<unsigned, std::size_t> cases[] = {{1, 0}, {2, 1}, {3, 2}, {15, 14}, {32, 14}};
    for (const auto& [cores, workers] : cases) {
        SCOPED_TRACE(cores);
        set_counted_cores(cores);
        RecordStream s;
        ASSERT_TRUE(open_record_stream(s));
        EXPECT_EQ(scan_ahead_workers(s), workers);
        close_record_stream(s);
        EXPECT_EQ(by_stream(80000), expected);
        EXPECT_EQ(taken_ahead > 70000, workers > 0);
    }
    set_counted_cores(0);
}

// Many items with a few asked for: the fields between the asked ones are counted a stretch at a time
// (empty ones, ones of 11 and 12 bytes, long ones, a record ending early by its CR or by the count).
TEST_F(RecordStreamTest, FieldsBetweenTheAskedOnesAreCountedAsReadRecordCountsThem) {
    use_layout(40, ',', 3);
    const std::string shapes[] = {"", "1", "12", "12345678901", "123456789012", std::string(30, 'w'), "3"};
    std::string data;
    std::vector<std::int32_t> pointers;
    for (int id = 1; id <= 400; ++id) {
        pointers.push_back(static_cast<std::int32_t>(data.size()));
        const int fields = id % 9 == 0 ? id % 40 : 41 + id % 5;  // fewer fields, or more than the items
        for (int i = 1; i <= fields; ++i) {
            data += id % 4 == 0 ? shapes[1 + (i + id) % 3] : shapes[static_cast<std::size_t>((id * 7 + i * i) % 7)];
            if (i < fields) data += ',';
        }
        data += "\r\n";
    }
    for (int id = 401; id <= 403; ++id) {  // the separator ending the record is the last of a 64-byte mask
        pointers.push_back(static_cast<std::int32_t>(data.size()));
        for (int i = 1; i <= 40; ++i) data += "ab,";
        data += std::string(7, 'c') + ",X,Y\r\n";
    }
    put("SURVEY.RSD", data);
    expect_same(pointers, {}, {{2, 12, 24, 26}, {1, 40}, {2}, {30}, {41}, {13, 14, 15}, {39, 3}});
    for (std::int64_t taken : taken_in_blocks_of_4k) EXPECT_GT(taken, 300);
}

// The heap is charged as read_record charges it: at every budget around the record's needs the same
// status and length, and the same bytes while nothing ran short.
TEST_F(RecordStreamTest, ShortagesAppearAtTheSameBudgets) {
    for (char separator : {',', '\r'}) {
        SCOPED_TRACE(static_cast<int>(separator));
        use_layout(3, separator, 5);
        const std::string s(1, separator);
        put("SURVEY.RSD", std::string(23, 'A') + s + "B" + s + "C" + s + "*****\r\n" + "D" + s + std::string(40, 'E') +
                              s + s + "*\r\n");
        const std::int64_t used = pc98().mem_used;
        for (int spare = 0; spare <= 12 * 16; spare += 4) {
            SCOPED_TRACE(spare);
            set_memory_budget(used + spare);
            expect_same({0, 36});
        }
        set_memory_budget(64 << 20);
    }
}

}  // namespace
}  // namespace talyx::testing_datastore
