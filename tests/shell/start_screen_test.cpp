/*
 * Runs the whole program on short key scripts and checks what it leaves behind: screen snapshots,
 * exit status and error text. Each test fills a RunOptions, hands it to run_talyx and reads the
 * RunResult.
 */
#include <gtest/gtest.h>

#include "support/run_talyx.h"

namespace talyx {
namespace {

TEST(StartScreen, ShowsTheTitleBarAndTheClockAndEndsOnAKey) {
    test::RunOptions o;
    o.keys = "<SNAP><ESC>y";
    test::RunResult r = test::run_talyx(o);
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.snaps.size(), 1u) << r.snap_file;
    std::vector<std::string> rows = test::snap_rows(r.snaps[0]);
    ASSERT_EQ(rows.size(), 25u);
    // The clock of a scripted run starts at noon, so the exact time can be compared.
    EXPECT_EQ(rows[0].substr(71), "12:00:00");
    EXPECT_EQ(rows[24], "    ----------------- questionaire analyzer ver3.40 1993.04 -----------------");
}

// Status 124 means a valid script ran out of keys; 125 means the script could not be used at all.
TEST(StartScreen, AnEndedKeyScriptEndsTheProgramWithItsOwnStatus) {
    test::RunOptions o;
    o.keys = "<SNAP>";
    test::RunResult r = test::run_talyx(o);
    EXPECT_EQ(r.status, 124);
    EXPECT_EQ(r.err, "TALYX: the key script has ended while the program waits for a key\n");
    EXPECT_EQ(r.snaps.size(), 1u);

    o.keys = "<NOSUCHKEY>";
    r = test::run_talyx(o);
    EXPECT_EQ(r.status, 125);
    EXPECT_NE(r.err.find("unknown key <NOSUCHKEY>"), std::string::npos) << r.err;

    test::TempDir dir;  // a directory opens but cannot be read: no empty script
    o.env = {{"TALYX_KEYS", dir.path.string()}};
    r = test::run_talyx(o);
    EXPECT_EQ(r.status, 125);
    EXPECT_NE(r.err.find("cannot be read"), std::string::npos) << r.err;
}

TEST(StartScreen, SnapshotAttributesOnRequest) {
    test::RunOptions o;
    o.keys = "<SNAP><ESC>y";
    o.snap_attrs = true;
    test::RunResult r = test::run_talyx(o);
    ASSERT_EQ(r.snaps.size(), 1u);
    std::vector<std::string> rows = test::snap_rows(r.snaps[0]);
    // Every screen row is followed by its attribute row: 25 * 2 = 50.
    ASSERT_EQ(rows.size(), 50u);
    // One "@" and two hex digits for each of 80 columns: 1 + 160 = 161.
    EXPECT_EQ(rows[1].size(), 161u);
    EXPECT_EQ(rows[1].substr(0, 3), "@21");  // the title row has attribute 21h
}

}  // namespace
}  // namespace talyx
