// The message box in its three modes, and what each leaves on screen.
#include "ui/message_box.h"

#include "machine/console_driver.h"
#include "machine/keyboard.h"
#include "machine/machine.h"
#include "support/keys_fixture.h"
#include "ui/keys.h"
#include "ui/ui_state.h"

namespace talyx::test {
namespace {

// The rows a box covers (with its frame) at 25 lines: 21-24.
std::vector<std::string> box_rows() { return {row_text(21), row_text(22), row_text(23), row_text(24)}; }

class MessageBoxTest : public KeysTest {
protected:
    void SetUp() override {
        KeysTest::SetUp();
        for (int r = 15; r <= 25; ++r) put_text(1, r, "row " + std::to_string(r) + " of the screen under the box");
    }
};

TEST_F(MessageBoxTest, NoticeStaysAboutASecondAndLeavesTheScreenAsItWas) {
    std::vector<std::string> before = box_rows();
    int beeps = pc98().beeps;
    std::int64_t start = virtual_ms();
    char mode = 'W';
    message_box(sj("作業中です"), mode);
    std::int64_t took = virtual_ms() - start;
    EXPECT_GE(took, 900);
    EXPECT_LE(took, 2100);  // the first wait also calibrates itself
    EXPECT_EQ(pc98().beeps, beeps + 1);
    EXPECT_EQ(box_rows(), before);
    EXPECT_TRUE(ui().box_closed);
}

TEST_F(MessageBoxTest, OpenBoxStaysUntilTheNextKeyIsRead) {
    std::vector<std::string> before = box_rows();
    char mode = 'R';
    message_box(sj("ファイル A:\\X.EDF がみつかりません。"), mode);
    EXPECT_FALSE(ui().box_closed);
    EXPECT_EQ(row_text(23, 10, 35), "ファイル A:\\X.EDF がみつかりません。");
    EXPECT_EQ(attr_at(10, 23), COLOR(colour_message));
    EXPECT_EQ(row_text(22, 3, 75), std::string(75, ' '));  // the frame's inside is blank

    press_all({k_char('k')});
    EXPECT_EQ(wait_key(), 'k');
    EXPECT_TRUE(ui().box_closed);
    EXPECT_EQ(box_rows(), before);
}

TEST_F(MessageBoxTest, OpenBoxIsClosedOnRequestAndReplacedByTheNextBox) {
    std::vector<std::string> before = box_rows();
    char mode = 'R';
    message_box("first", mode);
    mode = 'R';
    message_box("second", mode);  // shown over the first: the screen under both comes back once
    EXPECT_EQ(row_text(23, 10, 6), "second");
    close_message_box();
    EXPECT_TRUE(ui().box_closed);
    EXPECT_EQ(box_rows(), before);
    close_message_box();  // nothing open: nothing changes
    EXPECT_EQ(box_rows(), before);
}

TEST_F(MessageBoxTest, TextLongerThanTheBoxRunsOnAndIsClearedAway) {
    std::vector<std::string> before = box_rows();
    std::string text(80, 'x');
    char mode = 'R';
    message_box(text, mode);
    EXPECT_EQ(row_text(23, 10, 71), std::string(71, 'x'));
    EXPECT_EQ(row_text(24, 1, 9), std::string(9, 'x'));
    close_message_box();
    EXPECT_EQ(box_rows(), before);
}

TEST_F(MessageBoxTest, OpenBoxKeepsOnlyItsOwnColumnsUnlessItsTextRunsOn) {
    // Beside the box (columns 1-2 and 78-80) the screen may change while the box is open.
    char mode = 'R';
    message_box("short", mode);
    put_text(1, 23, "ab");
    put_text(78, 22, "xyz");
    close_message_box();
    EXPECT_EQ(row_text(23, 1, 2), "ab");
    EXPECT_EQ(row_text(22, 78, 3), "xyz");

    // A box left open and replaced by one whose text runs on: all of it goes.
    SetUp();
    std::vector<std::string> before = box_rows();
    mode = 'R';
    message_box("first", mode);
    mode = 'R';
    message_box(std::string(80, 'y'), mode);
    EXPECT_EQ(row_text(24, 1, 9), std::string(9, 'y'));
    close_message_box();
    EXPECT_EQ(box_rows(), before);
}

TEST_F(MessageBoxTest, FunctionKeyAnsweringAQuestionTakesItsLetterAlong) {
    press_all({{static_cast<std::uint8_t>(scan::f1 + 2), 0}});  // f3: 01h "C"
    char key = 'K';
    message_box(sj("終了しますか ? (y/n) "), key);
    EXPECT_EQ(key, '\x01');
    EXPECT_EQ(poll_key(), 0) << "the letter would be read next as a hot key";
}

TEST_F(MessageBoxTest, QuestionWaitsForAKeyAndGivesItBack) {
    std::vector<std::string> before = box_rows();
    set_cursor(3);
    press_all({k_char('y')});
    char key = 'K';
    message_box(sj("終了しますか ? (y/n) "), key);
    EXPECT_EQ(key, 'y');
    EXPECT_EQ(box_rows(), before);
    EXPECT_EQ(cursor_type(), 3);  // restored
    EXPECT_FALSE(ui().help_busy);
}

TEST_F(MessageBoxTest, HelpIsBusyWhileTheBoxWaits) {
    static bool help_shown = false;
    help_shown = false;
    ui().help_page = 4;
    ui().show_help_hook = [](int) { help_shown = true; };
    press_all({{scan::help, 0}});
    char key = 'K';
    message_box(sj("終了しますか ? (y/n) "), key);
    EXPECT_EQ(static_cast<std::uint8_t>(key), 0x1A);  // the HELP key answers the box
    EXPECT_FALSE(help_shown);
    EXPECT_FALSE(ui().help_busy);
    ui().show_help_hook = nullptr;
}

TEST_F(MessageBoxTest, BoxSitsAboveTheMessageRowAtTwentyLines) {
    ui().screen_lines = 20;
    ui().message_row = 18;
    char mode = 'R';
    message_box("twenty", mode);
    EXPECT_EQ(row_text(18, 10, 6), "twenty");  // rows 17-19, text on 18
    close_message_box();
    EXPECT_EQ(row_text(18, 1, 6), "row 18");
}

}  // namespace
}  // namespace talyx::test
