// The command line: "/?", "/Bn" and everything else.
#include "shell/command_line.h"

#include <gtest/gtest.h>

#include "program/program_state.h"
#include "text/sjis.h"

namespace talyx {
namespace {

// Puts a table of argument counts and items through the command-line interpreter and checks
// whether the program may run and which exit mode was set. The count is passed apart from the
// item, so two arguments are refused even though the item alone would be valid. Each refusal must
// also bring some output.
struct Case {
    int count;
    const char* item;
    bool run;
    bool sets_exit_mode;
    int exit_mode;
};

TEST(ProgramCommandLine, OptionsAreUpperCasedAndOnlyOneItemIsTaken) {
    // A missing or unreadable number gives mode 0, a blank before the number is skipped, and 258
    // comes out as 2, which is 258 - 256.
    const Case cases[] = {
        {0, "", true, false, 0},     {1, "/b2", true, true, 2},  {1, "-B2", true, true, 2},
        {1, "/B", true, true, 0},    {1, "/Bx", true, true, 0},  {1, "/B 7", true, true, 7},
        {1, "/B258", true, true, 2}, {1, "/?", false, false, 0}, {2, "/B2", false, false, 0},
        {1, "?", false, false, 0},   {1, "B2", false, false, 0}, {1, "/", false, false, 0},
        {1, "/C", false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " " + c.item);
        CommandLineVerdict v = interpret_command_line(c.count, c.item);
        EXPECT_EQ(v.run, c.run);
        EXPECT_EQ(v.sets_exit_mode, c.sets_exit_mode);
        EXPECT_EQ(v.exit_mode, c.exit_mode);
        if (!c.run) {
            EXPECT_FALSE(v.output.empty());
        }
    }
    EXPECT_EQ(interpret_command_line(1, "/?").output.size(), 2u);
    EXPECT_EQ(interpret_command_line(1, "?").output, std::vector<std::string>{sj("パラメータ指定誤り   Use /?")});
}

}  // namespace
}  // namespace talyx
