// A decision with its save, and the verified set, under every failed write, flush, close and rename and a
// kill at every file operation: one message at most, the journal and B agree or the field is open again,
// and the verified set is absent or whole.
#include <gtest/gtest.h>

#include "dos/dos_files.h"
#include "program/file_set_note.h"
#include "support/kill_points.h"
#include "verify/verified_set.h"
#include "verify/verify_form.h"
#include "verify_fixture.h"

namespace talyx::testing_verify {
namespace {

const std::vector<std::vector<std::string>> second_entry = {
    {"1", "5", sj("甲")}, {"1", "5", sj("乙")}, {"2", "", sj("丙")}};

class VerifyFaults : public VerifyTest {
protected:
    std::vector<std::vector<std::string>> b_records = second_entry;

    void prepare() {
        first(test::first_entry());
        second(b_records);
        for (const char* v : {"SURVEYV.EDF", "SURVEYV.RSD", "SURVEYV.EPS", "SURVEYV.$$N"})
            if (host_exists(v)) std::filesystem::remove(root + "/" + v);
        journal({});
    }
    // Runs a job of the menu on the keys with the journal read first, as the menu runs it.
    static void run_job(const std::string& keys, void (*job_run)(VerifyJob&)) {
        fresh_session();  // no keys left over from a run before
        test::push_keys(keys);
        test::run_until_keys_run_out([job_run] {
            VerifyJob job;
            job.first_set = program().current_target;
            job.journal_path = journal_path_of(job.first_set);
            if (load_journal(job)) job_run(job);
            release_journal(job);
        });
    }
    // The form: record 2 reached with f6, its Q2 (A has 4, B 5) answered "A is right", the record left.
    static void decide() { run_job("B<RET><F6><F6>1<F6><ESC>", run_verify_form); }
    static void make_verified_set() { run_job("<RET>", run_verified_set); }

    // As the next start finds them: the journal reads and the field is settled with B holding A's value,
    // or open with B's own.
    void expect_decided_or_open() {
        VerifyTally t;
        ASSERT_TRUE(tally(t)) << test::screen_text();
        const bool decided =
            t.verified == 3 && t.open_fields == 0 && get("SURVEY2.RSD").find("1,4,") != std::string::npos;
        const bool open = t.verified == 2 && t.open_fields == 1;
        EXPECT_TRUE(decided || open) << "verified " << t.verified << " open fields " << t.open_fields;
    }
    // V absent, or its three files whole, once a replacement cut short is settled as the next start does.
    void expect_no_set_or_the_whole() {
        EXPECT_EQ(settle_data_set("C:\\SURVEYV.EDF"), SetSettle::ready);
        const test::SetFiles v = test::verify_records(test::first_entry());
        const bool none = !host_exists("SURVEYV.EDF") && !host_exists("SURVEYV.RSD") && !host_exists("SURVEYV.EPS");
        const bool whole = get("SURVEYV.EDF") == test::verify_definition() && get("SURVEYV.RSD") == v.rsd &&
                           get("SURVEYV.EPS") == v.eps;
        EXPECT_TRUE(none || whole) << get("SURVEYV.RSD");
        EXPECT_EQ(get("SURVEY2.RSD"), test::verify_records(test::first_entry()).rsd);
        VerifyTally t;
        EXPECT_TRUE(tally(t));  // the journal reads
    }

    // Each write, flush, close and rename of a run failing in turn.
    void each_failure(const std::function<void()>& run, const std::function<void()>& check,
                      const std::function<void()>& check_done) {
        prepare();
        clear_faults();
        run();
        const int counts[] = {fault_op_count(FaultOp::write), fault_op_count(FaultOp::flush),
                              fault_op_count(FaultOp::close), fault_op_count(FaultOp::rename)};
        EXPECT_EQ(program().messages_shown, 0);
        check_done();
        EXPECT_GT(counts[0], 0);
        const FaultOp ops[] = {FaultOp::write, FaultOp::flush, FaultOp::close, FaultOp::rename};
        for (int k = 0; k < 4; ++k)
            for (int n = 1; n <= counts[k]; ++n) {
                SCOPED_TRACE("failure " + std::to_string(k) + " at call " + std::to_string(n));
                prepare();
                clear_faults();
                inject_fault(ops[k], n, io::disk_write_error);
                run();  // its session starts with no message shown
                clear_faults();
                EXPECT_LE(program().messages_shown, 1);
                check();
                if (HasFailure()) return;
            }
    }
};

TEST_F(VerifyFaults, ADecisionAndItsSaveLeaveTheJournalAndBInStepOrTheFieldOpen) {
    each_failure(
        decide, [this] { expect_decided_or_open(); },
        [this] { EXPECT_EQ(get("SURVEY2.RSD"), test::verify_records(test::first_entry()).rsd); });
}

TEST_F(VerifyFaults, TheVerifiedSetIsAbsentOrWholeWhateverFails) {
    b_records = test::first_entry();
    each_failure(
        make_verified_set, [this] { expect_no_set_or_the_whole(); },
        [this] { EXPECT_EQ(get("SURVEYV.RSD"), test::verify_records(test::first_entry()).rsd); });
}

TEST_F(VerifyFaults, AKillAtAnyFileOperationOfADecisionLeavesNoFieldSettledWrongly) {
    const auto run = test::run_kill_points([this] { prepare(); }, decide, [this](int) { expect_decided_or_open(); });
    EXPECT_TRUE(run.completed);
}

TEST_F(VerifyFaults, AKillAtAnyFileOperationOfTheVerifiedSetLeavesNoSetOrTheWhole) {
    b_records = test::first_entry();
    const auto run =
        test::run_kill_points([this] { prepare(); }, make_verified_set, [this](int) { expect_no_set_or_the_whole(); });
    EXPECT_TRUE(run.completed);
}

}  // namespace
}  // namespace talyx::testing_verify
