/*
 * Checks how DOS path text is completed, how the full path is matched to a host name, and what a
 * wildcard search lists. dos_expand_path fills in the missing drive and directory from the current
 * ones, while dos_host_path returns a status and fills in a host path. The tests create host files
 * below root, the directory behind drive C:, and then address them by their DOS names.
 */
#include "support/dos_fixture.h"
#include "text/sjis.h"

namespace talyx {
namespace {

using DosPaths = DosDriveTest;

TEST_F(DosPaths, ExpandCompletesDriveAndDirectoryAndResolvesDots) {
    mkdir("DATA/SUB");
    ASSERT_EQ(dos_change_dir("C:\\DATA"), io::ok);
    // Relative inputs depend on the directory set above: "c:survey.edf" has no separator after the
    // drive, so it is completed with C:\DATA, while "\x\y" takes only the drive.
    struct Case {
        std::string in, out;
    } cases[] = {
        {"survey.edf", "C:\\DATA\\SURVEY.EDF"},
        {"c:survey.edf", "C:\\DATA\\SURVEY.EDF"},
        {"\\x\\y", "C:\\X\\Y"},
        {"C:/x/./y/../z", "C:\\X\\Z"},
        {"..\\..\\..\\a.b", "C:\\A.B"},  // never above the root
        {"C:\\..", "C:\\"},
        {"sub\\", "C:\\DATA\\SUB\\"},  // a trailing separator stays
        {"a:\\", "A:\\"},
        {"", "C:\\DATA"},
        {"*.edf", "C:\\DATA\\*.EDF"},
        // The second byte of a double-width character is never a separator nor changed in case:
        // ソ is 83h 5Ch, ａ is 82h 81h, a half-width katakana byte stays.
        {sj("ソｱb\\ａ"), "C:\\DATA\\" + sj("ソｱ") + "B\\" + sj("ａ")},
        {"\x83"
         "a",
         "C:\\DATA\\\x83"
         "a"},
    };
    for (const auto& c : cases) EXPECT_EQ(dos_expand_path(c.in), c.out) << c.in;
    EXPECT_EQ(dos_current_dir('C'), "C:\\DATA");
    EXPECT_EQ(dos_change_dir("C:\\NONE"), io::path_not_found);
}

TEST_F(DosPaths, HostLookupIgnoresCaseAndPicksTheSmallestSpelling) {
    put("Data/Survey.edf", "x");
    put("data/other.edf", "y");
    put("DATA2/file.txt", "z");
    std::string host;
    ASSERT_EQ(dos_host_path("C:\\DATA\\SURVEY.EDF", host), io::ok);
    EXPECT_EQ(host, root + "/Data/Survey.edf");  // "Data" < "data" byte-wise
    ASSERT_EQ(dos_host_path("c:\\data2\\FILE.TXT", host), io::ok);
    EXPECT_EQ(host, root + "/DATA2/file.txt");
    ASSERT_EQ(dos_host_path("C:\\DATA2\\NEW.TXT", host), io::ok);  // the last name may be new
    EXPECT_EQ(host, root + "/DATA2/NEW.TXT");
    EXPECT_EQ(dos_host_path("C:\\MISSING\\NEW.TXT", host), io::path_not_found);
    // FILE.TXT exists but is a file, so it cannot hold X; only the last name of a path may be
    // absent.
    EXPECT_EQ(dos_host_path("C:\\DATA2\\FILE.TXT\\X", host), io::path_not_found);
    EXPECT_EQ(dos_host_path("Q:\\X", host), io::invalid_drive);
    ASSERT_EQ(dos_host_path("C:\\", host), io::ok);
    EXPECT_EQ(host, root);
}

TEST_F(DosPaths, OnlyValid83NamesAreVisible) {
    // The first five names each break the 8.3 form: twelve characters before the dot, four after
    // it, two dots, a blank, and nothing before the dot.
    put("longfilename.txt", "1");
    put("a.long", "2");
    put("two.dots.x", "3");
    put("has space", "4");
    put(".hidden", "5");
    put("ok_1$.e~f", "6");
    std::string host;
    EXPECT_EQ(dos_host_path("C:\\LONGFILENAME.TXT", host), io::path_not_found);
    EXPECT_EQ(dos_host_path("C:\\A.LONG", host), io::path_not_found);
    // A wildcard is not accepted as a new last name.
    EXPECT_EQ(dos_host_path("C:\\A*.TXT", host), io::path_not_found);
    EXPECT_EQ(dos_host_path("C:\\OK_1$.E~F", host), io::ok);
    DosFindRecord rec;
    ASSERT_EQ(dos_find_first("C:\\*.*", 0x37, rec), io::ok);
    EXPECT_EQ(rec.matches.size(), 1u);
    EXPECT_EQ(rec.entry.name, "OK_1$.E~F");
}

TEST_F(DosPaths, ShiftJisNamesAreUtf8OnTheHost) {
    put("調査/回答.rsd", "data");
    put("bad\xff.txt", "not UTF-8");
    // The name limit counts Shift-JIS bytes, two for each character here: six characters make 12
    // and exceed 8, four make exactly 8 and fit.
    put("表示表示表示.txt", "12 bytes of name");
    put("表示表示.txt", "8 bytes of name");
    std::string host;
    ASSERT_EQ(dos_host_path(sj("C:\\調査\\回答.RSD"), host), io::ok);
    EXPECT_EQ(host, root + "/調査/回答.rsd");
    DosFile f;
    ASSERT_EQ(file_create(f, sj("C:\\調査\\新規.TXT")), io::ok);
    ASSERT_EQ(file_close(f), io::ok);
    EXPECT_TRUE(host_exists("調査/新規.TXT"));
    DosFindRecord rec;
    ASSERT_EQ(dos_find_first("C:\\*.*", 0x37, rec), io::ok);
    ASSERT_EQ(rec.matches.size(), 2u);           // the bad name and the long one are invisible
    EXPECT_EQ(rec.matches[0].name, sj("調査"));  // 92h B2h before 95h 5Ch
    EXPECT_EQ(rec.matches[0].attr, dos_attr::directory);
    EXPECT_EQ(rec.matches[1].name, sj("表示表示.TXT"));  // 表 ends in 5Ch, which is no separator here
    ASSERT_EQ(dos_host_path(sj("C:\\表示表示.TXT"), host), io::ok);
    EXPECT_EQ(host, root + "/表示表示.txt");
}

TEST_F(DosPaths, NothingLeavesTheMappedDirectory) {
    // This directory lies beside root, yet its path begins with the same text, so a bare prefix
    // comparison would take it for a part of the drive.
    std::string outside = root + "_outside";
    std::filesystem::create_directories(outside);
    test::write_host_file(outside + "/secret.txt", "s");
    mkdir("in");
    std::filesystem::create_directory_symlink(outside, root + "/out");
    std::filesystem::create_directory_symlink(root + "/in", root + "/inlink");
    std::string host;
    EXPECT_EQ(dos_host_path("C:\\OUT\\SECRET.TXT", host), io::path_not_found);
    EXPECT_EQ(dos_host_path("C:\\OUT\\NEW.TXT", host), io::path_not_found);
    EXPECT_EQ(dos_host_path("C:\\INLINK\\NEW.TXT", host), io::ok);  // a link inside the drive is followed
    ASSERT_EQ(dos_host_path("C:\\..\\..\\X", host), io::ok);
    EXPECT_EQ(host, root + "/X");  // ".." stopped at the root
    DosFindRecord rec;
    // The listing follows the same rule as the lookup: OUT is left out because its target is
    // outside, INLINK appears as a directory.
    ASSERT_EQ(dos_find_first("C:\\*.*", dos_attr::directory, rec), io::ok);
    ASSERT_EQ(rec.matches.size(), 2u);
    EXPECT_EQ(rec.matches[0].name, "IN");
    EXPECT_EQ(rec.matches[1].name, "INLINK");
    std::filesystem::remove_all(outside);
}

}  // namespace
}  // namespace talyx
