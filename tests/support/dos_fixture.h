#pragma once
// A temporary host directory mapped as drive C: (and helpers to lay out host files) for the tests of
// the DOS file services.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "dos/dos_files.h"
#include "support/host_files.h"

namespace talyx {

struct DosDriveTest : ::testing::Test {
    std::string root;

    void SetUp() override {
        root = test::make_temp_dir("talyx_dos").string();
        ASSERT_FALSE(root.empty()) << "no temporary directory";
        set_drive_map({{'C', root, false}});
        clear_faults();
    }
    void TearDown() override {
        clear_faults();
        if (!root.empty()) {
            std::filesystem::permissions(root, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
            std::filesystem::remove_all(root);
        }
        load_drive_map();
    }
    // A host file below root with the given bytes (directories on the way are made).
    void put(const std::string& rel, const std::string& bytes) { test::write_host_file(root + "/" + rel, bytes); }
    void mkdir(const std::string& rel) { std::filesystem::create_directories(root + "/" + rel); }
    std::string get(const std::string& rel) { return test::read_host_file(root + "/" + rel); }
    bool host_exists(const std::string& rel) { return std::filesystem::exists(root + "/" + rel); }
};

}  // namespace talyx
