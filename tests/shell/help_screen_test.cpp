// HELP in the running program with the help file of the build beside it: the page of each screen, the
// pages turned, the screen underneath given back as it was, and the window of a 20-line screen.
#include <gtest/gtest.h>

#include "support/host_files.h"
#include "support/run_talyx.h"
#include "support/snapshots.h"

namespace talyx {
namespace {

struct HelpRun {
    test::TempDir c;
    test::RunResult r;
    // A run on drive C: with the built help file (and the site configuration given) in PROG.
    explicit HelpRun(const std::string& keys, const std::string& config = "") {
        c.write("PROG/TALYX.HLP", test::read_host_file(TALYX_HELP_FILE));
        if (!config.empty()) c.write("PROG/TALYX.INI", config);
        test::RunOptions o = test::on_drive_c(c.path);
        o.keys = keys;
        o.snap_attrs = true;
        r = test::run_talyx(o);
    }
    std::vector<test::AttrSnap> snaps() const { return test::attr_snaps(r.snaps); }
};

std::string title_row(int page) {
    return "     ＨＥＬＰ : 使用説明         Page " + std::string(page < 10 ? "  " : " ") + std::to_string(page) +
           " / 57";
}

// Every row and attribute of two snapshots, the clock's cells left out.
void expect_same_screen(const test::AttrSnap& a, const test::AttrSnap& b) {
    ASSERT_EQ(a.rows(), b.rows());
    for (int row = 1; row <= a.rows(); ++row) {
        SCOPED_TRACE(row);
        if (row == 1) continue;
        EXPECT_EQ(a.text(row), b.text(row));
        for (int col = 1; col <= 80; ++col) EXPECT_EQ(a.attr(col, row), b.attr(col, row)) << col;
    }
}

TEST(HelpScreen, TheMainMenusPageAndThePagesAfterIt) {
    // The first key closes the start-up notice that no target is set.
    HelpRun run("<UP><SNAP><HELP><SNAP><RUP><SNAP><RDN><RDN><SNAP><ESC><SNAP>Qy");
    EXPECT_EQ(run.r.status, 0) << run.r.err;
    const auto s = run.snaps();
    ASSERT_EQ(s.size(), 5u);
    EXPECT_EQ(s[1].text(4), title_row(1));
    EXPECT_EQ(s[1].text(5), "     【メインメニュー】");
    EXPECT_EQ(s[1].attr(6, 5), s[0].attr(12, 7));  // the window's interior in COLOR2
    EXPECT_EQ(s[2].text(4), title_row(2));
    EXPECT_EQ(s[3].text(4), title_row(1));  // ROLL DOWN stops at page 1
    expect_same_screen(s[4], s[0]);
}

TEST(HelpScreen, EachScreenOpensItsOwnPage) {
    // The settings menu (33) and its data directory field (34), whose text stays as it was.
    HelpRun run("8<HELP><SNAP><ESC>1<SNAP><HELP><SNAP><ESC><SNAP><ESC><ESC>Qy");
    EXPECT_EQ(run.r.status, 0) << run.r.err;
    const auto s = run.snaps();
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s[0].text(4), title_row(33));
    EXPECT_EQ(s[0].text(5), "     【環境設定】");
    EXPECT_EQ(s[2].text(4), title_row(34));
    EXPECT_EQ(s[2].text(5), "     【データディレクトリ】");
    expect_same_screen(s[3], s[1]);
}

TEST(HelpScreen, TheWindowOfATwentyLineScreen) {
    HelpRun run("<HELP><SNAP><ESC>Qy", "LINE0=20\r\n");
    EXPECT_EQ(run.r.status, 0) << run.r.err;
    const auto s = run.snaps();
    ASSERT_EQ(s.size(), 1u);
    ASSERT_EQ(s[0].rows(), 20);
    EXPECT_EQ(s[0].text(2), title_row(1));
    EXPECT_EQ(s[0].text(3), "     【メインメニュー】");
    EXPECT_EQ(s[0].text(17), "                   ↑↓:スクロ－ル R.UP:次頁 R.DOWN:前頁 BS:第１頁 ESC:終了");
}

}  // namespace
}  // namespace talyx
