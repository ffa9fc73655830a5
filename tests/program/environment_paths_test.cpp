// Paths in TALYX.DEF stay the same through any number of reads and saves, also when the file holds a
// damaged path or one longer than a line the reader keeps.
#include <string>

#include <gtest/gtest.h>

#include "program/environment.h"
#include "program/program_state.h"
#include "support/drive_fixture.h"
#include "support/shell_session.h"

namespace talyx {
namespace {

struct EnvironmentPaths : ::testing::Test {
    test::DriveFixture drives;
    std::filesystem::path def_file;

    void SetUp() override {
        test::start_shell_session();
        std::filesystem::create_directories(drives.a / "PROG");
        def_file = drives.a / "PROG" / "TALYX.DEF";
    }
    void TearDown() override { program().current_target.clear(); }
};

TEST_F(EnvironmentPaths, ReadingAndSavingTwiceGivesTheSameBytes) {
    const std::string tail = "\r\n5\r\nA:\\W.$$$\r\n1\r\n,\r\n";
    const std::string kanji = "\x8A\xBF";  // one double-width character
    const struct {
        const char* name;
        std::string file;
        std::string data_dir, target;
    } cases[] = {
        // A path that ends in a lone lead byte loses it; a "\" added after it would pair with it.
        {"lone lead byte", "A:\\DATA\\\x9A\r\nA:\\S\x9A" + tail, "A:\\DATA\\", "A:\\S"},
        // A line longer than 80 bytes is cut on a whole character, never between its two bytes.
        {"cut in a character", "A:\\" + std::string(76, 'X') + kanji + "\r\n" + tail,
         "A:\\" + std::string(76, 'X') + "\\", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::write_host_file(def_file, c.file);
        read_environment();
        EXPECT_EQ(program().env.data_dir, c.data_dir);
        EXPECT_EQ(program().current_target, c.target);
        write_environment();
        const std::string once = test::read_host_file(def_file);
        read_environment();
        write_environment();
        EXPECT_EQ(test::read_host_file(def_file), once);
        EXPECT_EQ(program().env.data_dir, c.data_dir);
    }
}

}  // namespace
}  // namespace talyx
