// The paged directory listing and the file, directory and drive pickers.
#include "program/file_selector.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "program/environment.h"
#include "program/program_state.h"
#include "support/drive_fixture.h"
#include "support/session.h"
#include "support/shell_session.h"
#include "support/snapshots.h"
#include "text/sjis.h"
#include "ui/keys.h"
#include "ui/list_block.h"
#include "ui/ui_state.h"

namespace talyx {
namespace {

using test::DriveFixture;
using test::shows;

// Checks the directory listing at three levels: the text of one entry, the pages that
// read_directory() builds, and the pickers driven by scripted keys. The Listing fixture holds the
// list, resume marker and count that successive read_directory() calls share, so a second call
// goes on where the first stopped. Pickers adds a shell session on top of it and runs
// select_file() or select_directory() against a key string, then compares the returned name or
// path and the screen snapshots taken on the way. Drives are host directories set up through
// set_drive_map(), so a test must create its files and map its drives before it runs a picker.
constexpr std::uint16_t day_1993_04_01 = (13 << 9) | (4 << 5) | 1;
// DOS packs the time as hours << 11 and minutes << 5, and the date above as years since 1980 << 9,
// month << 5 and day. So 13, 4, 1 is 1993-04-01 and 9, 5 is 09:05.
constexpr std::uint16_t time_09_05 = (9 << 11) | (5 << 5);

// Each expected text is a 12-column name, one attribute column, the size right-aligned in 8
// columns, then date and time. A size wider than 8 digits pushes the rest to the right instead of
// being cut.
TEST(FormatEntry, NameAttributeSizeAndTime) {
    struct Case {
        DosDirEntry entry;
        std::string want;
    };
    // One attribute mark is shown even when several bits are set: 0x03 gives h, not p, and 0x07
    // gives s. A directory shows a backslash and a blank size. The year keeps two digits, so 20
    // years after 1980 reads 00, and the packed date 0x21 is month 1, day 1 of 1980.
    const std::vector<Case> cases{
        {{"AB.EDF", 0x20, 123, day_1993_04_01, time_09_05}, "AB      .EDF      123 93-04-01 09:05"},
        {{"SURVEY01.RSD", 0x01, 20000, day_1993_04_01, time_09_05}, "SURVEY01.RSDp   20000 93-04-01 09:05"},
        {{"README", 0x03, 7, day_1993_04_01, time_09_05}, "README      h       7 93-04-01 09:05"},
        {{"IO.SYS", 0x07, 7, day_1993_04_01, time_09_05}, "IO      .SYSs       7 93-04-01 09:05"},
        {{"SUB", 0x10, 0, (20 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5)}, "SUB         \\         00-12-31 23:59"},
        {{"..", 0x10, 0, 0x21, 0}, "..          \\         80-01-01 00:00"},
        // a host file beyond 2 GB is shown with its true size, never as a negative number
        {{"BIG.DAT", 0x20, 3000000000u, day_1993_04_01, time_09_05}, "BIG     .DAT 3000000000 93-04-01 09:05"},
    };
    for (const Case& c : cases) EXPECT_EQ(format_entry(c.entry, "A:\\", false), c.want) << c.entry.name;
    for (const Case& c : cases) {
        const std::string want = c.want.substr(0, 12) == "SUB         " ? "SUB" : c.entry.name;
        // The way back from a listed line to its file name must drop the padding inside the name
        // column, so "AB      .EDF" becomes AB.EDF again. The pickers depend on this to return a
        // usable name.
        EXPECT_EQ(entry_file_name(c.want), want);
    }
}

// The size and time come from the entry passed in, while the text is read from the file in the
// given directory. That is why all four lines show size 9 although the files on disk have other
// lengths.
TEST(FormatEntry, LongFormShowsTheFirstLine) {
    DriveFixture d;
    test::write_host_file(d.a / "T.EDF", sj("顧客調査") + "\r\n2\r\n");
    // 38 ASCII bytes and a double-width character across the 39-byte limit: its lead byte is dropped.
    test::write_host_file(d.a / "LONG.TXT", std::string(38, 'x') + sj("あいう"));
    test::write_host_file(d.a / "RUN.EXE", "MZ binary");
    test::write_host_file(d.a / "TAB.TXT", "ab\tcd");
    const std::string stamp = "       9 93-04-01 09:05 ";
    auto entry = [](const char* name) { return DosDirEntry{name, 0x20, 9, day_1993_04_01, time_09_05}; };
    // Pads by bytes, not characters: the four double-width characters of T.EDF take 8 bytes and
    // get 31 spaces.
    auto pad = [](std::string s) {
        s.resize(39, ' ');
        return s;
    };
    EXPECT_EQ(format_entry(entry("T.EDF"), "A:\\", true), "T       .EDF " + stamp + pad(sj("顧客調査")));
    // The 39th byte would be the first half of a double-width character. Keeping it would leave a
    // broken character at the end, so a space stands there instead.
    EXPECT_EQ(format_entry(entry("LONG.TXT"), "A:\\", true), "LONG    .TXT " + stamp + pad(std::string(38, 'x')));
    EXPECT_EQ(format_entry(entry("RUN.EXE"), "A:\\", true), "RUN     .EXE " + stamp + pad(""));
    // The shown text ends at the tab, just as that of T.EDF ends at its line break, so control
    // characters do not reach the screen.
    EXPECT_EQ(format_entry(entry("TAB.TXT"), "A:\\", true), "TAB     .TXT " + stamp + pad("ab"));
    // 12 for the name, 1 for the attribute, 24 for size, date and time with their spaces, and 39
    // for the text make 76.
    EXPECT_EQ(format_entry(entry("T.EDF"), "A:\\", true).size(), 76u);
}

// The three values behind read_directory() are kept together because resume carries over between
// calls: while it holds a name, the next call starts there, and once empty the next call starts
// from the first entry.
struct Listing : ::testing::Test {
    DriveFixture drives;
    ListBlock list;
    ResumeMarker resume;
    int count = 0;

