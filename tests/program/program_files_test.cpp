// Where the program's own files are: the executable's directory, or for an installed program (its
// directory takes no changes, or share/talyx lies beside it) the user's own settings directory, with the
// site configuration and the help file also looked for in the installed places; the data directory of
// an installed program's first start.
#include "program/program_files.h"

#include <stdlib.h>

#include <filesystem>
#include <optional>

#include <gtest/gtest.h>

#include "dos/dos_files.h"
#include "program/console_start.h"
#include "program/environment.h"
#include "program/program_state.h"
#include "support/dos_fixture.h"
#include "support/session.h"

namespace talyx {
namespace {

// The variable named like the test program gives home_dir; its files take the name TALYX (the test
// program's own name is no DOS name).
constexpr const char* own_name = "TEST_PROGRAM";

struct ProgramFiles : DosDriveTest {
    void SetUp() override {
        DosDriveTest::SetUp();
        test::start_session();
        for (const char* name : {"TALYX_PROGRAM_DIR", own_name, "XR"}) ::unsetenv(name);
        ::setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
        ::setenv("HOME", (root + "/home").c_str(), 1);
        mkdir("work");
        mkdir("home");
        mkdir("prefix/bin");
        set_executable_path(root + "/prefix/bin/talyx");
        set_drive_map({{'C', root + "/work", false}});
    }
    void TearDown() override {
        set_executable_path("");
        for (const char* name : {"TALYX_PROGRAM_DIR", own_name, "XR", "XDG_CONFIG_HOME"}) ::unsetenv(name);
        if (saved_home) ::setenv("HOME", saved_home->c_str(), 1);
        DosDriveTest::TearDown();
    }
    // Locates the program as start-up does.
    void locate() {
        capture_console_state("TALYX");
        program().program_name = "TALYX";
        read_environment();
    }
    std::string host_of(const std::string& dos) {
        std::string host;
        return dos_host_path(dos, host) == io::ok ? std::filesystem::weakly_canonical(host).string() : "?";
    }
    std::string host(const std::string& rel) { return std::filesystem::weakly_canonical(root + "/" + rel).string(); }
    std::optional<std::string> saved_home = [] {
        const char* h = std::getenv("HOME");
        return h ? std::optional<std::string>(h) : std::nullopt;
    }();
};

TEST_F(ProgramFiles, AnInstalledProgramKeepsItsSettingsInTheUsersDirectory) {
    const struct {
        const char* what;
        bool share_beside;
        bool prefix_read_only;    // the prefix mapped ":ro"
        const char* program_env;  // TALYX_PROGRAM_DIR below root, or nullptr
        const char* config_env;   // XDG_CONFIG_HOME below root ("" a relative value), or nullptr: unset
        bool installed;
        const char* program_host;  // below root
        const char* data_dir;
    } cases[] = {
        {"a portable copy", false, false, nullptr, "config", false, "prefix/bin", "D:\\"},
        {"share/talyx beside", true, false, nullptr, "config", true, "config/talyx", "C:\\"},
        {"on a read-only drive", false, true, nullptr, "config", true, "config/talyx", "C:\\"},
        {"TALYX_PROGRAM_DIR decides alone", true, false, "prog", "config", false, "prog", "D:\\"},
        {"a relative XDG_CONFIG_HOME counts for nothing", true, false, nullptr, "", true, "home/.config/talyx", "C:\\"},
        {"no XDG_CONFIG_HOME", true, false, nullptr, nullptr, true, "home/.config/talyx", "C:\\"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(root + "/prefix/share");
        std::filesystem::remove_all(root + "/config");
        std::filesystem::remove_all(root + "/home/.config");
        if (c.share_beside) mkdir("prefix/share/talyx");
        if (c.program_env) {
            mkdir(c.program_env);
            ::setenv("TALYX_PROGRAM_DIR", (root + "/" + c.program_env).c_str(), 1);
        } else {
            ::unsetenv("TALYX_PROGRAM_DIR");
        }
        if (c.config_env) ::setenv("XDG_CONFIG_HOME", *c.config_env ? (root + "/" + c.config_env).c_str() : "rel", 1);
        else ::unsetenv("XDG_CONFIG_HOME");
        if (c.prefix_read_only) set_drive_map({{'C', root + "/work", false}, {'P', root + "/prefix", true}});
        else set_drive_map({{'C', root + "/work", false}});
        locate();
        EXPECT_EQ(program().installed, c.installed) << c.what;
        EXPECT_EQ(host_of(program().program_dir), host(c.program_host)) << c.what;
        EXPECT_EQ(program().program_dir, c.prefix_read_only ? "Q:\\" : "D:\\") << c.what;  // the next free letter
        EXPECT_EQ(environment_path(), program().program_dir + "TALYX.DEF") << c.what;
        EXPECT_EQ(program().env.work_file, program().program_dir + "TEMPFILE.$$$") << c.what;
        EXPECT_EQ(program().env.data_dir, c.data_dir) << c.what;
    }
}

TEST_F(ProgramFiles, SiteConfigurationAndHelpFileOfAnInstalledProgram) {
    mkdir("prefix/share/talyx");
    const std::string ini = "TALYX.INI", hlp = "TALYX.HLP";
    put("prefix/bin/" + ini, "bin");
    put("prefix/share/talyx/" + ini, "share");
    put("prefix/share/talyx/" + hlp, "help");
    locate();
    ASSERT_TRUE(program().installed);
    ASSERT_EQ(program().program_dir, "D:\\");
    // The executable's directory before share/talyx, each mapped read-only when a file is found there.
    EXPECT_EQ(find_own_file(OwnFile::site_config), "E:\\" + ini);
    EXPECT_EQ(dos_drive_state('E'), 224);
    EXPECT_EQ(find_own_file(OwnFile::help), "F:\\" + hlp);
    EXPECT_EQ(host_of(find_own_file(OwnFile::help)), host("prefix/share/talyx/" + hlp));
    std::filesystem::remove(root + "/prefix/bin/" + ini);
    EXPECT_EQ(find_own_file(OwnFile::site_config), "F:\\" + ini);  // the same letter again
    EXPECT_EQ(drive_count(), 6);
    // The user's own files come first.
    put("config/talyx/" + ini, "mine");
    put("config/talyx/" + hlp, "mine");
    EXPECT_EQ(find_own_file(OwnFile::site_config), "D:\\" + ini);
    EXPECT_EQ(find_own_file(OwnFile::help), "D:\\" + hlp);
    // home_dir: first for the help file, DEVEVA.INI last.
    put("work/TOOLS/" + hlp, "tools");
    ::setenv(own_name, "C:\\TOOLS\\", 1);
    locate();
    EXPECT_EQ(find_own_file(OwnFile::help), "C:\\TOOLS\\" + hlp);
    for (const std::string& rel : {"config/talyx/" + ini, "prefix/share/talyx/" + ini})
        std::filesystem::remove(root + "/" + rel);
    EXPECT_EQ(find_own_file(OwnFile::site_config), "");
    EXPECT_EQ(own_file_places(OwnFile::site_config),
              (std::vector<std::string>{"D:\\TALYX.INI", "C:\\TOOLS\\DEVEVA.INI"}));
}

TEST_F(ProgramFiles, AnyOtherRunLooksOnlyInProgramDirAndHomeDir) {
    mkdir("prog");
    ::setenv("TALYX_PROGRAM_DIR", (root + "/prog").c_str(), 1);
    mkdir("prefix/share/talyx");
    put("prefix/bin/TALYX.INI", "bin");
    put("prefix/share/talyx/TALYX.HLP", "help");
    locate();
    ASSERT_FALSE(program().installed);
    EXPECT_EQ(own_file_places(OwnFile::site_config), (std::vector<std::string>{"D:\\TALYX.INI", "D:\\DEVEVA.INI"}));
    EXPECT_EQ(own_file_places(OwnFile::help), (std::vector<std::string>{"D:\\TALYX.HLP", "D:\\TALYX.HLP"}));
    EXPECT_EQ(find_own_file(OwnFile::help), "");
    EXPECT_EQ(dos_shared_program_file("TALYX.INI"), "");
    EXPECT_EQ(drive_count(), 4);  // nothing mapped for them
}

}  // namespace
}  // namespace talyx
