// The keys of the entry screen: where each leaves the current ID, the current item and the list.
#include "entry/data_entry_form.h"
#include "entry_fixture.h"

namespace talyx::testing_entry {
namespace {

using KeysTest = EntryTest;

std::string repeat(const std::string& key, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += key;
    return s;
}

TEST_F(KeysTest, EachKeyMovesToItsItemOrId) {
    struct Case {
        std::string keys;  // from item 1 of ID 3
        int id, item, top;
    };
    const Case cases[] = {
        {"<DOWN>", 3, 2, 1},
        {"<C-X>", 3, 2, 1},
        {"<UP>", 3, 1, 1},  // not above the first item
        {"<DOWN><DOWN><C-E>", 3, 2, 1},
        {"<DOWN><UP>", 3, 1, 1},
        {repeat("<DOWN>", 20), 3, 21, 1},  // the last list row
        {repeat("<DOWN>", 21), 3, 22, 2},  // one row further: the list scrolls by one row
        {"<S-HOME>", 3, 30, 10},
        {"<S-HOME><DOWN>", 3, 30, 10},  // not below the last item
        {"<S-HOME><HOME>", 3, 1, 1},
        {"<S-HOME><RET>", 4, 1, 1},  // RETURN on the last item: the next ID from item 1
        {"<DOWN><F8>", 3, 2, 1},     // the same field again
        {"<DOWN><RUP>", 4, 2, 1},
        {"<F2>", 4, 1, 1},
        {"<RDN>", 2, 1, 1},
        {"<F1>", 2, 1, 1},
        {"<F4>", 3, 1, 1},  // the record operations without a work drive or with nothing to do
        {"<F5>", 3, 1, 1},
        {"<F6><ESC>", 3, 1, 1},
        {"<F7>", 3, 1, 1},  // no search text yet
        {"<F9>", 3, 1, 1},  // no processing program
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        test::start_screen_session();
        program().current_target = "C:\\DATA\\SURVEY.EDF";
        ASSERT_FALSE(run_entry("<F3><DEL><DEL>3<RET>" + c.keys));
        EXPECT_EQ(shown_id(), c.id);
        EXPECT_EQ(cursor_item(), c.item);
        EXPECT_EQ(top_item(), c.top);
        EXPECT_TRUE(files_unchanged());
    }
    for (const char* end : {"<ESC>", "<F10>"}) {
        SCOPED_TRACE(end);
        EXPECT_TRUE(run_entry(std::string("<DOWN>") + end));
    }
}

// f1 on ID 1 keeps the record on screen without reading it again (a read opens and closes both files).
TEST_F(KeysTest, PreviousIdOnTheFirstRecordReadsNothing) {
    clear_faults();
    ASSERT_FALSE(run_entry("<F3><DEL><DEL>1<RET>"));
    const int closes = fault_op_count(FaultOp::close);
    test::start_screen_session();
    program().current_target = "C:\\DATA\\SURVEY.EDF";
    clear_faults();
    ASSERT_FALSE(run_entry("<F3><DEL><DEL>1<RET><DOWN><F1>"));
    EXPECT_EQ(fault_op_count(FaultOp::close), closes);
    EXPECT_EQ(shown_id(), 1);
    EXPECT_EQ(cursor_item(), 2);
    EXPECT_EQ(test::row_text(3), "    1] Q1･･ 11");
}

// A key typed while the list scrolls stops the scrolling on the item at the edge of the list.
TEST_F(KeysTest, AKeyTypedAheadStopsTheScrollAtTheEdge) {
    ASSERT_FALSE(run_entry(""));  // the form on ID 11
    EntryState state;
    state.current_item = 30;
    test::push_keys("<AHEAD>x");
    scroll_to_current(entry_layout(), state);
    EXPECT_EQ(state.top_item, 2);
    EXPECT_EQ(state.current_item, 22);
    EXPECT_EQ(test::row_text(23), "   22] Q22･");

    state.current_item = 30;  // nothing typed: all the way
    scroll_to_current(entry_layout(), state);
    EXPECT_EQ(state.top_item, 10);
    EXPECT_EQ(test::row_text(3), "   10] Q10･");
    EXPECT_EQ(test::row_text(23), "   30] Q30･");
}

TEST_F(KeysTest, TheIdPromptTakesANumberOrKeepsTheId) {
    struct Case {
        const char* keys;
        int id;
    };
    const Case cases[] = {
        {"<F3><DEL><DEL>abc<RET>", 1},              // no number: 0, read as ID 1
        {"<F3><DEL><DEL>999<RET>", 11},             // beyond the last record: the new record
        {"<F3><DEL><DEL>2147483647<RET>", 11},      // the largest ID
        {"<F3><DEL><DEL>2147483648<RET>", 11},      // beyond 32 bits: still the new record
        {"<F3><DEL><DEL>99999999999999<RET>", 11},  // however long
        {"<F3><DEL><DEL>-99999999999999<RET>", 1},  // a negative number, however long: ID 1
        {"<F3><DEL><DEL>99999999999x<RET>", 1},     // no number: ID 1
        {"<F3><DEL><DEL>7<ESC>", 11},               // ESC keeps the ID
        {"<F3><DEL><RET>", 1},                      // the field starts on the current ID, cursor first: "1"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        test::start_screen_session();
        program().current_target = "C:\\DATA\\SURVEY.EDF";
        ASSERT_FALSE(run_entry(c.keys));
        EXPECT_EQ(shown_id(), c.id);
        // The label's blanks clear a longer earlier one.
        const std::string label = "[ ID = " + std::to_string(c.id) + " ]";
        EXPECT_EQ(test::row_text(2, 19, 19), label + std::string(19 - label.size(), ' '));
    }
    test::start_screen_session();
    program().current_target = "C:\\DATA\\SURVEY.EDF";
    ASSERT_FALSE(run_entry("<F3><SNAP>"));
    EXPECT_EQ(ui().help_page, 8);
    EXPECT_NE(test::snapshot(1).find("ＩＤ番号 = 11"), std::string::npos) << test::snapshot(1);
}

}  // namespace
}  // namespace talyx::testing_entry