    // n files F001.DAT ... at the root of drive E: (a root has no "..", so they are all the entries).
    void files(int n) {
        const std::filesystem::path dir = drives.root / "e";
        std::filesystem::create_directories(dir);
        for (int i = 1; i <= n; ++i) {
            // Padding to three digits makes name order equal number order, which the page tests
            // rely on. n must stay below 1000, since 3 - number.size() would wrap around for a
            // fourth digit.
            std::string number = std::to_string(i);
            test::write_host_file(dir / ("F" + std::string(3 - number.size(), '0') + number + ".DAT"), "x");
        }
        // Replaces the whole drive map. C: points at a directory that this function does not
        // create.
        set_drive_map({{'A', drives.a.string(), false},
                       {'B', drives.b.string(), true},
                       {'C', (drives.root / "gone").string(), false},
                       {'D', (drives.root / "d").string(), false},
                       {'E', dir.string(), false}});
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        // Entries start at index 1, as slot 0 is not a file. A count of -1 gives an empty vector.
        for (int i = 1; i <= count; ++i) out.push_back(entry_file_name(list[static_cast<std::size_t>(i)]));
        return out;
    }
};

TEST_F(Listing, PagesOfNinetyEight) {
    files(150);
    read_directory("E:\\", "*.DAT", 0x11, false, list, resume, count);
    EXPECT_EQ(count, 98);
    EXPECT_EQ(list.size(), 100u);  // slot 0, 98 entries and the closing empty item
    EXPECT_EQ(list.back(), "");
    EXPECT_EQ(names().front(), "F001.DAT");
    // The marker names the first entry that did not fit, not the last one shown, so the next page
    // begins with F099 and nothing is repeated or skipped.
    EXPECT_EQ(resume.name, "F099.DAT");
    read_directory("E:\\", "*.DAT", 0x11, false, list, resume, count);
    EXPECT_EQ(count, 52);
    EXPECT_EQ(names().front(), "F099.DAT");
    EXPECT_EQ(names().back(), "F150.DAT");
    // 98 + 52 = 150, so nothing is left and the marker is cleared.
    EXPECT_TRUE(resume.empty());

    std::filesystem::remove(drives.root / "e" / "F150.DAT");
    // Together with F150 this removes 52 files and leaves exactly 98. A full page with nothing
    // after it must not leave a marker, or an empty second page would be offered.
    for (int i = 99; i <= 149; ++i)
        std::filesystem::remove(drives.root / "e" /
                                ("F" + std::string(i < 100 ? "0" : "") + std::to_string(i) + ".DAT"));
    read_directory("E:\\", "*.DAT", 0x11, false, list, resume, count);
    EXPECT_EQ(count, 98);
    EXPECT_TRUE(resume.empty());

    // A subdirectory's ".." is one of its entries.
    std::filesystem::create_directories(drives.a / "SUB");
    test::write_host_file(drives.a / "SUB" / "ONE.DAT", "x");
    read_directory("A:\\SUB\\", "*.DAT", 0x11, false, list, resume, count);
    EXPECT_EQ(names(), (std::vector<std::string>{"..", "ONE.DAT"}));

    read_directory("A:\\NONE\\", "*.DAT", 0x11, false, list, resume, count);
    // A missing directory is told apart from an empty one by -1.
    EXPECT_EQ(count, -1);
}

TEST_F(Listing, DirectoriesFirstThenEachPatternInTurn) {
    std::filesystem::create_directories(drives.a / "MIX" / "ZSUB");
    std::filesystem::create_directories(drives.a / "MIX" / "ASUB");
    // Created out of name order, so the sorted result has to come from the listing itself.
    for (const char* f : {"B.RSD", "A.RSD", "B.EDF", "A.EDF", "C.TXT"})
        test::write_host_file(drives.a / "MIX" / f, "x");
    read_directory("A:\\MIX\\", "*.EDF;*.RSD", 0x11, false, list, resume, count);
    // Directories are listed whatever the patterns say. Names are sorted within each pattern, so
    // B.EDF comes before A.RSD; with the empty pattern below, all files form one sorted run and
    // A.RSD comes before B.EDF.
    EXPECT_EQ(names(), (std::vector<std::string>{"..", "ASUB", "ZSUB", "A.EDF", "B.EDF", "A.RSD", "B.RSD"}));
    read_directory("A:\\MIX\\", "", 0x11, false, list, resume, count);
    EXPECT_EQ(names(), (std::vector<std::string>{"..", "ASUB", "ZSUB", "A.EDF", "A.RSD", "B.EDF", "B.RSD", "C.TXT"}));

    // Directories only: each subdirectory once.
    read_directory("A:\\MIX\\", "*.*", 0x10, false, list, resume, count);
    EXPECT_EQ(names(), (std::vector<std::string>{"..", "ASUB", "ZSUB"}));
}

// Builds on Listing for its drives and files(). data_dir is the starting directory for patterns
// that name no path, so tests that use a bare "*.EDF" depend on it.
struct Pickers : Listing {
    void SetUp() override {
        test::start_shell_session();
        std::filesystem::create_directories(drives.a / "PROG");
        program().env.data_dir = "A:\\";
    }
    // Runs a picker on the keys; returns its snapshots.
    std::vector<std::string> run(const std::string& keys, const std::function<void()>& body) {
        return test::snapshots_of_run(keys, body, "the picker");
    }
    std::string pick_file(const std::string& keys, const std::string& pattern,
                          std::vector<std::string>* snaps = nullptr, int columns = 1) {
        // Starts with a value no picker returns, so an empty result proves that select_file()
        // cleared the name itself.
        std::string name = "unset";
        auto shots = run(keys, [&] { select_file(4, columns, pattern, name); });
        if (snaps) *snaps = shots;
        return name;
    }
    static std::string downs(int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += "<DOWN>";
        return s;
    }
};

TEST_F(Pickers, OneHundredFiftyFilesInTwoPages) {
    files(150);
    std::vector<std::string> snaps;
    // Three columns show 54 items: at the end of page one its page line comes into view, and the second
    // page fits whole with its closing line.
    const std::string name = pick_file(downs(32) + "<SNAP><SPC><SNAP><RET>", "E:\\*.DAT", &snaps, 3);
    // With three columns each DOWN moves three entries on, so 32 of them take the bar from F001 to
    // F097 in the last row. SPACE then loads the second page with the bar on its first entry,
    // F099.
    ASSERT_EQ(snaps.size(), 2u);
    EXPECT_TRUE(shows(snaps[0], "F098    .DAT")) << snaps[0];
    EXPECT_TRUE(shows(snaps[0], "-- [ space ] next / [BS]")) << snaps[0];
    EXPECT_FALSE(shows(snaps[0], "F099")) << snaps[0];
    EXPECT_TRUE(shows(snaps[1], "F099    .DAT")) << snaps[1];
    EXPECT_TRUE(shows(snaps[1], "F150    .DAT")) << snaps[1];
    EXPECT_TRUE(shows(snaps[1], "------------------- [BS]")) << snaps[1];
    EXPECT_FALSE(shows(snaps[1], "F098")) << snaps[1];
    EXPECT_FALSE(shows(snaps[1], "space")) << snaps[1];
    EXPECT_EQ(name, "E:\\F099.DAT");

    // BS goes back to the first page; SPACE on the last page keeps it.
    EXPECT_EQ(pick_file("<SPC><BS><RIGHT><RET>", "E:\\*.DAT", nullptr, 3), "E:\\F002.DAT");
    // RIGHT puts the bar on F100, and the second SPACE finds no further page, so the bar must
    // still be there for RETURN.
    EXPECT_EQ(pick_file("<SPC><RIGHT><SPC><RET>", "E:\\*.DAT", nullptr, 3), "E:\\F100.DAT");
}

TEST_F(Pickers, AnOddLastPageClosesAfterOneEmptyItem) {
    // 109 files leave 109 - 98 = 11 for the second page, an odd number, so F109 stands alone in
    // the last row of two columns.
    files(109);
    std::vector<std::string> snaps;
    // Two columns: the 11 entries of the second page end beside an empty item, and the closing line
    // starts the next row.
    pick_file("<SPC><SNAP><ESC>", "E:\\*.DAT", &snaps, 2);
    ASSERT_EQ(snaps.size(), 1u);
    const std::string& page = snaps[0];
    const std::size_t last = page.find("F109    .DAT");
    ASSERT_NE(last, std::string::npos) << page;
    const std::size_t row_end = page.find('\n', last);
    // The rest of F109's row must be free of the closing line, which has to begin at the very
    // start of the next row.
    EXPECT_EQ(page.substr(last, row_end - last).find("[BS]"), std::string::npos) << page;
    EXPECT_EQ(page.substr(row_end + 1, 38), "  ------------------- [BS] top dir. --") << page;
}

TEST_F(Pickers, ExactlyNinetyEightShowNoPageLine) {
    files(98);
    std::vector<std::string> snaps;
    const std::string name = pick_file(downs(32) + "<SPC><SNAP><RET>", "E:\\*.DAT", &snaps, 3);
    ASSERT_EQ(snaps.size(), 1u);
    EXPECT_TRUE(shows(snaps[0], "F098    .DAT"));
    EXPECT_FALSE(shows(snaps[0], "[BS]")) << snaps[0];
    EXPECT_EQ(name, "E:\\F097.DAT");  // SPACE kept the page and the bar
}

TEST_F(Pickers, TwoPatternsAndSubdirectories) {
    // The list in MIX is "..", SUB, A.EDF, A.RSD. After coming out of SUB the bar is back on "..",
    // so three DOWNs reach A.RSD. IN.EDF shows that the patterns stay in force in the
    // subdirectory.
    std::filesystem::create_directories(drives.a / "MIX" / "SUB");
    for (const char* f : {"A.RSD", "A.EDF", "C.TXT"}) test::write_host_file(drives.a / "MIX" / f, "x");
    test::write_host_file(drives.a / "MIX" / "SUB" / "IN.EDF", "inner");
    std::vector<std::string> snaps;
    // Into SUB with TAB, out again on "..", then the .RSD file, which follows the .EDF one.
    const std::string name =
        pick_file("<SNAP><DOWN><TAB><SNAP><TAB><DOWN><DOWN><DOWN><RET>", "A:\\MIX\\*.EDF;*.RSD", &snaps);
    ASSERT_EQ(snaps.size(), 2u);
    const std::string& top = snaps[0];
    ASSERT_TRUE(shows(top, "ファイル選択 A:\\MIX\\")) << top;
    EXPECT_LT(top.find("SUB         \\"), top.find("A       .EDF"));
    EXPECT_LT(top.find("A       .EDF"), top.find("A       .RSD"));
    EXPECT_FALSE(shows(top, "C       .TXT"));
    EXPECT_TRUE(shows(snaps[1], "ファイル選択 A:\\MIX\\SUB\\")) << snaps[1];
    EXPECT_TRUE(shows(snaps[1], "IN      .EDF")) << snaps[1];
    EXPECT_EQ(name, "A:\\MIX\\A.RSD");

    // TAB and RETURN on what they do not apply to change nothing; ESC leaves with no name.
    EXPECT_EQ(pick_file("<DOWN><DOWN><TAB><UP><RET><ESC>", "A:\\MIX\\*.EDF"), "");
}

TEST_F(Pickers, FunctionKeyOneChangesToAReadyDrive) {
    set_drive_map({{'A', drives.a.string(), false},
                   {'B', drives.b.string(), true},
                   {'C', (drives.root / "gone").string(), false}});
    test::write_host_file(drives.b / "ON.EDF", "b");
    std::vector<std::string> snaps;
    // C: is not ready: message 2, the drive menu stays; then B:.
    const std::string name = pick_file("<F1><SNAP><DOWN><SNAPWAIT><RET><UP><RIGHT><RET><SNAP><RET>", "*.EDF", &snaps);
    ASSERT_EQ(snaps.size(), 3u);
    EXPECT_TRUE(shows(snaps[0], "ﾄﾞﾗｲﾌﾞ")) << snaps[0];
    EXPECT_TRUE(shows(snaps[0], " A:\\  B:\\")) << snaps[0];
    EXPECT_TRUE(shows(snaps[0], " C:\\")) << snaps[0];
    EXPECT_TRUE(shows(snaps[1], "ドライブ C ：未準備or未接続です。")) << snaps[1];
    EXPECT_TRUE(shows(snaps[2], "ファイル選択 B:\\")) << snaps[2];
    EXPECT_EQ(name, "B:\\ON.EDF");
}

TEST_F(Pickers, NotReadyDriveIsReported) {
    set_drive_map({{'A', drives.a.string(), false}, {'C', (drives.root / "gone").string(), false}});
    program().env.data_dir = "C:\\";
    test::push_keys("<SNAPWAIT>x");
    wait_key();
    std::string name = "unset";
    select_file(4, 1, "*.EDF", name);
    EXPECT_EQ(name, "");
    ASSERT_EQ(test::snapshot_count(), 1);
    EXPECT_TRUE(shows(test::snapshot(1), "ドライブ C ：未準備or未接続です。")) << test::snapshot(1);

    // The drive named in the pattern is checked as well, before anything is shown.
    program().env.data_dir = "A:\\";
    test::push_keys("<SNAPWAIT>x");
    wait_key();
    name = "unset";
    // A picker that opened here would wait for keys that are not there, so finishing the call
    // shows that the drive was refused first. A: is ready, so the message can only come from the
    // C: in the pattern.
    EXPECT_TRUE(test::run_until_keys_run_out([&] { select_file(4, 1, "C:\\DATA\\*.EDF", name); }))
        << "the picker was shown for a drive that is not ready";
    EXPECT_EQ(name, "");
    ASSERT_EQ(test::snapshot_count(), 2);
    EXPECT_TRUE(shows(test::snapshot(2), "ドライブ C ：未準備or未接続です。")) << test::snapshot(2);
}

TEST_F(Pickers, DirectoryPickerWalksAndDecides) {
    std::filesystem::create_directories(drives.a / "DATA" / "SUB");
    std::filesystem::create_directories(drives.a / "DATA" / "TWO");
    test::write_host_file(drives.a / "DATA" / "FILE.EDF", "x");
    // GONE and DEEPER do not exist, so the picker opens at the nearest existing directory above
    // them, A:\DATA\.
    std::string path = "A:\\DATA\\GONE\\DEEPER\\";
    // RIGHT moves from ".." to SUB and TAB enters it. S-RET takes the directory being shown, not
    // the entry under the bar.
    std::vector<std::string> snaps = run("<SNAP><RIGHT><TAB><SNAP><S-RET>", [&] { select_directory(path, 45, 8); });
    ASSERT_EQ(snaps.size(), 2u);
    EXPECT_TRUE(shows(snaps[0], "DIR A:\\DATA\\")) << snaps[0];
    EXPECT_FALSE(shows(snaps[0], "FILE")) << snaps[0];
    // Each subdirectory once.
    EXPECT_EQ(snaps[0].find("SUB"), snaps[0].rfind("SUB")) << snaps[0];
    EXPECT_TRUE(shows(snaps[1], "DIR A:\\DATA\\SUB\\")) << snaps[1];
    EXPECT_EQ(path, "A:\\DATA\\SUB\\");

    // ESC leaves the path as it was; ".." goes up.
    path = "A:\\DATA\\SUB\\";
    // TAB on ".." has already moved the display up to DATA when ESC is pressed, so the path must
    // be written only on a decision, not while walking.
    run("<TAB><ESC>", [&] { select_directory(path, 45, 8); });
    EXPECT_EQ(path, "A:\\DATA\\SUB\\");
    run("<TAB><S-RET>", [&] { select_directory(path, 45, 8); });
    EXPECT_EQ(path, "A:\\DATA\\");
    EXPECT_EQ(ui().help_page, 0);  // put back
}

}  // namespace
}  // namespace talyx
