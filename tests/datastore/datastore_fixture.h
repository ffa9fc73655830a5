#pragma once
// A data set on drive C: mapped to a fresh host directory, with the item tables empty.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "datastore/data_file.h"
#include "datastore/definition.h"
#include "datastore/item_tables.h"
#include "datastore/store_state.h"
#include "dos/dos_files.h"
#include "program/environment.h"
#include "program/program_state.h"
#include "support/dos_fixture.h"
#include "support/session.h"
#include "support/snapshots.h"
#include "text/sjis.h"

namespace talyx::testing_datastore {

class DataStoreTest : public DosDriveTest {
protected:
    void SetUp() override {
        DosDriveTest::SetUp();
        test::start_session();
        set_free_space_override('C', 10'000'000);
        program().current_target = "C:\\SURVEY.EDF";
        store().definition.data_file_path = "C:\\SURVEY.RSD";
        store().definition.pointer_file_path = "C:\\SURVEY.EPS";
    }

    void TearDown() override {
        close_data_set();
        set_free_space_override('C', -1);
        DosDriveTest::TearDown();
    }

    // Runs f, which shows one message box that waits for a key: the shown page at that wait (UTF-8).
    std::string page_at_key_wait(const std::function<void()>& f) {
        const int before = test::snapshot_count();
        test::push_keys("<SNAP><RET>");
        f();
        EXPECT_EQ(test::snapshot_count(), before + 1) << "no message box waited for a key";
        return test::snapshot_count() > before ? test::snapshot(before + 1) : std::string();
    }
    // True when the page (UTF-8) shows the Shift-JIS rendering of the UTF-8 text.
    static bool shows(const std::string& page, const std::string& utf8) {
        return test::shows(page, sjis_to_utf8(sj(utf8)));
    }

    // A data set of n items with the separator and cushion length, no definition file needed.
    void use_layout(int n, char separator, int cushion) {
        store().definition.item_count = static_cast<std::int16_t>(n);
        program().env.separator = static_cast<std::uint8_t>(separator);
        program().env.cushion_length = static_cast<std::int16_t>(cushion);
    }
    void set_values(const std::vector<std::string>& values) {
        for (std::size_t i = 0; i < values.size(); ++i) {
            bool ok = store_text(store().record_values, static_cast<int>(i) + 1, values[i]);
            ASSERT_TRUE(ok);
        }
    }
    std::vector<std::string> values_of(int slots) {
        std::vector<std::string> v;
        for (int i = 1; i <= slots; ++i) v.push_back(fetch_text(store().record_values, i));
        return v;
    }
    static std::string pointer_bytes(const std::vector<std::int32_t>& offsets) {
        std::string s;
        for (std::int32_t p : offsets)
            for (int b = 0; b < 4; ++b) s += static_cast<char>(static_cast<std::uint32_t>(p) >> (8 * b) & 0xFF);
        return s;
    }
    std::vector<std::int32_t> pointer_entries() {
        const std::string s = get("SURVEY.EPS");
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
        if (!open_data_set()) return false;
        const bool ok = write_record(store().record_values, id, old_length);
        close_data_set();
        return ok;
    }
    // Opens the data set, reads record id and closes it: the status; length and values through the table.
    int read_id(std::int32_t id, std::int32_t& length) {
        bool ok = open_data_set();
        EXPECT_TRUE(ok);
        int status = -1;
        read_record(store().record_values, id, length, status);
        close_data_set();
        return status;
    }
};

}  // namespace talyx::testing_datastore
