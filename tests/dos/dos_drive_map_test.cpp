/*
 * Checks how DOS drive letters are laid over host directories: the state each letter reports, the
 * free space it shows, and which letter holds the current and the program directory. The tests set
 * the map directly or have it read from TALYX_DRIVES, then ask the dos_ calls what they make of
 * it. The map, the environment and the host's current directory belong to the whole process, so
 * the map is loaded only after the variable is set, and EnvVar and the saved directory put the
 * rest back.
 */
#include <stdlib.h>

#include <filesystem>

#include "support/dos_fixture.h"

namespace talyx {
namespace {

using DriveMap = DosDriveTest;

TEST_F(DriveMap, StatesOfMappedMissingProtectedAndUnmappedDrives) {
    mkdir("a");
    mkdir("d");
    set_drive_map({{'A', root + "/a", false}, {'B', root + "/missing", false}, {'D', root + "/d", true}});
    EXPECT_EQ(dos_drive_state('A'), 0);
    EXPECT_EQ(dos_drive_state('b'), 254);
    EXPECT_EQ(dos_drive_state('D'), 224);
    EXPECT_EQ(dos_drive_state('C'), 255);
    // Three drives are mapped, yet the count is 4: the gap at C counts too, since D is the fourth
    // letter.
    EXPECT_EQ(drive_count(), 4);
    // A write-protected drive refuses every change and still reads.
    put("d/F.TXT", "f");
    DosFile f;
    EXPECT_EQ(file_create(f, "D:\\NEW.TXT"), io::write_protected);
    EXPECT_EQ(file_open(f, "D:\\F.TXT", OpenMode::read_write), io::write_protected);
    EXPECT_EQ(dos_delete("D:\\F.TXT"), io::write_protected);
    EXPECT_EQ(dos_rename("D:\\F.TXT", "D:\\G.TXT"), io::write_protected);
    EXPECT_EQ(dos_mkdir("D:\\SUB"), io::write_protected);
    EXPECT_EQ(dos_set_attr("D:\\F.TXT", dos_attr::read_only), io::write_protected);
    ASSERT_EQ(file_open(f, "D:\\F.TXT", OpenMode::read), io::ok);
    EXPECT_EQ(file_close(f), io::ok);
    EXPECT_EQ(get("d/F.TXT"), "f");
    // One missing host directory gives two errors: opening a file there finds no path, while
    // asking for free space finds the drive not ready.
    EXPECT_EQ(file_open(f, "B:\\F.TXT", OpenMode::read), io::path_not_found);
    std::uint32_t bytes = 0;
    EXPECT_EQ(dos_free_space('B', bytes), io::drive_not_ready);
    EXPECT_EQ(dos_free_space('C', bytes), io::invalid_drive);
}

TEST_F(DriveMap, FreeSpaceIsCappedAndCanBeOverridden) {
    std::uint32_t bytes = 0, unit = 0;
    ASSERT_EQ(dos_free_space('C', bytes), io::ok);
    EXPECT_LE(bytes, 0x7FFFFFFFu);
    ASSERT_EQ(dos_cluster_size('C', unit), io::ok);
    EXPECT_GE(unit, 512u);
    set_free_space_override('C', 1234);
    ASSERT_EQ(dos_free_space('c', bytes), io::ok);
    EXPECT_EQ(bytes, 1234u);
    // This value needs 33 bits. Cut to 32 bits it would read 0xFFFFFFFF, so the result below shows
    // that it is capped instead.
    set_free_space_override('C', 0x1FFFFFFFFLL);
    ASSERT_EQ(dos_free_space('C', bytes), io::ok);
    EXPECT_EQ(bytes, 0x7FFFFFFFu);
}

// Sets an environment variable for one test and puts the old value back.
struct EnvVar {
    std::string name;
    std::string old;
    // Tells an unset variable from an empty one, so that the destructor removes what was not there
    // before.
    bool had;
    EnvVar(const char* n, const std::string& value) : name(n) {
        // The old value is copied before setenv runs, which may invalidate the pointer getenv
        // gave.
        const char* o = ::getenv(n);
        had = o != nullptr;
        if (had) old = o;
        ::setenv(n, value.c_str(), 1);
    }
    ~EnvVar() { had ? (void)::setenv(name.c_str(), old.c_str(), 1) : (void)::unsetenv(name.c_str()); }
};

TEST_F(DriveMap, TheEnvironmentMapAndTheCurrentDrive) {
    mkdir("stick");
    mkdir("survey/Data");
    mkdir("prog");
    auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(root + "/survey/Data");
    {
        // Four entries give three drives: blanks around an entry and the slash at its end are
        // dropped, a lower-case letter counts as upper case, and "bad" is skipped.
        EnvVar drives("TALYX_DRIVES", " a=" + root + "/stick:ro ; C=" + root + "/survey/;bad;E=" + root);
        load_drive_map();
        ASSERT_EQ(drive_map().size(), 3u);
        EXPECT_TRUE(drive_map()[0].read_only);
        EXPECT_EQ(drive_map()[1].host_dir, root + "/survey");
        EXPECT_EQ(dos_drive_state('A'), 224);
        // The longest mapped directory holding the host's current directory wins.
        EXPECT_EQ(dos_current_drive(), 'C');
        EXPECT_EQ(dos_current_dir('C'), "C:\\DATA");
        EXPECT_EQ(dos_current_dir('E'), "E:\\");
        EXPECT_EQ(dos_expand_path("X.EDF"), "C:\\DATA\\X.EDF");
        {
            EnvVar prog("TALYX_PROGRAM_DIR", root + "/prog");
            // Only E, mapped to root, holds this directory.
            EXPECT_EQ(dos_program_dir(), "E:\\PROG\\");
        }
        // Without E no drive holds the program directory, so asking for it adds a mapping to the
        // map.
        set_drive_map({{'A', root + "/stick", false}, {'C', root + "/survey", false}});
        EnvVar prog("TALYX_PROGRAM_DIR", root + "/prog");
        EXPECT_EQ(dos_program_dir(), "D:\\");  // the next free letter
        EXPECT_EQ(drive_count(), 4);
        EXPECT_EQ(drive_map().back().host_dir, root + "/prog");
    }
    {
        ::unsetenv("TALYX_DRIVES");
        EnvVar none("TALYX_DRIVES", "");
        load_drive_map();
        ASSERT_EQ(drive_map().size(), 1u);
        EXPECT_EQ(drive_map()[0].letter, 'C');
        EXPECT_EQ(drive_map()[0].host_dir, root + "/survey/Data");
        EXPECT_EQ(dos_expand_path("x"), "C:\\X");
    }
    {
        // A current directory without a DOS name leaves the drive at its root.
        mkdir("survey/long directory");
        // Fourteen characters with a blank do not fit an 8.3 name.
        std::filesystem::current_path(root + "/survey/long directory");
        set_drive_map({{'C', root + "/survey", false}});
        EXPECT_EQ(dos_current_dir('C'), "C:\\");
    }
    std::filesystem::current_path(cwd);
}

TEST_F(DriveMap, ProgramDirectoryOfTheExecutable) {
    ::unsetenv("TALYX_PROGRAM_DIR");
    std::string dir = dos_program_dir();
    ASSERT_GE(dir.size(), 3u);
    EXPECT_EQ(dir.back(), '\\');
    std::string host;
    ASSERT_EQ(dos_host_path(dir, host), io::ok);
    // Compares the directories themselves, not their spelling, as one directory can have several
    // paths.
    EXPECT_TRUE(std::filesystem::equivalent(host, std::filesystem::read_symlink("/proc/self/exe").parent_path()));
}

}  // namespace
}  // namespace talyx
