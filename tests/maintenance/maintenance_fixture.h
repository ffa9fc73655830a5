#pragma once
// An in-process session on the fixture data set: drive C: on a fresh host directory holding
// C:\SURVEY.EDF/.RSD/.EPS, the current target and the work file C:\PROG\TEMPFILE.$$$ set, room on C:.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "maintenance/maintenance_survey.h"
#include "program/program_state.h"
#include "support/dos_fixture.h"
#include "support/session.h"

namespace talyx::test {

class SurveyDriveTest : public DosDriveTest {
protected:
    void SetUp() override {
        DosDriveTest::SetUp();
        mkdir("PROG");
        put("SURVEY.EDF", survey_definition());
        put("SURVEY.RSD", survey_records());
        put("SURVEY.EPS", survey_pointers());
        start_screen_session();
        program().current_target = "C:\\SURVEY.EDF";
        program().env.work_file = "C:\\PROG\\TEMPFILE.$$$";
        set_free_space_override('C', 10'000'000);
    }
    void TearDown() override {
        for (const char letter : {'C', 'D'}) set_free_space_override(letter, -1);
        DosDriveTest::TearDown();
    }
    // Runs body (a job or the maintenance menu) on keys, which must end it: the pages of the snapshots
    // the keys took, joined.
    std::string run_on_keys(const std::string& keys, const std::function<void()>& body) {
        const int before = snapshot_count();
        push_keys(keys);
        EXPECT_TRUE(run_until_keys_run_out(body)) << "the screen wanted more keys";
        std::string pages;
        for (const std::string& s : snapshots_since(before)) pages += s;
        return pages;
    }
    std::vector<std::string> data_set() { return {get("SURVEY.EDF"), get("SURVEY.RSD"), get("SURVEY.EPS")}; }
};

}  // namespace talyx::test
