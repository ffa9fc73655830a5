#pragma once
// The verification in-process: A (C:\SURVEY.EDF), B (C:\SURVEY2.EDF) and the journal on a fresh drive C:,
// the screen session of the program, and the tally of a whole pass as the menu counts it.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "datastore/store_state.h"
#include "program/program_state.h"
#include "support/dos_fixture.h"
#include "support/session.h"
#include "verify/verify_job.h"
#include "verify/verify_pass.h"
#include "verify/verify_sets.h"
#include "verify/verify_tally.h"
#include "verify_survey.h"

namespace talyx::testing_verify {

class VerifyTest : public DosDriveTest {
protected:
    void SetUp() override {
        DosDriveTest::SetUp();
        fresh_session();
        set_free_space_override('C', 10'000'000);
        first(test::first_entry());
    }
    // A fresh session (no keys, every state reset) on A as the target.
    static void fresh_session() {
        test::start_screen_session();
        program().current_target = "C:\\SURVEY.EDF";
        program().env.work_file = "C:\\TEMPFILE.$$$";
        program().env.data_dir = "C:\\";
    }
    void TearDown() override {
        set_free_space_override('C', -1);
        DosDriveTest::TearDown();
    }
    void first(const std::vector<std::vector<std::string>>& records) { set("SURVEY", records); }
    void second(const std::vector<std::vector<std::string>>& records) { set("SURVEY2", records); }
    void set(const std::string& base, const std::vector<std::vector<std::string>>& records) {
        put(base + ".EDF", test::verify_definition());
        const test::SetFiles f = test::verify_records(records);
        put(base + ".RSD", f.rsd);
        put(base + ".EPS", f.eps);
    }
    void journal(const std::vector<std::string>& lines, int key_item = 0, int keyer_item = 0) {
        put("SURVEY.VFY", test::verify_journal(lines, key_item, keyer_item));
    }

    // The journal read and a whole pass counted, as the menu's status row is; false when either failed.
    bool tally(VerifyTally& t, const TallyListing& listing = {}) {
        VerifyJob job;
        job.first_set = program().current_target;
        job.journal_path = journal_path_of(job.first_set);
        if (!load_journal(job)) return false;
        VerifyPair pair;
        if (!open_pair(job.settings, LockKind::shared, pair)) return false;
        PassIndex index;
        PassFailure failure;
        PassEnd end = build_indexes(pair, job.settings, index, failure);
        if (end == PassEnd::done) end = tally_pass(job, pair, index, t, listing, nullptr, failure);
        release_indexes(index);
        release_journal(job);
        return end == PassEnd::done;
    }
};

}  // namespace talyx::testing_verify
