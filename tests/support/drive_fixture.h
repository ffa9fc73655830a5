#pragma once
// Host directories mapped as drives for the shell's tests: A: writable, B: write-protected (files are
// put and read back with support/host_files.h).
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "dos/dos_files.h"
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
};

}  // namespace talyx::test
