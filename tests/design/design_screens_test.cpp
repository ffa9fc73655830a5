/*
 * Feeds scripted keys to the design screens and compares what each leaves in the program state, in
 * the caller's string or in the UI state. The title and item screens work on shared state, so
 * target_title or use_design must be set before the keys run, while the file name screen writes
 * into a string handed to it. Path splitting is checked directly, without keys.
 */
#include "design/attribute_editors.h"
#include "design/file_name_screen.h"
#include "design/item_name_editor.h"
#include "design/lines_per_screen_menu.h"
#include "design/title_screen.h"
#include "design/trial_input.h"
#include "design_fixture.h"
#include "ui/ui_state.h"

namespace talyx::testing_design {
namespace {

class DesignScreensTest : public DesignTest {};

TEST_F(DesignScreensTest, TheTitleFieldStartsAtItsEndAndEscKeepsTheOldTitle) {
    program().target_title = "Survey";
    run_on(" 93<RET>", edit_title);
    EXPECT_EQ(program().target_title, "Survey 93");
    run_on("xyz<ESC>", edit_title);
    EXPECT_EQ(program().target_title, "Survey 93");
    program().target_title.clear();
    // The field takes 38 bytes, so the last two of the 40 typed are lost. The limit applies to
    // typing only: the 45-byte title below survives an unedited <RET>.
    run_on(std::string(40, 'T') + "<RET>", edit_title);
    EXPECT_EQ(program().target_title, std::string(38, 'T'));
    program().target_title = std::string(45, 'L');  // a template's title, longer than the field
    run_on("<RET>", edit_title);
    EXPECT_EQ(program().target_title, std::string(45, 'L'));
}

struct NameCase {
    std::string before, keys, after;
    int notices;
};

TEST_F(DesignScreensTest, TheFileNameIsStoredUpperCasedAndOnlyABaseNameIsTaken) {
    // In the corrected case the two <DEL> take 'a' and ':' off the front of the refused "a:x", and
    // the second <RET> stores what is left as "X".
    const std::vector<NameCase> cases = {
        {"", "survey<RET>", "SURVEY", 0},        {"OLD", "<DEL><DEL><DEL><RET>", "", 0},  // empty is accepted
        {"OLD", "new<ESC>", "OLD", 0},           {"", "x.dat<RET><ESC>", "", 1},
        {"", "a:x<RET><DEL><DEL><RET>", "X", 1},                                   // corrected after the notice
        {"", "調査<RET>", sj("調査"), 0},        {"", "<X 81><RET><ESC>", "", 1},  // a cut double-width character
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.keys);
        test::start_screen_session();
        std::string name = c.before;
        // Notices are counted as a difference, so beeps made before this case do not matter.
        const int beeps = test::beeps();
        test::push_keys(c.keys);
        EXPECT_TRUE(test::run_until_keys_run_out([&] { edit_file_name(name); }));
        EXPECT_EQ(name, c.after);
        EXPECT_EQ(test::beeps() - beeps, c.notices);
    }
}

// The directory keeps its closing backslash and the extension its dot, so the three parts joined
// give the path back.
TEST_F(DesignScreensTest, PathsSplitIntoDirectoryNameAndExtension) {
    const PathParts p = split_path("C:\\DATA\\SURVEY.EDF");
    EXPECT_EQ(p.directory, "C:\\DATA\\");
    EXPECT_EQ(p.name, "SURVEY");
    EXPECT_EQ(p.extension, ".EDF");
    const PathParts q = split_path("C:\\SURVEY");
    EXPECT_EQ(q.name, "SURVEY");
    EXPECT_EQ(q.extension, "");
}

TEST_F(DesignScreensTest, EveryScreenSetsItsHelpPage) {
    use_design({"A"});
    std::string name;
    const std::vector<std::pair<std::function<void()>, int>> screens = {
        {edit_title, 21},       {[&] { edit_file_name(name); }, 22}, {edit_item_names, 23},
        {edit_input_modes, 24}, {edit_allowed_characters, 25},       {edit_warning_sounds, 26},
        {edit_jumps, 27},       {choose_lines_per_screen, 28},       {run_trial_input, 29},
    };
    for (const auto& [screen, page] : screens) {
        SCOPED_TRACE(page);
        // Cleared so that the page compared below can only come from this screen.
        ui().help_page = 0;
        test::push_keys("<ESC>");
        EXPECT_TRUE(test::run_until_keys_run_out(screen));
        EXPECT_EQ(ui().help_page, page);
    }
}

}  // namespace
}  // namespace talyx::testing_design
