/*
 * Drives the DOS directory calls against a host folder that serves as drive C. The fixture's put,
 * mkdir and get act on the host side and the dos_ calls on the DOS side, so each side is checked
 * through the other. One test covers searching, the other making, removing, deleting and renaming;
 * its steps build on each other, so their order matters.
 */
#include <vector>

#include "support/dos_fixture.h"

namespace talyx {
namespace {

using DosDirectory = DosDriveTest;

// The search state lives in rec, so the record filled by the first call must be the one passed on.
// Any code but io::ok ends the loop, which makes a bad path look like an empty result; checks on
// the code itself call dos_find_first directly.
std::vector<std::string> names(const char* pattern, std::uint8_t mask) {
    std::vector<std::string> out;
    DosFindRecord rec;
    for (int rc = dos_find_first(pattern, mask, rec); rc == io::ok; rc = dos_find_next(rec))
        out.push_back(rec.entry.name);
    return out;
}

using Names = std::vector<std::string>;

TEST_F(DosDirectory, WildcardsFollowTheEightThreeRules) {
    for (const char* n : {"b.edf", "A.EDF", "AB.EDF", "ABC.RSD", "README", "A", "$$TMP.$$$"})
        put(std::string("D/") + n, "x");
    mkdir("D/SUB");
    struct Case {
        const char* pattern;
        Names expected;
    } cases[] = {
        {"C:\\D\\*.*", {".", "..", "$$TMP.$$$", "A", "A.EDF", "AB.EDF", "ABC.RSD", "B.EDF", "README", "SUB"}},
        {"C:\\D\\*", {".", "..", "A", "README", "SUB"}},  // "*" alone: no extension
        {"C:\\D\\*.EDF", {"A.EDF", "AB.EDF", "B.EDF"}},
        {"C:\\D\\A?.EDF", {"A.EDF", "AB.EDF"}},                 // "?" also matches the padding
        {"C:\\D\\A*X.*", {"A", "A.EDF", "AB.EDF", "ABC.RSD"}},  // after "*" nothing counts
        {"C:\\D\\*.$$$", {"$$TMP.$$$"}},
        {"C:\\D\\*.", {".", "..", "A", "README", "SUB"}},
    };
    for (const auto& c : cases) EXPECT_EQ(names(c.pattern, 0x37), c.expected) << c.pattern;
    EXPECT_EQ(names("C:\\D\\*.*", 0), (Names{"$$TMP.$$$", "A", "A.EDF", "AB.EDF", "ABC.RSD", "B.EDF", "README"}));
    EXPECT_EQ(names("C:\\*.*", dos_attr::directory), Names{"D"});  // no "." and ".." at the root
    DosFindRecord rec;
    // When nothing matches, a wildcard pattern reports no_more_files but a plain name
    // file_not_found.
    EXPECT_EQ(dos_find_first("C:\\D\\*.XYZ", 0x37, rec), io::no_more_files);
    EXPECT_EQ(dos_find_first("C:\\D\\NONE.TXT", 0x37, rec), io::file_not_found);
    EXPECT_EQ(dos_find_first("C:\\NODIR\\*.*", 0x37, rec), io::path_not_found);
    ASSERT_EQ(dos_find_first("C:\\D\\SUB", 0, rec), io::file_not_found);  // a directory needs 10h
    ASSERT_EQ(dos_find_first("C:\\D\\SUB", dos_attr::directory, rec), io::ok);
    EXPECT_EQ(rec.entry.attr, dos_attr::directory);
    ASSERT_EQ(dos_find_first("C:\\D\\B.EDF", 0, rec), io::ok);
    EXPECT_EQ(rec.entry.attr, dos_attr::archive);
    EXPECT_EQ(rec.entry.size, 1u);
    EXPECT_EQ(dos_find_next(rec), io::no_more_files);
}

TEST_F(DosDirectory, MakeRemoveDeleteRename) {
    EXPECT_EQ(dos_mkdir("C:\\NEW"), io::ok);
    EXPECT_EQ(dos_mkdir("C:\\NEW"), io::access_denied);
    EXPECT_EQ(dos_mkdir("C:\\NO\\NEW"), io::path_not_found);
    // Eleven characters do not fit the eight of a DOS name, and the call refuses them instead of
    // cutting the name short.
    EXPECT_EQ(dos_mkdir("C:\\TOOLONGNAME"), io::path_not_found);
    put("NEW/A.TXT", "a");
    put("B.TXT", "b");
    EXPECT_EQ(dos_rmdir("C:\\NEW"), io::access_denied);                       // not empty
    EXPECT_EQ(dos_rename("C:\\B.TXT", "C:\\NEW\\A.TXT"), io::access_denied);  // never over an existing file
    EXPECT_EQ(get("NEW/A.TXT"), "a");
    EXPECT_EQ(dos_rename("C:\\B.TXT", "C:\\NEW\\C.TXT"), io::ok);
    EXPECT_EQ(get("NEW/C.TXT"), "b");
    EXPECT_EQ(dos_rename("C:\\NONE.TXT", "C:\\X.TXT"), io::file_not_found);
    EXPECT_EQ(dos_rename("C:\\NEW\\C.TXT", "D:\\C.TXT"), io::not_same_device);
    EXPECT_EQ(dos_delete("C:\\NEW\\A.TXT"), io::ok);
    EXPECT_EQ(dos_delete("C:\\NEW\\A.TXT"), io::file_not_found);
    EXPECT_EQ(dos_delete("C:\\NEW"), io::access_denied);
    EXPECT_EQ(dos_delete("C:\\NEW\\C.TXT"), io::ok);
    // The directory is empty by now, so being the current one is the only reason left to refuse
    // its removal. After the change back to the root the same call succeeds.
    ASSERT_EQ(dos_change_dir("C:\\NEW"), io::ok);
    EXPECT_EQ(dos_rmdir("C:\\NEW"), io::current_directory);
    ASSERT_EQ(dos_change_dir("C:\\"), io::ok);
    EXPECT_EQ(dos_rmdir("C:\\NEW"), io::ok);
    EXPECT_FALSE(host_exists("NEW"));
    EXPECT_EQ(dos_rmdir("C:\\"), io::access_denied);
}

}  // namespace
}  // namespace talyx
