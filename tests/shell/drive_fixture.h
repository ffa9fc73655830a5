#pragma once
// Host directories mapped as drives for the shell's tests: A: writable, B: write-protected, and
// helpers to put bytes into files and read them back through the host.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/dos_files.h"
#include "support/host_files.h"

namespace talyx::test {

struct DriveFixture {
    std::filesystem::path root;
    std::filesystem::path a, b;

    DriveFixture() {
        root = make_temp_dir("talyx_shell");
        if (root.empty()) throw std::runtime_error("no temporary directory");
        a = root / "a";
        b = root / "b";
        std::filesystem::create_directories(a);
        std::filesystem::create_directories(b);
        set_drive_map({{'A', a.string(), false}, {'B', b.string(), true}});
        clear_faults();
    }
    ~DriveFixture() {
        clear_faults();
        set_free_space_override('A', -1);
        set_free_space_override('B', -1);
        std::error_code ec;
        std::filesystem::permissions(root, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(root, ec);
    }
    DriveFixture(const DriveFixture&) = delete;
    DriveFixture& operator=(const DriveFixture&) = delete;

    static void put(const std::filesystem::path& p, const std::string& bytes) { write_host_file(p, bytes); }
    static std::string get(const std::filesystem::path& p) { return read_host_file(p); }
    static std::vector<std::string> names(const std::filesystem::path& dir) { return host_names(dir); }
};

}  // namespace talyx::test
