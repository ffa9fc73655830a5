// The help viewer on help files made for each case: what a page shows, how its keys move, the damaged
// files it refuses with a notice, the memory it takes and gives back, and where the file is found.
#include "program/help_viewer.h"

#include <optional>

#include <gtest/gtest.h>

#include "machine/memory_budget.h"
#include "program/program_state.h"
#include "support/drive_fixture.h"
#include "support/shell_session.h"
#include "support/snapshots.h"
#include "text/sjis.h"
#include "ui/keys.h"
#include "ui/message_box.h"
#include "ui/screen.h"

namespace talyx {
namespace {

using Pages = std::vector<std::vector<std::string>>;

void pad(std::string& bytes) { bytes.append((80 - bytes.size() % 80) % 80, ' '); }

// A help file of the pages (Shift-JIS lines, without their "/P" line), laid out as tools/make_help lays
// it: a one-record header, then every page from a record boundary.
std::string help_file(const Pages& pages) {
    std::vector<std::string> bodies;
    std::string numbers = "1";
    int at = 1;
    for (const auto& lines : pages) {
        std::string body;
        for (const std::string& l : lines) body += l + "\r\n";
        body += "/P\r\n";
        pad(body);
        at += static_cast<int>(body.size() / 80);
        numbers += " " + std::to_string(at);
        bodies.push_back(body);
    }
    std::string file = std::to_string(pages.size()) + "\r\n" + numbers + "\r\n";
    pad(file);
    for (const std::string& b : bodies) file += b;
    return file;
}

std::vector<std::string> numbered_lines(int n) {
    std::vector<std::string> lines;
    for (int i = 1; i <= n; ++i) lines.push_back("L" + std::to_string(i));
    return lines;
}

// Text rows of the help window on 25 lines: 5-21; its title row 4, its footer row 22.
constexpr int first_text_row = 5, last_text_row = 21, title_row = 4;

// The next one-second notice is taken as a snapshot.
void arm_snapshot_at_notice() {
    test::push_keys("<SNAPWAIT>x");
    ASSERT_EQ(wait_key(), 'x');
}

class HelpViewer : public ::testing::Test {
protected:
    test::DriveFixture drives;
    void SetUp() override {
        test::start_shell_session();
        program().home_dir = "A:\\PROG\\";
        ui().show_help_hook = show_help;
    }
    void install(const std::string& bytes, const std::string& dir = "PROG") {
        test::write_host_file(drives.a / dir / "TALYX.HLP", bytes);
    }
    // Runs show_help (page) on the keys; the snapshots the keys took.
    std::vector<std::string> help_on(int page, const std::string& keys) {
        return test::snapshots_of_run(
            keys, [page] { show_help(page); }, "show_help");
    }
};

// The window's title row with the page shown.
std::string title(int page, int count) {
    return "     ＨＥＬＰ : 使用説明         Page   " + std::to_string(page) + " / " + std::to_string(count);
}

std::string text_row(const std::string& snap, int row) {
    return test::snap_rows(snap)[static_cast<std::size_t>(row - 1)];
}

TEST_F(HelpViewer, ATextPageScrollsAndTheRollKeysTurnPages) {
    install(help_file({numbered_lines(30), {"second"}, numbered_lines(3)}));
    const auto s = help_on(1,
                           "<SNAP><DOWN><DOWN><SNAP><UP><C-E><C-E><SNAP><C-X><RUP><SNAP><RUP><RUP><SNAP>"
                           "<RDN><SNAP><BS><SNAP><ESC>");
    ASSERT_EQ(s.size(), 7u);
    EXPECT_EQ(text_row(s[0], title_row), title(1, 3));
    EXPECT_EQ(text_row(s[0], first_text_row), "     L1");
    EXPECT_EQ(text_row(s[0], last_text_row), "     L17");
    EXPECT_EQ(text_row(s[0], 22), "                   ↑↓:スクロ－ル R.UP:次頁 R.DOWN:前頁 BS:第１頁 ESC:終了");
    EXPECT_EQ(text_row(s[1], first_text_row), "     L3");
    EXPECT_EQ(text_row(s[2], first_text_row), "     L1");  // not above the first line
    EXPECT_EQ(text_row(s[3], first_text_row), "     second");
    EXPECT_EQ(text_row(s[3], first_text_row + 1), "");
    EXPECT_EQ(text_row(s[4], title_row), title(3, 3));  // not beyond N
    EXPECT_EQ(text_row(s[5], title_row), title(2, 3));
    EXPECT_EQ(text_row(s[6], title_row), title(1, 3));
    EXPECT_EQ(saved_area_depth(), 1);
    EXPECT_EQ(shade_count(), 0);
}

TEST_F(HelpViewer, LinesAndPagesKeepWhatTheWindowCanShow) {
    std::vector<std::string> long_lines{std::string(75, 'x'), std::string(69, 'y') + sj("あ"), "/Pnot shown"};
    install(help_file({numbered_lines(120), long_lines}));
    std::string downs;
    for (int i = 0; i < 110; ++i) downs += "<DOWN>";
    const auto s = help_on(1, downs + "<SNAP><RUP><SNAP><ESC>");
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(text_row(s[0], first_text_row), "     L84");  // the 100th line is the last
    EXPECT_EQ(text_row(s[0], last_text_row), "     L100");
    EXPECT_EQ(text_row(s[1], first_text_row), "     " + std::string(70, 'x'));
    EXPECT_EQ(text_row(s[1], first_text_row + 1), "     " + std::string(69, 'y'));  // the character across byte 70 goes
    EXPECT_EQ(text_row(s[1], first_text_row + 2), "");                              // "/P" ends the text
}

TEST_F(HelpViewer, RollUpOnTheLastPageReadsItAgain) {
    install(help_file({{"one"}, numbered_lines(30)}));
    const auto s = help_on(2, "<DOWN><DOWN><SNAP><RUP><SNAP><ESC>");
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(text_row(s[0], first_text_row), "     L3");
    EXPECT_EQ(text_row(s[1], first_text_row), "     L1");
    EXPECT_EQ(text_row(s[1], title_row), title(2, 2));
}

TEST_F(HelpViewer, AMenuPageLeadsToTheTopicsPage) {
    const std::vector<std::string> menu{"/MENU", " Topics ", " no page here", " second /2", " far /9", "* a note"};
    install(help_file({menu, {"page two"}}));
    // RETURN on the second topic opens page 2; on the first (no "/") and third (no such page) help ends.
    const auto s = help_on(1, "<SNAP><DOWN><RET><SNAP><ESC>");
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(text_row(s[0], first_text_row + 1), std::string(33, ' ') + "Topics");
    EXPECT_EQ(text_row(s[0], first_text_row + 2), std::string(33, ' ') + "no page here");
    EXPECT_EQ(text_row(s[0], first_text_row + 5), std::string(32, ' ') + "* a note");
    EXPECT_EQ(text_row(s[1], first_text_row), "     page two");
    for (const char* keys : {"<RET>", "<DOWN><DOWN><RET>"}) {
        SCOPED_TRACE(keys);
        test::push_keys(keys);
        show_help(1);
        EXPECT_EQ(saved_area_depth(), 1);
    }
    // The roll keys and BS leave a menu page as they leave a text page.
    const auto t = help_on(1, "<RUP><SNAP><BS><RDN><SNAP><ESC>");
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(text_row(t[0], title_row), title(2, 2));
    EXPECT_EQ(text_row(t[1], title_row), title(1, 2));
}

// A damaged or missing file: the notice for a second, no window, the screen as it was.
TEST_F(HelpViewer, AFileThatCannotBeUsedIsToldAndOpensNothing) {
    const std::string records = std::string(160, ' ');
    struct Case {
        const char* name;
        std::optional<std::string> bytes;  // none: no file at all
        const char* notice;
    };
    const std::string missing = "ヘルプファイルがみつかりません。", damaged = "ヘルプファイルが変です。";
    const std::vector<Case> cases = {
        {"no file", std::nullopt, missing.c_str()},
        {"empty", "", damaged.c_str()},
        {"no numbers", "abc\r\n" + records, damaged.c_str()},
        {"no pages", "0\r\n1\r\n" + records, damaged.c_str()},
        {"more than 100 pages", "101\r\n1 2\r\n" + records, damaged.c_str()},
        {"a record beyond the end", "1\r\n1 5\r\n" + records, damaged.c_str()},
        {"decreasing records", "2\r\n2 1 2\r\n" + records, damaged.c_str()},
        {"numbers cut short", "3\r\n1 2", damaged.c_str()},
    };
    put_text(1, 10, "underneath");
    const std::string before = test::screen_text();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ignored;
        std::filesystem::remove(drives.a / "PROG" / "TALYX.HLP", ignored);
        if (c.bytes) install(*c.bytes);
        const int snaps = test::snapshot_count();
        arm_snapshot_at_notice();
        show_help(1);
        const auto s = test::snapshots_since(snaps);
        ASSERT_EQ(s.size(), 1u);
        EXPECT_TRUE(test::shows(s[0], c.notice)) << s[0];
        EXPECT_EQ(test::screen_text(), before);
        EXPECT_EQ(saved_area_depth(), 1);
    }
}

TEST_F(HelpViewer, APageBeyondTheFileOpensNothingAndTellsNothing) {
    install(help_file({{"one"}, {"two"}}));
    const std::string before = test::screen_text();
    const int beeps = test::beeps();
    show_help(3);
    show_help(0);
    EXPECT_EQ(test::beeps(), beeps);
    EXPECT_EQ(test::screen_text(), before);
}

TEST_F(HelpViewer, ThePageBufferComesFromFreeMemoryAndGoesBack) {
    install(help_file({{"one"}}));
    const std::int64_t used = pc98().mem_used;
    set_memory_budget(used + help_buffer_bytes - 1);
    arm_snapshot_at_notice();
    show_help(1);
    ASSERT_EQ(test::snapshot_count(), 1);
    EXPECT_TRUE(test::shows(test::snapshot(1), "メモリーが足りないのでヘルプ機能は使えません"));
    EXPECT_EQ(saved_area_depth(), 1);

    set_memory_budget(used + help_buffer_bytes);
    const auto s = help_on(1, "<SNAP><ESC>");
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(text_row(s[0], first_text_row), "     one");
    EXPECT_EQ(mem_free(), help_buffer_bytes);
}

int help_calls = 0;
void counted_help(int page) {
    ++help_calls;
    show_help(page);
}

TEST_F(HelpViewer, HelpIsNotOpenedAgainInsideHelpOrAQuestion) {
    install(help_file({{"one"}}));
    ui().show_help_hook = counted_help;
    ui().help_page = 1;
    help_calls = 0;
    // HELP inside help is a key the window ignores.
    const auto s = help_on(1, "<HELP><SNAP><ESC>");
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(text_row(s[0], first_text_row), "     one");
    // HELP at a y/n question answers it.
    test::push_keys("<HELP>");
    char key = box_wait_key;
    message_box(sj("質問 ? (y/n) "), key);
    EXPECT_EQ(help_calls, 0);
    EXPECT_NE(key, 'y');
    // Anywhere else it opens the help window.
    test::push_keys("<HELP><ESC>x");
    EXPECT_EQ(wait_key(), 'x');
    EXPECT_EQ(help_calls, 1);
    EXPECT_FALSE(ui().help_busy);
}

TEST_F(HelpViewer, TheHomeDirectorysFileComesFirst) {
    install(help_file({{"from PROG"}}));
    install(help_file({{"from HOME"}}), "HOME");
    program().home_dir = "A:\\HOME\\";
    const auto s = help_on(1, "<SNAP><ESC>");
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(text_row(s[0], first_text_row), "     from HOME");
    std::filesystem::remove(drives.a / "HOME" / "TALYX.HLP");
    const auto t = help_on(1, "<SNAP><ESC>");
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(text_row(t[0], first_text_row), "     from PROG");
}

TEST_F(HelpViewer, TheWindowOfATwentyLineScreen) {
    install(help_file({numbered_lines(20)}));
    set_line_mode(20);
    const auto s = help_on(1, "<SNAP><ESC>");
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(text_row(s[0], 2), "     ＨＥＬＰ : 使用説明         Page   1 / 1");
    EXPECT_EQ(text_row(s[0], 3), "     L1");
    EXPECT_EQ(text_row(s[0], 16), "     L14");
    EXPECT_EQ(text_row(s[0], 17), "                   ↑↓:スクロ－ル R.UP:次頁 R.DOWN:前頁 BS:第１頁 ESC:終了");
}

}  // namespace
}  // namespace talyx
