// Where the program finds its files, the console state captured at start, the take-over of the
// console with the site configuration, and the front end check.
#include "program/console_start.h"

#include <stdlib.h>

#include <gtest/gtest.h>

#include "machine/console_driver.h"
#include "machine/graphics_plane.h"
#include "machine/keyboard.h"
#include "machine/machine.h"
#include "program/program_state.h"
#include "program/site_config.h"
#include "support/dos_fixture.h"
#include "support/session.h"
#include "text/sjis.h"
#include "ui/line_editor.h"
#include "ui/screen.h"
#include "ui/ui_state.h"

namespace talyx {
namespace {

// The test program's own name stands for the program name here: test_console gives TEST_CONSOLE.
constexpr const char* own_name = "TEST_PROGRAM";

// Environment variables belong to the whole process, so they are cleared before and after each
// test; a leftover XR, for instance, would change the home directory found by the next one. Only
// C: is mapped, to the fixture's root, and the program directory is given as a host path that must
// come back as C:\PROG\.
struct ConsoleStart : DosDriveTest {
    void SetUp() override {
        DosDriveTest::SetUp();
        test::start_session();
        mkdir("PROG");
        ::setenv("TALYX_PROGRAM_DIR", (root + "/PROG").c_str(), 1);
        ::unsetenv(own_name);
        ::unsetenv("XR");
        ::unsetenv("TALYX_FEP");
        set_drive_map({{'C', root, false}});
        ui().front_end_interrupt = 0;
    }
    void TearDown() override {
        ::unsetenv("TALYX_PROGRAM_DIR");
        ::unsetenv(own_name);
        ::unsetenv("XR");
        ::unsetenv("TALYX_FEP");
        // Some tests leave the screen in 20 lines, so the 25-line mode is set again.
        set_line_mode(25);
        DosDriveTest::TearDown();
    }
};

// The home directory has three sources, tried here from the weakest up: the program's own
// directory, then XR, then the variable named like the program. Each step leaves the earlier
// settings in place, so the new result shows which one wins.
TEST_F(ConsoleStart, LocateProgramFindsNameDirectoryAndHome) {
    // The name goes in as TALYX and comes out as the name of the running executable, so the
    // argument is replaced and not just read.
    std::string home, dir, name = "TALYX", ext;
    locate_program(home, dir, name, ext);
    EXPECT_EQ(name, own_name);
    EXPECT_EQ(dir, "C:\\PROG\\");
    EXPECT_EQ(ext, "");  // the executable has none
    EXPECT_EQ(home, "C:\\PROG\\");

    ::setenv("XR", "c:\\shared", 1);
    locate_program(home, dir, name, ext);
    EXPECT_EQ(home, "C:\\SHARED\\");

    ::setenv(own_name, "C:\\TOOLS\\", 1);  // the variable named like the program comes first
    locate_program(home, dir, name, ext);
    EXPECT_EQ(home, "C:\\TOOLS\\");
}

TEST_F(ConsoleStart, CaptureRemembersTheConsoleAndResetsSharedState) {
    // Each value set here differs from the one expected after the capture, so a reset that was
    // left out cannot go unnoticed.
    ui().insert_mode = false;
    ui().help_page = 5;
    ui().clock_on = true;
    program().exit_mode = 3;
    ui().box_closed = false;
    // The cell and cursor position are marked so that any use the capture makes of the screen has
    // to be undone.
    pc98().text.page[0].code[0] = 'Q';
    pc98().text.page[0].attr[0] = 0x41;
    locate_cursor(5, 7);

    capture_console_state("TALYX");
    EXPECT_TRUE(ui().insert_mode);
    EXPECT_EQ(ui().help_page, 0);
    EXPECT_FALSE(ui().clock_on);
    EXPECT_EQ(program().exit_mode, 0);
    EXPECT_TRUE(ui().box_closed);
    // The start attribute is E1h although the marked cell holds 41h, so it is not simply that
    // cell's old attribute. The two colours below share its E0h bits.
    EXPECT_EQ(program().startup_attr, 0xE1);
    EXPECT_EQ(COLOR(colour_cursor_bar), 0xE5);
    EXPECT_EQ(COLOR(colour_title), 0xED);
    EXPECT_EQ(program().startup_line_mode, 25);
    EXPECT_EQ(ui().screen_lines, 25);
    EXPECT_EQ(ui().message_row, 23);
    EXPECT_EQ(program().program_name, own_name);
    EXPECT_EQ(program().program_dir, "C:\\PROG\\");
    // The top-left cell and the cursor are as they were.
    EXPECT_EQ(pc98().text.page[0].code[0], 'Q');
    EXPECT_EQ(pc98().text.page[0].attr[0], 0x41);
    EXPECT_EQ(cursor_col(), 5);
    EXPECT_EQ(cursor_row(), 7);
}

// The capture has to come before start_console, as in the other tests here. COLOR0, FEPINT and the
// FEPMODE values are read as hexadecimal, LINE0 as decimal, and 50/51 stands for two values sent
// one after the other.
TEST_F(ConsoleStart, StartTakesTheSiteConfigurationIntoUse) {
    put("PROG/DEVEVA.INI", "LINE0=20\r\nCOLOR0=C1\r\nFEPINT=DC\r\nFEPMODE0=10\r\nFEPMODE5=50/51\r\n");
    capture_console_state("TALYX");
    start_console();
    EXPECT_EQ(ui().screen_lines, 20);
    EXPECT_EQ(pc98().text.display_rows, 20);
    EXPECT_EQ(COLOR(colour_text), 0xC1);
    // C1h without its low five bits is C0h, so the configured text colour has reached the text
    // driver too.
    EXPECT_EQ(pc98().text.text_attr & 0xE0, 0xC0);
    EXPECT_TRUE(pc98().gfx.started);
    EXPECT_TRUE(ui().clock_on);
    EXPECT_EQ(pc98().kb.system_key_mode, 0);
    EXPECT_EQ(pc98().kb.fkey[1][0], 0x01);
    EXPECT_EQ(pc98().kb.fkey[1][1], 'A');
    // The front end is present: no question, the reset and standing modes are sent.
    EXPECT_EQ(pc98().front_end_calls,
              (std::vector<std::pair<int, std::uint16_t>>{{0xDC, 0x10}, {0xDC, 0x50}, {0xDC, 0x51}}));
}

// With no file the colours and line count found by the capture stay, and the front end gets no
// call because SetUp left its interrupt at 0.
TEST_F(ConsoleStart, StartWithoutAnySiteConfiguration) {
    capture_console_state("TALYX");
    start_console();
    EXPECT_EQ(ui().screen_lines, 25);
    EXPECT_EQ(COLOR(colour_text), 0xE1);
    EXPECT_EQ(program().site.printer_width, 96);
    EXPECT_TRUE(pc98().front_end_calls.empty());
}

TEST_F(ConsoleStart, FrontEndCheckAsksWhenTheVectorIsFree) {
    ::setenv("TALYX_FEP", "absent", 1);
    // The site values are set by hand here, since this test calls the check directly and reads no
    // configuration file.
    program().site.fep_name = "ATOK";
    ui().input_mode_values[0] = {0x10};
    ui().input_mode_values[5] = {0x50};

    ui().front_end_interrupt = 0xDC;
    test::push_keys("<SNAP>n");
    check_input_front_end();
    ASSERT_EQ(test::snapshot_count(), 1);
    EXPECT_NE(test::snapshot(1).find("\n日本語入力は ATOK ですか ? (y/n)\n"), std::string::npos) << test::snapshot(1);
    EXPECT_EQ(ui().front_end_interrupt, 0);  // every later switch is off for the run
    EXPECT_TRUE(pc98().front_end_calls.empty());
    // Mode 5 has a value in the table, so it is the zeroed interrupt alone that keeps this call
    // from being sent.
    set_input_mode(5);
    EXPECT_TRUE(pc98().front_end_calls.empty());

    // The refusal has cleared the interrupt, so it must be set again before the second question.
    // This time the answer is a capital Y, and modes 0 and 5 are sent in that order.
    ui().front_end_interrupt = 0xDC;
    test::push_keys("Y");
    check_input_front_end();
    EXPECT_EQ(ui().front_end_interrupt, 0xDC);
    EXPECT_EQ(pc98().front_end_calls, (std::vector<std::pair<int, std::uint16_t>>{{0xDC, 0x10}, {0xDC, 0x50}}));
    // The notice is blanked again once the front end has answered.
    EXPECT_EQ(test::row_text(cursor_row(), 1, 14), std::string(14, ' '));
}

// Takes the console over and hands it back once for each exit mode, checking text, graphics and
// line count against the table and the remaining console state against fixed values.
TEST_F(ConsoleStart, ExitModesHandTheConsoleBack) {
    put("PROG/DEVEVA.INI", "LINE0=20\r\nCOLOR0=C1\r\nCOLOR8=2\r\nCOLOR9=3\r\nFEPINT=DC\r\nFEPMODE5=55\r\n");
    enum Plane { cleared, kept, backdrop };
    struct Case {
        int how;
        bool body_blank;
        Plane plane;
        int rows;
    } cases[] = {
        {0, false, cleared, 25},  // the line mode found at start comes back
        {1, true, kept, 20},
        {2, true, backdrop, 20},
        {7, false, kept, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        test::start_session();
        // Copied before the start, which loads the program's own key table.
        const auto system_keys = pc98().kb.fkey;
        capture_console_state("TALYX");
        start_console();
        put_text(1, 5, "body");
        // A reference into the live plane, so the checks below see what the hand-back did to it.
        // The value 9 differs from 0 for a cleared plane and from 2 and 3, the COLOR8 and COLOR9
        // values expected in the backdrop.
        std::uint8_t& probe = pc98().gfx.pixel[static_cast<std::size_t>(100 * gfx_width + 100)];
        probe = 9;
        // Drops the calls made by the start, so that only the switch to 55h on the way out is
        // counted.
        pc98().front_end_calls.clear();
        hand_back_console(c.how);
        EXPECT_EQ(test::row_text(5).empty(), c.body_blank);
        const bool plane_ok = c.plane == cleared ? probe == 0 : c.plane == kept ? probe == 9 : probe == 2 || probe == 3;
        EXPECT_TRUE(plane_ok) << int(probe);
        EXPECT_EQ(pc98().text.display_rows, c.rows);
        EXPECT_EQ(pc98().text.text_attr, 0xE1);
        EXPECT_EQ(cursor_type(), 1);
        EXPECT_EQ(pc98().kb.system_key_mode, 1);
        EXPECT_TRUE(pc98().kb.fkey == system_keys);
        EXPECT_EQ(pc98().front_end_calls, (std::vector<std::pair<int, std::uint16_t>>{{0xDC, 0x55}}));
    }
}

TEST_F(ConsoleStart, GraphicsFailureEndsWithStatusZero) {
    capture_console_state("TALYX");
    ::setenv("TALYX_GFX_FAIL", "1", 1);
    // The exit takes place in a child process, which sees the failure switch because it was set
    // beforehand. The test program itself goes on and can remove it again.
    EXPECT_EXIT(start_console(), ::testing::ExitedWithCode(0), "");
    ::unsetenv("TALYX_GFX_FAIL");
}

}  // namespace
}  // namespace talyx
