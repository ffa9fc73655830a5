// The record operations of the entry screen in-process: insert and delete through their dialogs, the
// search dialog and the search itself on small data sets.
#include "entry/record_ops.h"

#include "datastore/definition.h"
#include "datastore/record_stream.h"
#include "entry_fixture.h"
#include "machine/memory_budget.h"
#include "text/sjis.h"
#include "ui/screen.h"

namespace talyx::testing_entry {
namespace {

// The entry fixture with a work directory, which insert, delete and the processing program check first.
class RecordOpsTest : public EntryTest {
protected:
    void SetUp() override {
        EntryTest::SetUp();
        mkdir("PROG");
        program().env.work_file = "C:\\PROG\\TEMPFILE.$$$";
    }
};

TEST_F(RecordOpsTest, InsertPutsEmptyRecordsBeforeTheCurrentId) {
    ASSERT_TRUE(run_entry("<F3><DEL><DEL>5<RET><F4><DEL>3<RET><F10>"));
    const std::string empty = std::string(30, ',') + std::string(35, '*') + "\r\n";  // cushion 5 + 30 items
    EXPECT_EQ(rsd(), before.rsd + empty + empty + empty);
    ASSERT_EQ(eps().size(), 13u * 4);
    EXPECT_EQ(eps().substr(7 * 4, 4), before.eps.substr(4 * 4, 4));  // the former ID 5 is ID 8
    // The new ID is shown at once, empty.
    put_survey(test::survey_files());
    ASSERT_FALSE(run_entry("<F3><DEL><DEL>5<RET><F4><RET>"));
    EXPECT_EQ(shown_id(), 5);
    EXPECT_EQ(test::row_text(3), "    1] Q1･･");
}

TEST_F(RecordOpsTest, InsertAndDeleteChangeNothingWhenRefusedOrOnTheNewRecord) {
    for (const char* keys : {"<F3><DEL><DEL>5<RET><F4><ESC><F10>", "<F3><DEL><DEL>5<RET><F4><DEL>0<RET><F10>",
                             "<F3><DEL><DEL>5<RET><F4><DEL>x<RET><F10>", "<F4><F5><F10>",
                             "<F3><DEL><DEL>5<RET><F5>n<F10>", "<F3><DEL><DEL>5<RET><F5><RET><F10>"}) {
        SCOPED_TRACE(keys);
        test::start_screen_session();
        program().current_target = "C:\\DATA\\SURVEY.EDF";
        program().env.work_file = "C:\\PROG\\TEMPFILE.$$$";
        EXPECT_TRUE(run_entry(keys));
        EXPECT_TRUE(files_unchanged());
        EXPECT_EQ(shade_count(), 0);
    }
}

TEST_F(RecordOpsTest, DeleteTakesTheIdOutAndMarksTheOldCopy) {
    std::int32_t offset = 0;
    for (int b = 3; b >= 0; --b) offset = offset << 8 | static_cast<std::uint8_t>(before.eps[4 * 4 + b]);
    ASSERT_TRUE(run_entry("<F3><DEL><DEL>5<RET><F5>y<F10>"));
    EXPECT_EQ(eps(), before.eps.substr(0, 16) + before.eps.substr(20));
    ASSERT_EQ(rsd().size(), before.rsd.size());
    EXPECT_EQ(rsd().substr(static_cast<std::size_t>(offset), 4), garbage_marker);
}

TEST_F(RecordOpsTest, TheSearchDialogFindsAndMovesToTheItem) {
    // Item 2, "12", method 3 by its hot key: record 1 holds "12" in item 2.
    ASSERT_FALSE(run_entry("<F6><DEL><BS>2<RET>12<RET><RET>3"));
    EXPECT_EQ(shown_id(), 1);
    EXPECT_EQ(cursor_item(), 2);
    // f7 goes on from the next ID with the same settings: "12" starts no other value of item 2.
    ASSERT_FALSE(run_entry("<F6><DEL><BS>2<RET>12<RET><RET>3<F7>"));
    EXPECT_EQ(shown_id(), 1);
    // Method 4 (LEFT twice from 1) "2" on item 1: every record matches; f7 steps one ID at a time.
    ASSERT_FALSE(run_entry("<F6><RET><DEL><DEL>2<RET><RET><LEFT><LEFT><RET><F7><F7>"));
    EXPECT_EQ(shown_id(), 3);
    EXPECT_TRUE(files_unchanged());
}

TEST_F(RecordOpsTest, TheDialogRefusesSettingsOutOfRangeInOrder) {
    struct Case {
        const char* keys;  // from the dialog on a fresh screen (item 1, empty text, start 1)
        int row;           // the dialog's row the cursor is back on (0: the dialog has closed)
        int id;            // the ID shown afterwards (11: still the new record)
    };
    const Case cases[] = {
        {"<F6><DEL>31<RET>x<RET><RET>1", 11, 11},                  // item 31 of 30
        {"<F6><RET><RET><RET>1", 12, 11},                          // no text
        {"<F6><RET>11<RET><DEL>11<RET>1", 13, 11},                 // start ID beyond the 10 records
        {"<F6><RET>11<RET><DEL>0<RET>1<UP><UP><UP><ESC>", 0, 11},  // start ID 0; ESC searches nothing
        {"<F6><ESC>", 0, 11},
        {"<F6><RET>11<RET><RET>1", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        test::start_screen_session();
        program().current_target = "C:\\DATA\\SURVEY.EDF";
        ASSERT_FALSE(run_entry(c.keys));
        if (c.row != 0) {
            EXPECT_EQ(cursor_row(), c.row);
            EXPECT_EQ(test::beeps(), 2);  // item 1 sounds as its field opens, the refusal once
        } else {
            EXPECT_EQ(shown_id(), c.id);
        }
    }
}

TEST_F(RecordOpsTest, ASearchWithoutAMatchKeepsTheRecordOnScreenUnread) {
    struct Case {
        const char* what;
        const char* keys;  // the dialog's (none: f7)
        std::int32_t id;   // the current ID afterwards
        bool reload;
    };
    const Case cases[] = {
        {"a match is read", "<RET>11<RET><RET>1", 1, true},
        {"no match", "<RET>zz<RET><RET>1", 10, false},
        {"ESC", "<ESC>", 10, false},
        {"f7 on the last ID", nullptr, 10, false},
    };
    load_definition();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EntryState state;
        state.current_id = 10;
        state.reload = true;  // as the screen sets it before each step
        if (c.keys != nullptr) {
            test::push_keys(c.keys);
            search_dialog(state);
        } else {
            repeat_search(state);
        }
        EXPECT_EQ(state.current_id, c.id);
        EXPECT_EQ(state.reload, c.reload);
    }
}

TEST(SearchMethods, EachMethodTestsTheValue) {
    struct Case {
        int method;
        const char* text;
        const char* value;
        bool matches;
    };
    const Case cases[] = {
        {3, "12", "123", true},    {3, "12", "1212", true},  {3, "12", "0123", false}, {1, "12", "0123", true},
        {2, "12", "12", true},     {2, "12", "123", false},  {2, "12", "12 ", false},  {5, "100", "", true},
        {5, "100", "abc", true},   {5, "100", "1e39", true}, {4, "100", "", false},    {4, "100", "abc", false},
        {4, "100", "1e39", false}, {4, "100", "100", true},  {5, "100", "100", false}, {4, "x", "0", true},
        {5, "x", "-1", true},      {4, " 5", "5.0", true},   {9, "1", "1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.method) + " " + c.text + " " + c.value);
        EXPECT_EQ(value_matches(c.method, c.value, c.text), c.matches);
    }
    // "ア" is not found across the end of one character and the start of the next.
    EXPECT_FALSE(value_matches(1,
                               "\x88\x83"
                               "A",
                               sj("ア")));  // a second byte 83h, then "A"
    EXPECT_TRUE(value_matches(1, sj("画ア"), sj("ア")));
}

// Search passes over small data sets of the definition in memory.
class SearchPassTest : public EntryTest {
protected:
    void use(int items, const std::string& rsd, const std::vector<std::int32_t>& offsets) {
        put("DATA/SURVEY.RSD", rsd);
        put("DATA/SURVEY.EPS", test::pointer_file(offsets));
        load_definition();
        ASSERT_FALSE(program().current_target.empty());
        store().definition.item_count = static_cast<std::int16_t>(items);
    }
    std::string found(const SearchSettings& s, std::int32_t start) {
        std::int32_t id = 0;
        test::push_keys("<RET>");
        SearchEnd end = SearchEnd::refused;
        EXPECT_TRUE(test::run_until_keys_run_out([&] { end = search_records(s, start, id); }));
        switch (end) {
            case SearchEnd::found: return std::to_string(id);
            case SearchEnd::none: return "none";
            case SearchEnd::refused: return "refused";
            case SearchEnd::unread: return "unread";
            default: return "failed";
        }
    }
};

TEST_F(SearchPassTest, TheSearchReadsEachRecordToItsEndOnly) {
    // ID 1 has one field only: its item 2 is empty, not the next record's "b".
    use(2, "a\r\nx,b,*****\r\n", {0, 3});
    SearchSettings s;
    s.item = 2;
    s.text = "b";
    s.method = 2;
    EXPECT_EQ(found(s, 1), "2");
    s.method = 5;
    s.text = "1";
    EXPECT_EQ(found(s, 1), "1");  // the empty value is no number
    // A pointer at no record start is no match; the search goes on.
    use(2, "a,b,*****\r\nx,b,*****\r\n", {2, 11});
    s.method = 2;
    s.text = "b";
    EXPECT_EQ(found(s, 1), "2");
    s.text = "zz";
    EXPECT_EQ(found(s, 1), "none");
    EXPECT_EQ(found(s, 3), "refused");
    s.item = 3;
    EXPECT_EQ(found(s, 1), "refused");
    // A record that does not fit the memory ends the search with a message.
    s.item = 2;
    set_memory_budget(16);
    EXPECT_EQ(found(s, 1), "failed");
    set_memory_budget(64 << 20);
    // Files that do not open: no message.
    ASSERT_TRUE(std::filesystem::remove(root + "/DATA/SURVEY.RSD"));
    EXPECT_EQ(found(s, 1), "unread");
}

TEST_F(SearchPassTest, StartIdsBeyondSixteenBitsAndTheScanAheadGiveTheSameMatch) {
    // Item 1 "k" + ID on every 7th record, else "v" + ID; item 2 the ID as a number.
    std::string rsd;
    std::vector<std::int32_t> offsets;
    for (int id = 1; id <= 40'010; ++id) {
        offsets.push_back(static_cast<std::int32_t>(rsd.size()));
        rsd += (id % 7 == 0 ? std::string("k") : std::string("v")) + std::to_string(id) + "," + std::to_string(id) +
               ",*****\r\n";
    }
    use(2, rsd, offsets);
    struct Case {
        int item, method;
        const char* text;
        std::int32_t start;
        const char* found;
    };
    const Case cases[] = {
        {1, 3, "k", 40'000, "40005"}, {1, 3, "k", 1, "7"}, {1, 2, "v40001", 1, "40001"}, {1, 1, "400", 39'000, "39400"},
        {2, 4, "40003", 1, "40003"},  {2, 5, "3", 2, "2"}, {2, 4, "x", 5, "5"},          {1, 2, "k8", 1, "none"},
    };
    for (int workers : {0, 3}) {
        set_scan_ahead({workers, 256, 64});
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(workers) + " workers, method " + std::to_string(c.method) + " " + c.text);
            SearchSettings s;
            s.item = c.item;
            s.method = c.method;
            s.text = c.text;
            EXPECT_EQ(found(s, c.start), c.found);
        }
    }
    set_scan_ahead({});
}

}  // namespace
}  // namespace talyx::testing_entry
