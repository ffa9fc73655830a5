#pragma once
// A temporary host directory mapped as drive C: (and helpers to lay out host files) for the tests of
// the DOS file services.
#include "console/dos_files.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace talyx {

struct DosDriveTest : ::testing::Test {
    std::string root;

    void SetUp() override {
        char tmpl[] = "/tmp/talyx_dos_XXXXXX";
        root = ::mkdtemp(tmpl);
        set_drive_map({{'C', root, false}});
        clear_faults();
    }
    void TearDown() override {
        clear_faults();
        std::filesystem::permissions(root, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
        std::filesystem::remove_all(root);
        load_drive_map();
    }
    // A host file below root with the given bytes (directories on the way are made).
    void put(const std::string& rel, const std::string& bytes) {
        std::filesystem::path p = root + "/" + rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
    void mkdir(const std::string& rel) { std::filesystem::create_directories(root + "/" + rel); }
    std::string get(const std::string& rel) {
        std::ifstream in(root + "/" + rel, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    bool host_exists(const std::string& rel) { return std::filesystem::exists(root + "/" + rel); }
};

}  // namespace talyx
