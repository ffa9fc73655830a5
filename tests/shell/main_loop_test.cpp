// What the main loop resets between two jobs, and the fatal end of a failed allocation.
#include <new>

#include <gtest/gtest.h>

#include "datastore/item_tables.h"
#include "datastore/store_state.h"
#include "machine/machine.h"
#include "machine/memory_budget.h"
#include "program/program_state.h"
#include "program/site_config.h"
#include "shell/program_main.h"
#include "support/sanitizers.h"
#include "support/session.h"
#include "ui/message_box.h"
#include "ui/screen.h"
#include "ui/ui_state.h"

namespace talyx {
namespace {

// Each test starts with its own text in all 25 rows, so a blank row afterwards must have been
// cleared by the reset and a kept row can be told from a redrawn one.
class MainLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::start_session();
        // The first test sets line[0] to 20 and the second counts on 25, so the configuration is
        // put back before each test.
        reset_site_config();
        for (int r = 1; r <= 25; ++r) put_text(1, r, "job output on row " + std::to_string(r));
    }
};

TEST_F(MainLoopTest, ALineModeChangedByAJobGoesBackToLineZeroWithAPlainBanner) {
    program().site.line[0] = 20;  // the configured mode; the job left the display at 25 lines
    reset_between_jobs();
    EXPECT_EQ(ui().screen_lines, 20);
    // The message row lies two above the last line: 18 for 20 lines, as it is 23 for 25.
    EXPECT_EQ(ui().message_row, 18);
    EXPECT_EQ(pc98().text.display_rows, 20);
    // The banner moves to the last row of the new mode; substr(4) drops its four leading blanks.
    EXPECT_EQ(test::row_text(20).substr(4),
              "----------------- questionaire analyzer ver3.40 1993.04 -----------------");
    for (int r = 2; r <= 19; ++r) EXPECT_EQ(test::row_text(r), "") << r;
}

TEST_F(MainLoopTest, TheBodyIsBlankedButAMessageLeftOpenStaysReadable) {
    reset_between_jobs();  // LINE0 25: no mode change, the banner stays as it was
    EXPECT_EQ(test::row_text(1), "job output on row 1");
    for (int r = 2; r <= 24; ++r) EXPECT_EQ(test::row_text(r), "") << r;
    EXPECT_EQ(test::row_text(25), "job output on row 25");

    for (int r = 1; r <= 25; ++r) put_text(1, r, "job output on row " + std::to_string(r));
    char mode = 'R';
    message_box("still open", mode);
    reset_between_jobs();
    // The check stops at row 20 here, because the rows below belong to the open box, whose text
    // must survive.
    for (int r = 2; r <= 20; ++r) EXPECT_EQ(test::row_text(r), "") << r;
    EXPECT_EQ(test::row_text(23, 10, 10), "still open");
    close_message_box();
}

TEST_F(MainLoopTest, TablesInputModeAndFreeSpaceAreResetBetweenJobs) {
    ASSERT_TRUE(store_text(store().item_names, 1, "Q1"));
    ASSERT_TRUE(store_text(store().attribute_strings, 1, "\x01"));
    ASSERT_TRUE(store_text(store().record_values, 1, "3"));
    // A nonzero value first, so that the 0 checked below can only come from the reset.
    program().data_drive_free = 12345;
    heap_release(0);  // the loop returns the heap to its mark after every job
    reset_between_jobs();
    EXPECT_EQ(fetch_text(store().item_names, 1), "");
    EXPECT_EQ(fetch_text(store().attribute_strings, 1), "");
    EXPECT_EQ(fetch_text(store().record_values, 1), "");
    EXPECT_EQ(program().data_drive_free, 0u);
}

TEST(MainLoopDeathTest, AFailedAllocationEndsTheProgramWithTheHeapOverflowNumber) {
    SKIP_UNDER_SANITIZERS();  // the sanitizer's allocator ends the process itself
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The request is for half the address range, which no allocator can meet, so new fails. The
    // volatile write keeps the compiler from dropping an unused allocation. If new did return, the
    // child would not exit with 203 and the test would fail.
    EXPECT_EXIT(
        {
            test::start_session();
            install_fatal_handlers();
            std::size_t huge = static_cast<std::size_t>(-1) / 2;
            volatile char* p = new char[huge];
            p[0] = 1;
        },
        ::testing::ExitedWithCode(203), "runtime error 203");
}

TEST(MainLoopDeathTest, AnExceptionNoRoutineHandlesEndsTheProgramAsAnError) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // terminate is called directly, with no exception in flight, so this covers the installed
    // handler itself: status 255 and its message on the error stream.
    EXPECT_EXIT(
        {
            test::start_session();
            install_fatal_handlers();
            std::terminate();
        },
        ::testing::ExitedWithCode(255), "runtime error 255");
}

}  // namespace
}  // namespace talyx
