#pragma once
// The entry screen in-process: the survey on drive C: (a fresh host directory), the current target
// naming it, the screen session of the program, and readers of what the form shows.
#include <cstdint>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "datastore/data_file.h"
#include "datastore/store_state.h"
#include "dos/dos_files.h"
#include "entry/data_entry.h"
#include "entry_survey.h"
#include "machine/console_driver.h"
#include "program/program_state.h"
#include "support/dos_fixture.h"
#include "support/session.h"
#include "ui/ui_state.h"

namespace talyx::testing_entry {

class EntryTest : public DosDriveTest {
protected:
    test::SurveyFiles before;

    void SetUp() override {
        DosDriveTest::SetUp();
        test::start_screen_session();
        program().current_target = "C:\\DATA\\SURVEY.EDF";
        program().env.entry_background = 1;
        set_free_space_override('C', 10'000'000);
        put_survey(test::survey_files());
    }
    void TearDown() override {
        close_data_set();
        set_free_space_override('C', -1);
        DosDriveTest::TearDown();
    }
    void put_survey(const test::SurveyFiles& files) {
        before = files;
        put("DATA/SURVEY.EDF", files.edf);
        put("DATA/SURVEY.RSD", files.rsd);
        put("DATA/SURVEY.EPS", files.eps);
    }
    std::string rsd() { return get("DATA/SURVEY.RSD"); }
    std::string eps() { return get("DATA/SURVEY.EPS"); }
    bool files_unchanged() { return rsd() == before.rsd && eps() == before.eps; }

    // Runs the screen on the keys: true when it returned, false when it still waited for a key.
    static bool run_entry(const std::string& keys) {
        test::push_keys(keys);
        return test::run_until_keys_run_out([] { run_data_entry(); });
    }

    // What the form shows while it waits: the ID of row 2, the item on the first list row, and the item
    // whose field holds the cursor.
    static int shown_id() {
        const std::string row = test::row_text(2);
        const std::size_t at = row.find("[ ID = ");
        return at == std::string::npos ? -1 : std::atoi(row.c_str() + at + 7);
    }
    static int top_item() { return std::atoi(test::row_text(3, 2, 4).c_str()); }
    static int cursor_item() { return top_item() + cursor_row() - 3; }
};

}  // namespace talyx::testing_entry
