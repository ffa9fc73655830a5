// The entry screen's record read and write: the reading window, the messages of a failure, the length a
// save gives back for the next save of the same record.
#include "entry/entry_record_io.h"

#include "datastore/data_file.h"
#include "datastore/datastore_fixture.h"
#include "datastore/store_state.h"
#include "machine/machine.h"
#include "machine/memory_budget.h"
#include "program/program_state.h"

namespace talyx::testing_datastore {
namespace {

const std::string marker = "\xBA\xDE\xD0\x24";  // ｺﾞﾐ$

class EntryRecordIoTest : public DataStoreTest {
protected:
    void SetUp() override {
        DataStoreTest::SetUp();
        use_layout(3, ',', 5);
    }
};

struct Rewrite {
    const char* name;
    std::vector<std::string> values;
    std::string data_after;
    std::vector<std::int32_t> pointers_after;
};

// One record A,,BC with its 12 bytes up to the CR, then a second one behind it.
TEST_F(EntryRecordIoTest, RewritesStayInPlaceOrMove) {
    const std::string first = "A,,BC,*****\r\n";
    const std::string second = "Q,R,S,*****\r\n";
    const Rewrite cases[] = {
        {"fits: the cushion takes the difference", {"AB", "X", "BC"}, "AB,X,BC,***\r\n" + second, {0, 13}},
        {"fits with no cushion left", {"ABCD", "XY", "BC"}, "ABCD,XY,BC,\r\n" + second, {0, 13}},
        {"does not fit: moved, the old copy marked",
         {"ABCDE", "XY", "BC"},
         marker + "C,*****\r\n" + second + "ABCDE,XY,BC,*****\r\n",
         {26, 13}},
    };
    for (const Rewrite& c : cases) {
        SCOPED_TRACE(c.name);
        put("SURVEY.RSD", first + second);
        put("SURVEY.EPS", pointer_bytes({0, 13}));
        program().data_drive_free = 0;
        std::int32_t length = 0;
        ASSERT_EQ(read_id(1, length), 0);
        ASSERT_EQ(length, 12);
        set_values(c.values);
        const RecordSave saved = save_record(store().record_values, 1, length);
        ASSERT_TRUE(saved.ok);
        EXPECT_EQ(get("SURVEY.RSD"), c.data_after);
        EXPECT_EQ(pointer_entries(), c.pointers_after);
        EXPECT_EQ(read_id(1, length), 0);
        EXPECT_EQ(saved.length, length);  // the length to give the next save of the record
        std::vector<std::string> expected = c.values;
        EXPECT_EQ(values_of(3), expected);
        EXPECT_EQ(read_id(2, length), 0);
        EXPECT_EQ(values_of(3), (std::vector<std::string>{"Q", "R", "S"}));
    }
}

// The length a save gives back is the one the next save of the same record needs: a new record saved
// twice is rewritten in place the second time, not appended again.
TEST_F(EntryRecordIoTest, SavingANewRecordTwiceKeepsOneCopy) {
    set_values({"A", "", "BC"});
    const RecordSave first = save_record(store().record_values, 1, 0);
    ASSERT_TRUE(first.ok);
    EXPECT_EQ(first.length, 12);
    set_values({"AB", "X", "BC"});
    const RecordSave second = save_record(store().record_values, 1, first.length);
    ASSERT_TRUE(second.ok);
    EXPECT_EQ(second.length, 12);
    EXPECT_EQ(get("SURVEY.RSD"), "AB,X,BC,***\r\n");
    EXPECT_EQ(pointer_entries(), (std::vector<std::int32_t>{0}));
}

// A failed save says whether the user has been told (messages 9, 13 and 16) or not (a write error).
TEST_F(EntryRecordIoTest, FailedSavesTellWhetherTheyWereReported) {
    put("SURVEY.RSD", "A,,BC,*****\r\n");
    put("SURVEY.EPS", pointer_bytes({0}));
    set_values({"ABCDE", "XY", "BC"});  // moves: 19 bytes appended

    set_free_space_override('C', 18);
    RecordSave saved;
    page_at_key_wait([&] { saved = save_record(store().record_values, 1, 12); });
    EXPECT_FALSE(saved.ok);
    EXPECT_TRUE(saved.reported);

    set_free_space_override('C', 1000);
    program().data_drive_free = 0;
    inject_persistent_fault(FaultOp::write, 1, io::disk_write_error);
    saved = save_record(store().record_values, 1, 12);
    clear_faults();
    EXPECT_FALSE(saved.ok);
    EXPECT_FALSE(saved.reported);

    store().definition.pointer_file_path = "C:\\NODIR\\SURVEY.EPS";
    page_at_key_wait([&] { saved = save_record(store().record_values, 1, 12); });
    EXPECT_FALSE(saved.ok);
    EXPECT_TRUE(saved.reported);
}

TEST_F(EntryRecordIoTest, LoadRecordReportsEachStatus) {
    put("SURVEY.RSD", "A,B,C,*****\r\nD,E,F,*****\r\n");
    put("SURVEY.EPS", pointer_bytes({0, 5}));
    const std::string rsd = get("SURVEY.RSD");
    struct Case {
        std::int32_t id, id_after;
        bool ok;
        const char* shown;  // empty: no message
    };
    const Case cases[] = {
        {1, 1, true, ""},
        {-3, 1, true, ""},
        {7, 3, true, ""},  // beyond the count: the next new record
        {2, 2, false, "C:\\SURVEY.EPS と C:\\SURVEY.RSD の関係が変です。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        std::int32_t id = c.id, length = -1;
        bool ok = !c.ok;
        auto load = [&] { ok = load_record(store().record_values, id, length); };
        if (*c.shown) {  // the message stands beside the reading window
            const std::string page = page_at_key_wait(load);
            EXPECT_TRUE(shows(page, c.shown)) << page;
            // The text stands in row 12 from column 32, inside the window (30, 11)-(52, 13).
            std::vector<std::string> rows;  // rows[0] is the snapshot's heading
            for (std::size_t at = 0, nl; (nl = page.find('\n', at)) != std::string::npos; at = nl + 1)
                rows.push_back(page.substr(at, nl - at));
            ASSERT_GT(rows.size(), 12u) << page;
            EXPECT_EQ(rows[12], std::string(31, ' ') + sjis_to_utf8(sj("データ読み込み中"))) << page;
        } else {
            load();
        }
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(id, c.id_after);
        EXPECT_FALSE(store().data_set.open);
        EXPECT_FALSE(shows(test::screen_text(), "データ読み込み中"));  // the window is gone again
    }
    std::int32_t id = 9, length = -1;
    bool ok = load_record(store().record_values, id, length);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(values_of(4), (std::vector<std::string>{"", "", "", "*****"}));
    EXPECT_EQ(get("SURVEY.RSD"), rsd);

    set_memory_budget(pc98().mem_used);
    id = 1;
    std::string page = page_at_key_wait([&] { ok = load_record(store().record_values, id, length); });
    EXPECT_FALSE(ok);
    EXPECT_TRUE(shows(page, "メモリが足りません。データを読み込めません。")) << page;
    set_memory_budget(1 << 20);

    store().definition.data_file_path = "C:\\NODIR\\SURVEY.RSD";
    page = page_at_key_wait([&] { ok = load_record(store().record_values, id, length); });
    EXPECT_FALSE(ok);
    EXPECT_TRUE(shows(page, "データファイルをオープンできません。")) << page;
}

// A save the memory or the files refuse changes nothing; message 9 when the data set cannot be opened.
TEST_F(EntryRecordIoTest, ASaveThatCannotBeDoneChangesNothing) {
    const std::string data = "A,,BC,*****\r\n";
    auto reset_files = [&] {
        put("SURVEY.RSD", data);
        put("SURVEY.EPS", pointer_bytes({0}));
        program().data_drive_free = 0;
    };
    bool ok = true;
    std::string page;
    // No memory for the cushion of an in-place rewrite.
    reset_files();
    set_values({"A", "B", "C"});
    set_memory_budget(pc98().mem_used);
    const int beeps_before = test::beeps();
    ok = save_record(store().record_values, 1, 12);  // a notice of a second ('W'): no key wait
    EXPECT_FALSE(ok);
    EXPECT_EQ(test::beeps(), beeps_before + 1);
    EXPECT_EQ(get("SURVEY.RSD"), data);
    set_memory_budget(1 << 20);

    store().definition.pointer_file_path = "C:\\NODIR\\SURVEY.EPS";
    page = page_at_key_wait([&] { ok = save_record(store().record_values, 1, 12); });
    EXPECT_FALSE(ok);
    EXPECT_TRUE(shows(page, "データファイルをオープンできません。")) << page;
}

}  // namespace
}  // namespace talyx::testing_datastore
