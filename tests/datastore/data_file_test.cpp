#include "datastore/store_state.h"
#include "datastore_fixture.h"
#include "machine/machine.h"
#include "machine/memory_budget.h"
#include "program/program_state.h"

namespace talyx::testing_datastore {
namespace {

const std::string marker = "\xBA\xDE\xD0\x24";  // ｺﾞﾐ$

class DataFileTest : public DataStoreTest {
protected:
    void SetUp() override {
        DataStoreTest::SetUp();
        use_layout(3, ',', 5);
    }
};

TEST_F(DataFileTest, OpenCreatesMissingFilesEmpty) {
    bool ok = open_data_set();
    EXPECT_TRUE(ok);
    close_data_set();
    EXPECT_EQ(get("SURVEY.RSD"), "");
    EXPECT_EQ(get("SURVEY.EPS"), "");
    EXPECT_EQ(count_records(), 0);

    store().definition.data_file_path = "C:\\NODIR\\SURVEY.RSD";
    ok = open_data_set();
    EXPECT_FALSE(ok);
    EXPECT_FALSE(store().data_set.open);
}

// The entry screen's read: the count and the open as count_records and open_data_set give them, the files
// made as those make them (a missing pointer file is not made: its count is 0 and nothing is opened), and a
// data set left open by a save counted and kept, or closed when the ID is past its records.
TEST_F(DataFileTest, CountAndOpenGoesAsCountThenOpen) {
    const std::string records = "A,B,C,*\r\nD,E,F,*\r\n", pointers = pointer_bytes({0, 9});
    struct Case {
        const char* name;
        bool pointer_file, data_file, open_before;
        std::int32_t id;
        bool opened, ok;
        std::int32_t count;
    };
    const Case cases[] = {
        {"no files: none made, none opened", false, false, false, 1, false, false, 0},
        {"no data file: made, as the open makes it", true, false, false, 2, true, true, 2},
        {"past the records", true, true, false, 3, false, false, 2},
        {"one of them", true, true, false, 2, true, true, 2},
        {"left open, one of them", true, true, true, 2, true, true, 2},
        {"left open, past them: closed", true, true, true, 3, false, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(root + "/SURVEY.EPS");
        std::filesystem::remove(root + "/SURVEY.RSD");
        if (c.pointer_file) put("SURVEY.EPS", pointers);
        if (c.data_file) put("SURVEY.RSD", records);
        if (c.open_before) {
            ASSERT_TRUE(open_data_set());
        }
        store().record_count = -1;
        const CountedOpen r = count_and_open_data_set(c.id);
        EXPECT_EQ(r.opened, c.opened);
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(store().data_set.open, c.ok);
        EXPECT_EQ(store().record_count, c.count);
        if (c.ok && c.data_file) {
            std::int32_t length = 0;
            int status = -1;
            read_record(store().record_values, c.id, length, status);
            EXPECT_EQ(status, 0);
            EXPECT_EQ(values_of(4), (std::vector<std::string>{"D", "E", "F", "*"}));
        }
        close_data_set();
        EXPECT_EQ(host_exists("SURVEY.EPS"), c.pointer_file);
        EXPECT_EQ(host_exists("SURVEY.RSD"), c.pointer_file);  // made with the open, never without a record
    }
}

TEST_F(DataFileTest, NewRecordsAreAppendedWithAFullCushion) {
    put("SURVEY.RSD", "X,Y,Z,*****\r\n");
    put("SURVEY.EPS", pointer_bytes({0}));
    ASSERT_TRUE(write_values(2, {"A", "", "BC"}, 0));
    EXPECT_EQ(get("SURVEY.RSD"), "X,Y,Z,*****\r\nA,,BC,*****\r\n");
    EXPECT_EQ(pointer_entries(), (std::vector<std::int32_t>{0, 13}));
    EXPECT_EQ(count_records(), 2);

    std::int32_t length = 0;
    EXPECT_EQ(read_id(2, length), 0);
    EXPECT_EQ(length, 12);
    EXPECT_EQ(values_of(4), (std::vector<std::string>{"A", "", "BC", "*****"}));
}

TEST_F(DataFileTest, ShortRecordMovesWithoutAMarker) {
    put("SURVEY.RSD", "\r\n");  // a record of only its CR: length 1
    put("SURVEY.EPS", pointer_bytes({0}));
    std::int32_t length = 0;
    ASSERT_EQ(read_id(1, length), 0);
    EXPECT_EQ(length, 1);
    EXPECT_EQ(values_of(4), (std::vector<std::string>{"", "", "", ""}));
    ASSERT_TRUE(write_values(1, {"A", "B", "C"}, length));
    EXPECT_EQ(get("SURVEY.RSD"), "\r\nA,B,C,*****\r\n");
    EXPECT_EQ(pointer_entries(), (std::vector<std::int32_t>{2}));
}

TEST_F(DataFileTest, ReadingFollowsTheSeparatorRules) {
    struct Case {
        const char* name;
        int items;
        char separator;
        std::string data;
        std::vector<std::string> values;  // slots 1 .. N + 1
        std::int32_t length;
    };
    const Case cases[] = {
        {"one value per line", 2, '\r', "A\rB\r**\r\n", {"A", "B", "**"}, 7},
        {"fewer fields than items", 3, ',', "A,B\r\n", {"A", "B", "", ""}, 4},
        {"more fields than items", 1, ',', "A,**,Z,Z\r\n", {"A", "**"}, 5},
        {"a 1Ah byte is data", 1, ',', "\x1A,*\r\n", {"\x1A", "*"}, 4},
        {"a lone LF is data", 1, '\r', "A\nB\r*\r\n", {"A\nB", "*"}, 6},
        {"last record without CR LF", 2, ',', "A,B,**", {"A", "B", "**"}, 6},
        {"last value without its separator", 2, ',', "A,B", {"A", "B", ""}, 3},
        {"300 bytes cut at 255", 1, ',', std::string(300, 'v') + ",*\r\n", {std::string(255, 'v'), "*"}, 303},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        use_layout(c.items, c.separator, 2);
        put("SURVEY.RSD", c.data);
        put("SURVEY.EPS", pointer_bytes({0}));
        std::int32_t length = 0;
        EXPECT_EQ(read_id(1, length), 0);
        EXPECT_EQ(length, c.length);
        EXPECT_EQ(values_of(c.items + 1), c.values);
        EXPECT_EQ(get("SURVEY.RSD"), c.data);
    }
}

// A record in the data file's read buffer is taken from there only in the plain shape, and then as
// read_record gives it; the form that gives only the place, length and cushion answers the same.
TEST_F(DataFileTest, BufferedRecordsTakeOnlyThePlainShape) {
    struct Case {
        const char* name;
        std::string record;  // the second record, after a plain one
        bool plain;
    };
    const std::string v100(100, 'v');
    const Case cases[] = {
        {"plain", "A,B,C,*****\r\n", true},
        {"empty values", ",,,*\r\n", true},
        {"fewer fields", "A,B\r\n", false},
        {"more fields", "A,B,C,D,*\r\n", false},
        {"a CR without LF", "A,B,C,*\rX\r\n", false},
        {"a value of 256 bytes", std::string(256, 'x') + ",B,C,*\r\n", false},
        {"short values in a long record", v100 + "," + v100 + "," + v100 + ",*\r\n", true},
        {"255 bytes before the CR", "A,B,C," + std::string(249, '*') + "\r\n", true},
        {"a cushion of 256 bytes", "A,B,C," + std::string(256, '*') + "\r\n", false},
        {"a separator after the cushion", v100 + "," + v100 + "," + v100 + ",*,\r\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string first = "1,2,3,*\r\n";
        put("SURVEY.RSD", first + c.record);
        put("SURVEY.EPS", pointer_bytes({0, static_cast<std::int32_t>(first.size())}));
        ASSERT_TRUE(open_data_set());
        std::int32_t length = 0;
        int status = -1;
        read_record(store().record_values, 2, length, status);  // fills the read buffer
        const std::vector<std::string> values = values_of(4);
        BufferedRecord full, lean;
        const bool taken = buffered_record(2, full);
        EXPECT_EQ(buffered_record(2, lean, false), taken);
        EXPECT_EQ(taken, c.plain);
        if (taken) {
            EXPECT_EQ(full.length, length);
            EXPECT_EQ(lean.length, length);
            EXPECT_EQ(lean.offset, full.offset);
            EXPECT_EQ(lean.field[4], values[3]);
            for (std::size_t i = 0; i < values.size(); ++i) EXPECT_EQ(full.field[i + 1], values[i]);
        }
        close_data_set();
    }
}

// A pass through many records: where one runs past the read buffer, or lies beyond it, a fill from it
// takes whole buffers on, and the record is then taken as read_record gives it; a record of another shape
// inside the buffer is no reason to fill. A failed fill gives its I/O code.
TEST_F(DataFileTest, AFillTakesTheBufferOnPastRecordsThatRunBeyondIt) {
    std::string data;
    std::vector<std::int32_t> offsets;
    for (int k = 1; k <= 4000; ++k) {
        offsets.push_back(static_cast<std::int32_t>(data.size()));
        data += k == 2500 ? "A,B\r\n" : std::to_string(k) + "," + std::to_string(k * 7) + ",x,*****\r\n";
    }
    put("SURVEY.RSD", data);
    put("SURVEY.EPS", pointer_bytes(offsets));
    ASSERT_TRUE(open_data_set());
    std::int32_t length = 0;
    int status = -1;
    read_record(store().record_values, 1, length, status);  // a page from the start
    int fills = 0;
    for (std::int32_t id = 1; id <= 4000; ++id) {
        SCOPED_TRACE(id);
        BufferedRecord r;
        bool taken = buffered_record(id, r, false);
        if (!taken) {
            int error = -1;
            const RecordFill fill = fill_for_record(id, error);
            EXPECT_EQ(error, 0);
            EXPECT_EQ(fill, id == 2500 ? RecordFill::not_due : RecordFill::filled);
            fills += fill == RecordFill::filled;
            taken = buffered_record(id, r, false);
        }
        EXPECT_EQ(taken, id != 2500);
        if (taken) {
            EXPECT_EQ(r.offset, offsets[static_cast<std::size_t>(id - 1)]);
            EXPECT_EQ(r.field[4], "*****");
        }
    }
    EXPECT_LE(fills, 4);  // about 100 KB of records: whole buffers, not a page each
    // Beyond the buffer again, with a read fault armed: the fill fails with its code, nothing taken.
    inject_fault(FaultOp::read, 2, io::device_io_error);  // the pointer entry, then the fill
    int error = 0;
    EXPECT_EQ(fill_for_record(1, error), RecordFill::failed);
    EXPECT_EQ(error, io::device_io_error);
    clear_faults();
    close_data_set();
}

// A value that runs the heap short ends the record there (status 2): the value keeps what its nodes
// took, the later slots stay empty, and the count stops at that separator.
TEST_F(DataFileTest, ShortageWhileReadingEndsTheRecord) {
    for (char separator : {',', '\r'}) {
        SCOPED_TRACE(static_cast<int>(separator));
        use_layout(3, separator, 5);
        const std::string s(1, separator);
        put("SURVEY.RSD", std::string(23, 'A') + s + "B" + s + "C" + s + "*****\r\n");
        put("SURVEY.EPS", pointer_bytes({0}));
        set_memory_budget(pc98().mem_used + 3 * 16);  // the 23 bytes fill 3 nodes; their spare does not fit
        std::int32_t length = 0;
        EXPECT_EQ(read_id(1, length), 2);
        EXPECT_EQ(length, 24);
        EXPECT_EQ(values_of(4), (std::vector<std::string>{std::string(23, 'A'), "", "", ""}));
        EXPECT_LE(pc98().mem_used, pc98().mem_budget);
        set_memory_budget(1 << 20);
        release_table(store().record_values);
    }
}

TEST_F(DataFileTest, RecordsWithSeparatorCrReadOneAfterAnother) {
    use_layout(2, '\r', 2);
    ASSERT_TRUE(write_values(1, {"A", "B"}, 0));
    ASSERT_TRUE(write_values(2, {"C", ""}, 0));
    EXPECT_EQ(get("SURVEY.RSD"), "A\rB\r**\r\nC\r\r**\r\n");
    ASSERT_TRUE(open_data_set());
    std::int32_t length = 0;
    int status = -1;
    for (std::int32_t id : {1, 2, 1, 2}) {
        read_record(store().record_values, id, length, status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(length, 7 - (id == 2 ? 1 : 0));
        EXPECT_EQ(fetch_text(store().record_values, 1), id == 1 ? "A" : "C");
    }
    close_data_set();
}

// Pointer entries that lead to no record give a status and never touch the files. An entry at the very
// end of the data file (after its last LF) is a record that the end of the file ends at once: it reads
// as empty, so that it can be keyed in again (the state a full disk left when the old copy was marked
// and the entry moved before the new copy was written).
TEST_F(DataFileTest, BadPointersGiveAStatus) {
    const std::string data = "A,B,C,*****\r\nD,E,F,*****\r\n";
    const std::pair<std::int32_t, int> cases[] = {
        {13, 0}, {5, 1}, {-4, 1}, {26, 0}, {27, 1}, {1000, 1}, {12, 1},
    };
    for (const auto& [offset, status] : cases) {
        SCOPED_TRACE(offset);
        put("SURVEY.RSD", data);
        put("SURVEY.EPS", pointer_bytes({0, offset}));
        std::int32_t length = -1;
        EXPECT_EQ(read_id(2, length), status);
        EXPECT_EQ(get("SURVEY.RSD"), data);
        if (offset == 26) {
            EXPECT_EQ(length, 0);
            EXPECT_EQ(values_of(4), (std::vector<std::string>{"", "", "", ""}));
            ASSERT_TRUE(write_values(2, {"X", "Y", "Z"}, length));  // appended where the entry points
            EXPECT_EQ(get("SURVEY.RSD"), data + "X,Y,Z,*****\r\n");
            EXPECT_EQ(pointer_entries(), (std::vector<std::int32_t>{0, 26}));
            program().data_drive_free = 0;
        }
    }
    put("SURVEY.RSD", "");
    put("SURVEY.EPS", pointer_bytes({0}));
    std::int32_t length = -1;
    EXPECT_EQ(read_id(1, length), 0);  // an empty data file: the entry 0 is at its end
    EXPECT_EQ(length, 0);
    EXPECT_EQ(read_id(3, length), 100);
    EXPECT_EQ(read_id(0, length), 100);
    put("SURVEY.EPS", pointer_bytes({0}) + "\x01\x02");  // a torn last entry
    EXPECT_EQ(read_id(2, length), 100);
    EXPECT_EQ(count_records(), 1);
}

TEST_F(DataFileTest, WritesThatCannotBeDoneChangeNothing) {
    const std::string data = "A,,BC,*****\r\n";
    auto reset_files = [&] {
        put("SURVEY.RSD", data);
        put("SURVEY.EPS", pointer_bytes({0}));
        program().data_drive_free = 0;
    };
    reset_files();
    // 19 bytes are needed for the moved record: 12 of values and separators, 5 of cushion, CR LF.
    set_free_space_override('C', 18);
    bool ok = true;
    std::string page = page_at_key_wait([&] { ok = write_values(1, {"ABCDE", "XY", "BC"}, 12); });
    EXPECT_FALSE(ok);
    EXPECT_TRUE(shows(page, "C ドライブの容量が足りなくなりました。データを保存できません。")) << page;
    EXPECT_EQ(get("SURVEY.RSD"), data);
    EXPECT_EQ(pointer_entries(), (std::vector<std::int32_t>{0}));

    // The free space is measured once and lowered by every append.
    reset_files();
    set_free_space_override('C', 30);
    EXPECT_TRUE(write_values(2, {"1", "2", "3"}, 0));  // 13 bytes: 17 left
    EXPECT_TRUE(write_values(3, {"1", "2", "3"}, 0));  // 4 left
    set_free_space_override('C', 1000);                // not measured again within the job
    page_at_key_wait([&] { ok = write_values(4, {"1", "2", "3"}, 0); });
    EXPECT_FALSE(ok);
    EXPECT_EQ(program().data_drive_free, 4u);
    EXPECT_EQ(count_records(), 3);

    // IDs beyond the next new one would leave a gap in the pointer file.
    reset_files();
    EXPECT_FALSE(write_values(3, {"1", "2", "3"}, 0));
    EXPECT_FALSE(write_values(0, {"1", "2", "3"}, 0));
    EXPECT_EQ(get("SURVEY.RSD"), data);
    EXPECT_EQ(get("SURVEY.EPS"), pointer_bytes({0}));
}

// A rewrite never spills over the next record or starts a record in the middle of a line, even when the
// record or the length it is given is wrong.
TEST_F(DataFileTest, RewritesOfDamagedRecordsMoveSafely) {
    const std::string second = "D,E,F,*****\r\n";
    struct Case {
        const char* name;
        std::string first;
        std::int32_t old_length;  // 0: the length read_record gives
        std::string data_after;
    };
    const Case cases[] = {
        {"a record with more fields than items", "A,B,C,**,X\r\n", 0,
         marker + "C,**,X\r\n" + second + "A,B,,*****\r\n"},
        {"a length beyond the record", "A,B,C,*****\r\n", 20, marker + "C,*****\r\n" + second + "A,B,,*****\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put("SURVEY.RSD", c.first + second);
        put("SURVEY.EPS", pointer_bytes({0, static_cast<std::int32_t>(c.first.size())}));
        std::int32_t length = 0;
        ASSERT_EQ(read_id(1, length), 0);
        ASSERT_TRUE(write_values(1, {"A", "B", ""}, c.old_length ? c.old_length : length));
        EXPECT_EQ(get("SURVEY.RSD"), c.data_after);
        EXPECT_EQ(read_id(2, length), 0);
        EXPECT_EQ(values_of(3), (std::vector<std::string>{"D", "E", "F"}));
        EXPECT_EQ(read_id(1, length), 0);
        EXPECT_EQ(values_of(3), (std::vector<std::string>{"A", "B", ""}));
    }

    // The last record lacks its CR LF: an append puts the CR LF in first.
    put("SURVEY.RSD", "A,B,C,**");
    put("SURVEY.EPS", pointer_bytes({0}));
    ASSERT_TRUE(write_values(2, {"D", "E", "F"}, 0));
    EXPECT_EQ(get("SURVEY.RSD"), "A,B,C,**\r\n" + second);
    EXPECT_EQ(pointer_entries(), (std::vector<std::int32_t>{0, 10}));
    std::int32_t length = 0;
    EXPECT_EQ(read_id(2, length), 0);
    EXPECT_EQ(values_of(3), (std::vector<std::string>{"D", "E", "F"}));
}

}  // namespace
}  // namespace talyx::testing_datastore
