// The one-line choice and the text viewer.
#include "machine/console_driver.h"
#include "machine/keyboard.h"
#include "support/keys_fixture.h"
#include "ui/choose_in_line.h"
#include "ui/keys.h"
#include "ui/list_block.h"
#include "ui/ui_state.h"
#include "ui/view_text.h"

namespace talyx::test {
namespace {

// Runs the one-line choice and the text viewer on scripted keys and checks the screen and results
// they leave. Keys are queued before each call, because the call itself reads them while it runs.
// Table rows pair a starting choice and keys with the expected choice and key text. For the
// viewer, the HELP hook is the way in: it samples the screen between two other keys.
struct ChoiceCase {
    const char* name;
    int choice_in;
    std::vector<Press> keys;
    int want_choice;
    std::string want_key_text;
};

TEST_F(KeysTest, ChooseInLineCases) {
    // The five blank-separated runs count as four choices: right from 4 gives 1, and left from 1
    // gives 4.
    const std::string text = "Yes  No  cancel  " + sj("漢字") + " Keep";
    const std::vector<ChoiceCase> cases = {
        {"RETURN takes the current word", 2, {k_return}, 2, kt_return},
        {"right wraps from the last word to the first", 4, {k_right, k_return}, 1, kt_return},
        {"left wraps from the first word to the last", 1, {k_left, k_return}, 4, kt_return},
        {"CTRL+D and CTRL+S move like right and left",
         1,
         {{scan::none, 0x04, ctrl_bit}, {scan::none, 0x04, ctrl_bit}, {scan::none, 0x13, ctrl_bit}, k_return},
         2,
         kt_return},
        {"a hot key chooses and ends as RETURN", 1, {k_char('N')}, 2, kt_return},
        {"a lower-case letter is no hot key", 1, {k_char('n'), k_return}, 1, kt_return},
        {"a lower-case word has its upper-cased letter", 1, {k_char('C')}, 3, kt_return},
        {"a choice above the count becomes 1", 9, {k_escape}, 1, kt_escape},
        {"an exit key ends it", 3, {{scan::tab, 0x09}}, 3, kt_tab},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        press_all(c.keys);
        int choice = c.choice_in;
        std::string result;
        // RETURN and ESC end the choice although the exit list names only TAB.
        choose_in_line(5, 10, text, choice, exit_keys({kt_tab}), result);
        EXPECT_EQ(choice, c.want_choice);
        EXPECT_EQ(result, c.want_key_text);
        // 17 columns before the kanji, 4 for the two double-width characters and 5 for " Keep"
        // make 26.
        EXPECT_EQ(row_text(10, 5, 26), "Yes  No  cancel  漢字 Keep");
    }
}

TEST_F(KeysTest, ChooseInLinePaintsTheChosenWord) {
    COLOR(colour_window) = 0x41;  // tell the painted-back word from untouched cells
    int choice = 1;
    std::string result;
    press_all({k_right});
    press_all({k_return});
    choose_in_line(5, 10, "Yes No", choice, "", result);
    EXPECT_EQ(attr_at(5, 10), COLOR(colour_window));
    // The text starts in column 5, so "No" covers columns 9 and 10.
    EXPECT_EQ(attr_at(9, 10), COLOR(colour_chosen));
    EXPECT_EQ(attr_at(10, 10), COLOR(colour_chosen));
    EXPECT_EQ(attr_at(11, 10), COLOR(colour_text));  // past the word

    choice = 101;  // above 100: only marks word 1
    // No key is queued here, so the call has to return without waiting for one.
    choose_in_line(5, 11, "Yes No", choice, "", result);
    EXPECT_EQ(attr_at(5, 11), COLOR(colour_chosen));
    EXPECT_EQ(attr_at(9, 11), COLOR(colour_text));
}

TEST_F(KeysTest, ViewTextScrollsWithinItsLinesAndRestoresTheScreen) {
    ListBlock lines = list_block({"line 1", "line 2", "line 3", "line 4", "line 5"});
    put_text(10, 6, "under the viewer");
    std::string before = row_text(6);
    // The hook below captures nothing, so the list it fills needs static storage.
    static std::vector<std::string> tops;
    tops.clear();
    ui().help_page = 1;
    ui().show_help_hook = [](int) { tops.push_back(row_text(5, 11, 6) + "|" + row_text(7, 11, 6)); };
    const Press help{scan::help, 0}, roll_up{scan::roll_up, 0}, roll_down{scan::roll_down, 0};
    press_all({help,
               k_up,
               help,
               k_down,
               help,
               k_down,
               help,
               roll_up,
               help,
               {scan::none, 0x05, ctrl_bit},
               help,
               roll_down,
               k_up,
               help,
               k_escape});
    int cursor = cursor_type();
    view_text(10, 5, 30, 3, lines, " view ");
    ui().show_help_hook = nullptr;
    EXPECT_EQ(tops, (std::vector<std::string>{"line 1|line 3", "line 1|line 3", "line 2|line 4", "line 3|line 5",
                                              "line 3|line 5", "line 2|line 4", "line 1|line 3"}));
    EXPECT_EQ(row_text(6), before);
    EXPECT_EQ(cursor_type(), cursor);
}

}  // namespace
}  // namespace talyx::test
