#pragma once
// In-process design screens: drive C: on a fresh host directory, the program's files in C:\PROG\, the
// data directory C:\, and a definition laid out by the test.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "datastore/attribute_string.h"
#include "datastore/store_state.h"
#include "machine/machine.h"
#include "machine/memory_budget.h"
#include "program/program_state.h"
#include "support/dos_fixture.h"
#include "support/session.h"
#include "support/snapshots.h"
#include "text/sjis.h"

namespace talyx::testing_design {

class DesignTest : public DosDriveTest {
protected:
    void SetUp() override {
        DosDriveTest::SetUp();
        test::start_screen_session();
        mkdir("PROG");
        program().program_dir = "C:\\PROG\\";
        program().env.data_dir = "C:\\";
        set_free_space_override('C', 10'000'000);
    }
    void TearDown() override {
        set_free_space_override('C', -1);
        DosDriveTest::TearDown();
    }

    // A definition of the given names (attributes default unless given), the identity map, its width.
    static void use_design(const std::vector<std::string>& names, const std::vector<std::string>& attrs = {}) {
        Definition& d = store().definition;
        d.item_count = static_cast<std::int16_t>(names.size());
        std::size_t longest = 0;
        for (std::size_t i = 0; i < names.size(); ++i) {
            const int item = static_cast<int>(i) + 1;
            EXPECT_TRUE(store_text(store().item_names, item, names[i]));
            EXPECT_TRUE(store_text(store().attribute_strings, item, i < attrs.size() ? attrs[i] : default_attribute()));
            longest = std::max(longest, names[i].size());
        }
        d.name_width = static_cast<std::uint8_t>(names.empty() ? 0 : longest + 1);
        set_identity_map(d);
    }
    static std::string name(int item) { return fetch_text(store().item_names, item); }
    static std::string attr(int item) { return fetch_text(store().attribute_strings, item); }
    static int map(int item) { return store().definition.new_to_old[static_cast<std::size_t>(item)]; }
    static int count() { return store().definition.item_count; }
    // Runs a screen on the keys; fails when it still wants keys after them.
    static void run_on(const std::string& keys, void (*screen)()) {
        test::push_keys(keys);
        EXPECT_TRUE(test::run_until_keys_run_out(screen)) << "the screen wanted more keys after " << keys;
    }
    // Leaves only `spare` bytes of the memory budget free.
    static void leave_free(std::int64_t spare) { set_memory_budget(pc98().mem_used + spare); }
};

}  // namespace talyx::testing_design
