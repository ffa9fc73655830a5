#pragma once
// Host directories mapped as drives for the shell's tests: A: writable, B: write-protected, and
// helpers to put bytes into files and read them back through the host.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "console/dos_files.h"

namespace talyx::test {

struct DriveFixture {
    std::filesystem::path root;
    std::filesystem::path a, b;

    DriveFixture() {
        root = std::filesystem::temp_directory_path() /
               ("talyx_shell_" + std::to_string(::getpid()) + "_" + std::to_string(counter()++));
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

    static int& counter() {
        static int n = 0;
        return n;
    }

    static void put(const std::filesystem::path& p, const std::string& bytes) {
        std::filesystem::create_directories(p.parent_path());
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    static std::string get(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The names in a host directory, sorted.
    static std::vector<std::string> names(const std::filesystem::path& dir) {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(dir)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
};

}  // namespace talyx::test
