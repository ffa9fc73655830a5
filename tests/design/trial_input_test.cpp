#include "design/trial_input.h"

#include "design_fixture.h"
#include "machine/console_driver.h"
#include "ui/ui_state.h"

namespace talyx::testing_design {
namespace {

class TrialInputTest : public DesignTest {
protected:
    // Twelve items (all on the screen, item i on row 7 + i); item 1 carries rule.
    void use_trial_design(const std::string& rule) {
        std::vector<std::string> names, attrs;
        for (int i = 1; i <= 12; ++i) {
            names.push_back("Q" + std::to_string(i));
            attrs.push_back(default_attribute());
        }
        attrs[0] = rule;
        use_design(names, attrs);
    }
    // Runs the trial on keys and gives the item whose field waits for the next key.
    static int item_after(const std::string& keys) {
        test::push_keys(keys);
        EXPECT_FALSE(test::run_until_keys_run_out(run_trial_input)) << "the trial ended";
        return cursor_row() - 7;
    }
};

struct JumpCase {
    std::string spec, keys;
    int item;
};

TEST_F(TrialInputTest, AJumpOnReturnLandsOnTheTargetOfTheFirstMatchingClause) {
    const std::vector<JumpCase> cases = {
        {"12:10/3:11", "1<RET>", 10},  {"12:10/3:11", "2<RET>", 10},  {"12:10/3:11", "19<RET>", 10},
        {"12:10/3:11", "3<RET>", 11},  {"12:10/3:11", "35<RET>", 11}, {"12:10/3:11", "4<RET>", 2},
        {"12:10/3:11", "<RET>", 2},    {"12:10/3:11", "1<DOWN>", 2},  {"12:10/3:11", "1<C-X>", 2},
        {"1:0/1:13/1:5", "1<RET>", 5},  // 0 and beyond the count skipped
        {"1:x/9/1:1", "1<RET>", 1},     // an unreadable target and a clause without ":" skipped
    };
    for (const JumpCase& c : cases) {
        SCOPED_TRACE(c.spec + " " + c.keys);
        test::start_screen_session();
        use_trial_design(with_jump_specification(default_attribute(), c.spec));
        EXPECT_EQ(item_after(c.keys), c.item);
    }
}

TEST_F(TrialInputTest, AValueOutsideTheAllowedCharactersBeepsOnceAndIsTakenTheSecondTime) {
    use_trial_design(with_allowed_characters(default_attribute(), "0123456789"));
    const int before = test::beeps();
    EXPECT_EQ(item_after("1a<RET>"), 1);
    EXPECT_EQ(test::beeps(), before + 1);
    EXPECT_EQ(fetch_text(store().record_values, 1), "1a");
    test::start_screen_session();
    use_trial_design(with_allowed_characters(default_attribute(), "0123456789"));
    EXPECT_EQ(item_after("1a<RET><RET>"), 2);
    EXPECT_EQ(item_after("12<RET>"), 2);  // (a fresh trial) allowed characters pass at once
}

TEST_F(TrialInputTest, MovesSoundsAndTheDollarSign) {
    use_trial_design(with_warning_flag(default_attribute(), 'B'));
    const int before = test::beeps();
    EXPECT_EQ(item_after("<UP><DOWN><UP><DOWN>"), 2);
    EXPECT_EQ(test::beeps(), before + 3);  // item 1 sounds each time the cursor reaches it
    test::start_screen_session();
    use_trial_design(default_attribute());
    EXPECT_EQ(item_after("a$b<RET>"), 2);  // "$" is typed, not an exit key
    EXPECT_EQ(fetch_text(store().record_values, 1), "a$b");
    test::start_screen_session();
    use_trial_design(default_attribute());
    std::string keys;
    for (int i = 0; i < 14; ++i) keys += "<RET>";
    EXPECT_EQ(item_after(keys), 12);  // RETURN on the last item stays
}

TEST_F(TrialInputTest, FieldsOfAnInputModeAreBracketedByTheFrontEndsModeAndModeFive) {
    ui().front_end_interrupt = 0xDC;
    for (int mode = 0; mode <= 5; ++mode)
        ui().input_mode_values[static_cast<std::size_t>(mode)][0] = static_cast<std::uint16_t>(0x100 + mode);
    use_design({"A", "B", "C", "D"},
               {with_input_mode(default_attribute(), 'K'), with_input_mode(default_attribute(), 'R'),
                with_input_mode(default_attribute(), 'h'), default_attribute()});
    run_on("<RET><RET><RET><ESC>", run_trial_input);
    std::vector<std::uint16_t> calls;
    for (const auto& [interrupt, ax] : pc98().front_end_calls) calls.push_back(ax);
    EXPECT_EQ(calls, (std::vector<std::uint16_t>{0x102, 0x105, 0x101, 0x105, 0x103, 0x105}));  // item 4: none
}

TEST_F(TrialInputTest, EscEndsTheTrialAndReleasesTheValues) {
    use_trial_design(default_attribute());
    const std::int64_t used = pc98().mem_used;
    run_on("abc<RET>def<ESC>", run_trial_input);
    EXPECT_EQ(fetch_text(store().record_values, 1), "");
    EXPECT_EQ(fetch_text(store().record_values, 2), "");
    EXPECT_EQ(pc98().mem_used, used);
    use_design({});
    run_trial_input();  // without items: nothing, no key read
}

}  // namespace
}  // namespace talyx::testing_design
