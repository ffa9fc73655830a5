/*
 * Plays key scripts against the emulated machine without a screen and checks when each directive
 * takes effect. A test starts a session, pushes a script, then acts as the program, and its own
 * calls move the script on: a key read, a poll or a delay. Screen output written between those
 * calls shows, through the numbered snapshots, at which moment each one was taken.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include "host/host_headless.h"
#include "machine/console_driver.h"
#include "machine/keyboard.h"
#include "machine/machine.h"
#include "machine/machine_services.h"
#include "machine/text_display.h"
#include "support/session.h"

namespace talyx {
namespace {

TEST(Headless, DirectivesRunInScriptOrderWhenTheProgramWaits) {
    test::start_session();
    test::push_keys("<SNAP>a<WAIT 5><SNAPWAIT>b");
    console_write("first");
    EXPECT_EQ(dos_read_char(), 'a');
    ASSERT_EQ(test::snapshot_count(), 1);
    // The heading with its line end is 24 characters, "first" with its line end 6, and the five
    // empty rows after it 5, which makes 35.
    EXPECT_EQ(test::snapshot(1).substr(0, 35), "=== snap 1 lines=25 ===\nfirst\n\n\n\n\n\n");

    // The carriage return puts the cursor back at the start of the row, so the six letters cover
    // all of "first".
    console_write("\rsecond");
    EXPECT_EQ(dos_read_char(), 'b');  // the wait passed 5 seconds first, then SNAPWAIT was noted
    EXPECT_EQ(time_of_day().second, 5);
    EXPECT_EQ(test::snapshot_count(), 1);
    delay_ms(1000);  // the program's next wait for time takes the snapshot
    ASSERT_EQ(test::snapshot_count(), 2);
    EXPECT_NE(test::snapshot(2).find("\nsecond\n"), std::string::npos);
    EXPECT_THROW(dos_read_char(), test::NoMoreKeys);
}

// No delay comes between the two reads here, so the pending snapshot is taken by the read that
// returns b, before the test goes on.
TEST(Headless, SnapWaitFallsBackToTheNextKeyWait) {
    test::start_session();
    test::push_keys("<SNAPWAIT>ab");
    EXPECT_EQ(dos_read_char(), 'a');
    console_write("no wait for time");
    EXPECT_EQ(dos_read_char(), 'b');
    ASSERT_EQ(test::snapshot_count(), 1);
    EXPECT_NE(test::snapshot(1).find("\nno wait for time\n"), std::string::npos);
}

TEST(Headless, SnapWaitsTakesEachChangedPageUntilTheNextKeyWait) {
    test::start_session();
    test::push_keys("<SNAPWAITS>ab");
    EXPECT_EQ(dos_read_char(), 'a');
    console_write("one");
    delay_ms(100);
    delay_ms(100);  // the same page: no second snapshot
    console_write(" two");
    delay_ms(100);
    EXPECT_EQ(dos_read_char(), 'b');  // the key wait ends them
    console_write(" three");
    delay_ms(100);
    // Of the four delays, the first and third find a changed page; the second finds the same page,
    // and the fourth comes after the key wait.
    ASSERT_EQ(test::snapshot_count(), 2);
    EXPECT_NE(test::snapshot(1).find("\none\n"), std::string::npos);
    EXPECT_NE(test::snapshot(2).find("\none two\n"), std::string::npos);
}

TEST(Headless, AheadKeysAreSeenByAPollThatDoesNotWait) {
    test::start_session();
    test::push_keys("x<AHEAD><ESC>y");
    EXPECT_EQ(dos_direct_input(), 0);
    EXPECT_EQ(dos_read_char(), 'x');
    EXPECT_EQ(dos_direct_input(), 0x1B);  // typed while the program was busy
    EXPECT_EQ(dos_direct_input(), 0);     // y is pressed only when the program waits again
    EXPECT_EQ(dos_read_char(), 'y');
    EXPECT_EQ(headless_items_left(), 0u);
}

TEST(Headless, RunUntilKeysRunOut) {
    test::start_session();
    test::push_keys("abc");
    std::string typed;
    // The loop has no exit of its own: the fourth read finds no key and ends it, giving false. A
    // function that returns by itself gives true.
    EXPECT_FALSE(test::run_until_keys_run_out([&] {
        for (;;) typed += static_cast<char>(dos_read_char());
    }));
    EXPECT_EQ(typed, "abc");
    EXPECT_TRUE(test::run_until_keys_run_out([] {}));
}

TEST(Headless, SnapshotsShowDoubleWidthOnceAndSecretCellsBlank) {
    test::start_session();
    console_write(
        "\x8A\xBF"
        "A\xB1"
        "B");
    // The double-width character fills columns 1 and 2, so A is in column 3 and the half-width
    // kana in column 4.
    pc98().text.page[0].attr[static_cast<std::size_t>(cell_index(4, 1))] = 0xE0;     // the "ｱ" is secret
    pc98().text.page[0].code[static_cast<std::size_t>(cell_index(10, 1))] = 0xC114;  // a lone right half
    pc98().text.page[0].code[static_cast<std::size_t>(cell_index(11, 1))] = 'Z';
    EXPECT_EQ(test::row_text(1), "漢A B     Z");
    console_write("\x1b[>3h");
    headless_snap();
    std::string snap = test::snapshot(1);
    EXPECT_EQ(snap.substr(0, 24), "=== snap 1 lines=20 ===\n");
    // One line end for the heading and one for each of the 20 rows.
    EXPECT_EQ(std::count(snap.begin(), snap.end(), '\n'), 21);
}

}  // namespace
}  // namespace talyx
