#pragma once
// A data set on drive C: mapped to a fresh host directory, with the item tables empty.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "console/dos_files.h"
#include "console/platform.h"
#include "console/sjis.h"
#include "datastore/data_file.h"
#include "datastore/definition.h"
#include "datastore/item_tables.h"
#include "shell/environment.h"
#include "shell/program_state.h"

namespace talyx::testing_datastore {

class DataStoreTest : public ::testing::Test {
protected:
    std::filesystem::path dir;

    void SetUp() override {
        reset_pc98();
        static int serial = 0;
        dir = std::filesystem::temp_directory_path() /
              ("talyx_datastore_" + std::to_string(::getpid()) + "_" + std::to_string(++serial));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        set_drive_map({{'C', dir.string(), false}});
        clear_faults();
        set_free_space_override('C', 10'000'000);
        data_drive_free = 0;
        record_count = 0;
        clear_table(item_names);
        clear_table(attribute_strings);
        clear_table(record_values);
        current_target = "C:\\SURVEY.EDF";
        target_title.clear();
        definition = Definition{};
        definition.data_file_path = "C:\\SURVEY.RSD";
        definition.pointer_file_path = "C:\\SURVEY.EPS";
    }

    void TearDown() override {
        close_data_set();
        clear_faults();
        set_free_space_override('C', -1);
        std::filesystem::remove_all(dir);
    }

    void put_file(const std::string& name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    std::string file_bytes(const std::string& name) {
        std::ifstream in(dir / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    bool host_file_exists(const std::string& name) { return std::filesystem::exists(dir / name); }

    // A data set of n items with the separator and cushion length, no definition file needed.
    void use_layout(int n, char separator, int cushion) {
        definition.item_count = static_cast<std::int16_t>(n);
        env.separator = static_cast<std::uint8_t>(separator);
        env.cushion_length = static_cast<std::int16_t>(cushion);
    }
    void set_values(const std::vector<std::string>& values) {
        for (std::size_t i = 0; i < values.size(); ++i) {
            bool ok = true;
            store_text(record_values, static_cast<int>(i) + 1, values[i], ok);
            ASSERT_TRUE(ok);
        }
    }
    std::vector<std::string> values_of(int slots) {
        std::vector<std::string> v;
        for (int i = 1; i <= slots; ++i) v.push_back(fetch_text(record_values, i));
        return v;
    }
    static std::string pointer_bytes(const std::vector<std::int32_t>& offsets) {
        std::string s;
        for (std::int32_t p : offsets)
            for (int b = 0; b < 4; ++b) s += static_cast<char>(static_cast<std::uint32_t>(p) >> (8 * b) & 0xFF);
        return s;
    }
    std::vector<std::int32_t> pointer_entries() {
        const std::string s = file_bytes("SURVEY.EPS");
        std::vector<std::int32_t> v;
        for (std::size_t k = 0; k + 4 <= s.size(); k += 4) {
            std::uint32_t u = 0;
            for (int b = 0; b < 4; ++b) u |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(s[k + b])) << (8 * b);
            v.push_back(static_cast<std::int32_t>(u));
        }
        return v;
    }
    // Opens the data set, writes the record and closes it again.
    bool write_values(std::int32_t id, const std::vector<std::string>& values, std::int32_t old_length) {
        set_values(values);
        bool ok = false;
        save_record(record_values, id, old_length, ok);
        return ok;
    }
    // Opens the data set, reads record id and closes it: the status; length and values through the table.
    int read_id(std::int32_t id, std::int32_t& length) {
        bool ok = false;
        open_data_set(ok);
        EXPECT_TRUE(ok);
        int status = -1;
        read_record(record_values, id, length, status);
        close_data_set();
        return status;
    }
};

}  // namespace talyx::testing_datastore
