// Path expansion and the existence and drive checks on the drive map.
#include "dos/path_utils.h"

#include "support/dos_fixture.h"
#include "text/sjis.h"

namespace talyx {
namespace {

using PathUtils = DosDriveTest;

TEST_F(PathUtils, ExpandPathKeepsDoubleWidthCharacters) {
    mkdir("DATA");
    ASSERT_EQ(dos_change_dir("C:\\DATA"), io::ok);
    const std::string data = sj("データ");  // デ is 83h 66h: its second byte is a letter
    const std::string so = sj("ソ");        // 83h 5Ch: its second byte is a backslash
    struct Case {
        std::string in, out;
    } cases[] = {
        {"survey.edf", "C:\\DATA\\SURVEY.EDF"},
        {"..\\x.edf", "C:\\X.EDF"},
        {"a:\\tools\\..\\y", "A:\\Y"},
        {"c:sub\\a", "C:\\DATA\\SUB\\A"},
        {data + "\\a.edf", "C:\\DATA\\" + data + "\\A.EDF"},
        {so + "x\\" + data, "C:\\DATA\\" + so + "X\\" + data},
        // ".." removes a component with double-width characters; the others stay in place.
        {"\\" + so + "\\..\\" + data + "\\" + so + "b\\..\\" + so, "C:\\" + data + "\\" + so},
        // Bytes that are no Shift-JIS text pass through untouched.
        {"\xFD\xA1" + so, "C:\\DATA\\\xFD\xA1" + so},
    };
    for (const auto& c : cases) EXPECT_EQ(expand_path(c.in), c.out) << sjis_to_utf8(c.in);
}

TEST_F(PathUtils, FileAndDirectoryExistence) {
    put("DATA/SURVEY.EDF", "t\r\n");
    mkdir("DATA/SUB");
    put("データ/A.EDF", "x");  // host names are UTF-8
    EXPECT_TRUE(file_exists("C:\\DATA\\SURVEY.EDF"));
    EXPECT_TRUE(file_exists("c:\\data\\survey.edf"));
    EXPECT_FALSE(file_exists("C:\\DATA\\SUB"));    // a plain directory
    EXPECT_FALSE(file_exists("C:\\DATA\\*.EDF"));  // wildcards never count
    EXPECT_FALSE(file_exists("C:\\DATA\\NONE.EDF"));
    EXPECT_FALSE(file_exists("C:\\"));
    EXPECT_TRUE(file_exists(sj("C:\\データ\\A.EDF")));

    EXPECT_TRUE(dir_exists("C:\\DATA"));
    EXPECT_TRUE(dir_exists("C:\\DATA\\SUB\\"));
    EXPECT_TRUE(dir_exists(sj("C:\\データ")));
    EXPECT_FALSE(dir_exists("C:\\DATA\\SURVEY.EDF"));
    EXPECT_FALSE(dir_exists("C:\\NONE"));
    EXPECT_FALSE(dir_exists("C:\\DA*"));
    EXPECT_FALSE(dir_exists(""));
    // A drive root is a directory without touching the disk, even on a drive that is not there.
    EXPECT_TRUE(dir_exists("Q:\\"));
    EXPECT_FALSE(file_exists("Q:\\"));
}

TEST_F(PathUtils, DriveStates) {
    const std::string ro = root + "/ro";
    mkdir("ro");
    set_drive_map({{'A', root + "/missing", false}, {'C', root, false}, {'D', ro, true}});
    EXPECT_EQ(drive_count(), 4);
    EXPECT_EQ(drive_state("C:\\DATA\\X.EDF"), 0);
    EXPECT_EQ(drive_state("d:\\x"), 224);
    EXPECT_EQ(drive_state("A:\\X"), 254);
    EXPECT_EQ(drive_state("B:\\X"), 255);
    EXPECT_EQ(drive_state("Z:\\X"), 255);
}

}  // namespace
}  // namespace talyx
