// tools/make_help: the bytes it writes for a small source, the sources it refuses (naming the line and
// writing nothing), and the help file the build makes from help/talyx_help.txt.
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "program/help_viewer.h"
#include "support/host_files.h"
#include "support/run_talyx.h"
#include "text/number_text.h"
#include "text/text_utils.h"

namespace talyx {
namespace {

// Runs the help file tool as a separate process on sources written to a temporary directory, and
// brings its exit status, error text and output bytes back in a ToolRun. Accepted output is
// compared with blank-padded records or read back through the viewer's own parsing functions. The
// last test puts the help file of the build through those same functions.
struct ToolRun {
    int status = -1;
    std::string err;
    std::string written;
    bool wrote = false;
};

ToolRun make_help(const std::string& source) {
    test::TempDir dir;
    dir.write("help.txt", source);
    const std::string out = (dir.path / "TALYX.HLP").string();
    const std::string command = std::string(TALYX_MAKE_HELP) + " " + (dir.path / "help.txt").string() + " " + out +
                                " 2>" + (dir.path / "err.txt").string();
    ToolRun r;
    const int raw = std::system(command.c_str());
    // A tool ended by a signal has no exit code; it is given as -1, which is neither the 0 nor the
    // 1 the tests expect.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.err = dir.read("err.txt");
    r.wrote = dir.exists("TALYX.HLP");
    r.written = dir.read("TALYX.HLP");
    return r;
}

// Fills text with blanks to the next multiple of 80 bytes: the 10 bytes of the small header get
// 70. A text of exactly 80 bytes would get 80 more, so the text must end inside a record.
std::string record(const std::string& text) { return text + std::string(80 - text.size() % 80, ' '); }

TEST(MakeHelp, WritesTheHeaderAndEachPageInWholeRecords) {
    const ToolRun r = make_help("a comment\n@page 1 the first\nA\n\n@page 2\n/MENU\n T\n 1) X /1\n");
    EXPECT_EQ(r.status, 0) << r.err;
    // The header gives the page count, then the record where each page starts and the one after
    // the last page: 1, 2 and 3, the header itself being record 0. The blank line before the
    // second @page is not written.
    EXPECT_EQ(r.written,
              record("2\r\n1 2 3\r\n") + record("A\r\n/P\r\n") + record("/MENU\r\n T\r\n 1) X /1\r\n/P\r\n"));
}

// The page starts in the header depend on the header's own length. 101 numbers with a separator
// after each take over 200 bytes, so page 1 cannot start in record 1 here.
TEST(MakeHelp, WritesShiftJisAndMovesThePagesPastALongHeader) {
    std::string source;
    for (int p = 1; p <= 100; ++p) source += "@page " + std::to_string(p) + "\nページ" + std::to_string(p) + "\n";
    const ToolRun r = make_help(source);
    ASSERT_EQ(r.status, 0) << r.err;
    HelpIndex index;
    ASSERT_TRUE(parse_help_index(r.written, static_cast<std::int64_t>(r.written.size()), index));
    EXPECT_EQ(index.count, 100);
    EXPECT_GT(index.record[1], 1);  // the header takes more than one record
    HelpPage page;
    split_help_page(std::string_view(r.written).substr(static_cast<std::size_t>(index.record[100]) * 80, 80), page);
    // The literal is in two parts because a hex escape takes in every hex digit that follows, and
    // the digits of 100 would join the 57.
    EXPECT_EQ(page.lines[1],
              "\x83\x79\x81\x5B\x83\x57"
              "100");
}

// The length limit counts Shift-JIS bytes: 69 letters and one two-byte あ make 71. Too many lines
// on a page, or a menu without topics, is reported at the @page line.
TEST(MakeHelp, RefusesASourceTheViewerCouldNotShowAsWritten) {
    struct Refused {
        const char* what;
        std::string source;
        int line;
    };
    std::string many_lines = "@page 1\n";
    for (int i = 0; i < 100; ++i) many_lines += "x\n";
    std::string many_pages;
    for (int p = 1; p <= 101; ++p) many_pages += "@page " + std::to_string(p) + "\nx\n";
    const std::vector<Refused> cases = {
        {"a line over 70 bytes", "@page 1\n" + std::string(71, 'x') + "\n", 2},
        {"a double-width line over 70 bytes", "@page 1\n" + std::string(69, 'x') + "あ\n", 2},
        {"a character without a Shift-JIS code", "@page 1\nok\n\xF0\x9F\x98\x80\n", 3},
        {"a TAB", "@page 1\na\tb\n", 2},
        {"a control byte",
         "@page 1\na\x01"
         "b\n",
         2},
        {"over 99 lines on a page", many_lines, 1},
        {"a gap in the page numbers", "@page 1\nx\n@page 3\ny\n", 3},
        {"a page number twice", "@page 1\nx\n@page 1\ny\n", 3},
        {"a page without its number", "@page\nx\n", 1},
        {"over 100 pages", many_pages, 201},
        {"no page at all", "only comments\n", 1},
        {"a text line starting /P", "@page 1\n/Page two\n", 2},
        {"a menu without a title", "@page 1\n/MENU\n", 1},
        {"a menu without topics", "@page 1\n/MENU\n Title\n", 1},
        {"an empty line in a menu", "@page 1\n/MENU\n Title\n\n Topic /1\n", 4},
        {"a topic leading to no page", "@page 1\n/MENU\n Title\n Topic /2\n", 4},
        {"a topic without its page", "@page 1\n/MENU\n Title\n Topic\n", 4},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.what);
        const ToolRun r = make_help(c.source);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("help.txt:" + std::to_string(c.line) + ": "), std::string::npos) << r.err;
        EXPECT_FALSE(r.wrote);
    }
}

// The help file of the build: every page reads, has text and ends with its "/P" line, and every topic of
// a menu page leads to a page of the file.
TEST(BuiltHelpFile, EveryPageReadsAndEveryTopicLeadsToAPage) {
    const std::string file = test::read_host_file(TALYX_HELP_FILE);
    ASSERT_FALSE(file.empty());
    HelpIndex index;
    ASSERT_TRUE(parse_help_index(file, static_cast<std::int64_t>(file.size()), index));
    EXPECT_EQ(index.count, 57);
    for (int p = 1; p <= index.count; ++p) {
        SCOPED_TRACE(p);
        const auto from = static_cast<std::size_t>(index.record[static_cast<std::size_t>(p)]) * 80;
        const auto to = static_cast<std::size_t>(index.record[static_cast<std::size_t>(p + 1)]) * 80;
        HelpPage page;
        split_help_page(std::string_view(file).substr(from, to - from), page);
        const int lines = help_text_lines(page);
        EXPECT_LT(lines, page.count);  // its "/P" line was read
        EXPECT_GE(lines, is_menu_page(page) ? 3 : 1);
        if (!is_menu_page(page)) continue;
        for (int i = 3; i <= lines; ++i) {
            const std::string& topic = page.lines[static_cast<std::size_t>(i)];
            if (topic[0] == '*' || topic[0] == '-') continue;
            // The position counts from 1, so as an offset from 0 it points just past the slash: in
            // " 1) X /1" the slash is at 7 and substr(7) gives "1".
            const int slash = find_last("/", topic);
            ASSERT_GT(slash, 0) << topic;
            const int target = int_value(std::string_view(topic).substr(static_cast<std::size_t>(slash)), 1);
            EXPECT_GE(target, 1);
            EXPECT_LE(target, index.count);
        }
    }
}

}  // namespace
}  // namespace talyx
