// The rules of an item acting when the cursor reaches it: the warning sound, the input mode, the
// separator, the allowed characters and the conditional jump.
#include "entry_fixture.h"
#include "machine/machine.h"
#include "machine/machine_services.h"
#include "ui/ui_state.h"

namespace talyx::testing_entry {
namespace {

using RulesTest = EntryTest;

TEST_F(RulesTest, AValueOutsideTheAllowedCharactersIsRefusedOnceThenTaken) {
    // Item 1 sounds on arrival; "1a" on item 3 beeps and keeps the cursor there.
    ASSERT_FALSE(run_entry("<DOWN><DOWN>1a<RET>"));
    EXPECT_EQ(test::beeps(), 2);
    EXPECT_EQ(cursor_item(), 3);
    EXPECT_EQ(test::row_text(5), "    3] Q3･･ 1a");

    test::start_screen_session();
    program().current_target = "C:\\DATA\\SURVEY.EDF";
    ASSERT_TRUE(run_entry("<DOWN><DOWN>1a<RET><RET><ESC>"));  // the same text again is accepted and written
    EXPECT_EQ(rsd(), before.rsd + ",,1a" + test::empty_survey_record().substr(2));
    EXPECT_EQ(test::beeps(), 2);

    test::start_screen_session();
    program().current_target = "C:\\DATA\\SURVEY.EDF";
    ASSERT_FALSE(run_entry("<F3><DEL><DEL>3<RET><DOWN><DOWN><RET>"));  // the stored "33" is not tested again
    EXPECT_EQ(cursor_item(), 4);
}

TEST_F(RulesTest, TheJumpFollowsTheFirstClauseThatMatchesOnReturnOnly) {
    struct Case {
        const char* keys;  // on item 2 ("1:5/2:8/3:0")
        int item;
    };
    const Case cases[] = {
        {"1<RET>", 5},  {"2<RET>", 8}, {"3<RET>", 3},  // target 0 is skipped
        {"19<RET>", 5},                                // the first byte decides
        {"<RET>", 3},                                  // an empty value never matches
        {"1<DOWN>", 3},                                // only RETURN jumps
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        test::start_screen_session();
        program().current_target = "C:\\DATA\\SURVEY.EDF";
        ASSERT_FALSE(run_entry(std::string("<DOWN>") + c.keys));
        EXPECT_EQ(cursor_item(), c.item);
    }
}

TEST_F(RulesTest, TheSeparatorIsRefusedWithANoticeAndNothingIsStored) {
    // The 300 ms beep comes first, then the notice of about a second ("項目間分離記号が含まれてはいけません")
    // with its own beep.
    ASSERT_FALSE(run_entry("<DOWN>a,b<RET>"));
    EXPECT_EQ(test::beeps(), 3);  // item 1's arrival, the refusal and the notice
    EXPECT_GE(time_of_day().second, 1);
    EXPECT_EQ(cursor_item(), 2);
    EXPECT_EQ(test::row_text(4), "    2] Q2･･");  // the field shows the stored (empty) value again

    // A trail byte equal to the separator is refused too: the record reader would split there.
    test::start_screen_session();
    program().current_target = "C:\\DATA\\SURVEY.EDF";
    put("DATA/SURVEY.EDF", test::survey_files().edf.substr(0, test::survey_files().edf.size() - 7) + "\\\r\n\r\n\r\n");
    ASSERT_TRUE(run_entry("<DOWN>表<RET><ESC>"));  // 表 is 95h 5Ch
    EXPECT_TRUE(files_unchanged());
}

TEST_F(RulesTest, TheInputModeIsSwitchedAroundTheFieldOfItsItem) {
    ui().front_end_interrupt = 0xDC;
    ui().input_mode_values[1] = {0x1111};
    ui().input_mode_values[5] = {0x5555};
    ASSERT_FALSE(run_entry("<DOWN><DOWN><DOWN>"));  // waiting in item 4's field
    using Calls = std::vector<std::pair<int, std::uint16_t>>;
    EXPECT_EQ(pc98().front_end_calls, (Calls{{0xDC, 0x1111}}));

    test::start_screen_session();
    program().current_target = "C:\\DATA\\SURVEY.EDF";
    ui().front_end_interrupt = 0xDC;
    ui().input_mode_values[1] = {0x1111};
    ui().input_mode_values[5] = {0x5555};
    ASSERT_FALSE(run_entry("<DOWN><DOWN><DOWN><DOWN>"));  // past it: back to the standing mode
    EXPECT_EQ(pc98().front_end_calls, (Calls{{0xDC, 0x1111}, {0xDC, 0x5555}}));
}

}  // namespace
}  // namespace talyx::testing_entry
