// The jobs that rewrite a user's files under a failure at every write, flush, close and rename of a
// clean run, and under a disk that stays full: the files hold the old set or the new one, never a mix,
// settings change only with the new set, and no spare file is left.
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "datastore/data_file.h"
#include "datastore/definition.h"
#include "datastore/item_tables.h"
#include "datastore/store_state.h"
#include "dos/dos_files.h"
#include "maintenance/backup.h"
#include "maintenance/cleanup.h"
#include "maintenance/interchange.h"
#include "maintenance/maintenance_survey.h"
#include "program/program_state.h"
#include "support/dos_fixture.h"
#include "support/session.h"

namespace talyx {
namespace {

using Files = std::map<std::string, std::string>;  // host name below C:\ -> bytes

// The literal is split after \x0A because a hex escape takes every hex digit that follows: written
// as one string, \x0A1 would be a single escape and not an LF followed by the digit 1.
const std::string attributes_1 = test::default_attributes +
                                 "\x0A"
                                 "1";
const std::string cleaned_records = test::record_1 + test::record_2 + test::record_3;
// Each entry is the offset where a record starts in cleaned_records: 0, then the size of record 1,
// then the sizes of records 1 and 2 together. A change to the order or number of records there
// must be made here too.
const std::string cleaned_pointers =
    test::pointer_bytes({0, static_cast<std::int32_t>(test::record_1.size()),
                         static_cast<std::int32_t>(test::record_1.size() + test::record_2.size())});

// One job with its starting files and its keys. The same check judges the clean run and the runs
// under a fault, so it has to accept the old state as well as the new one and reject anything
// between them.
struct JobCase {
    const char* name;
    Files files;  // the files before the job
    std::string keys;
    std::function<void()> job;
    // Checks the files after the job (old or new set); fails the test otherwise.
    std::function<void(const Files& after)> check;
};

// prove runs a case once without faults to count its file operations, then repeats it with an
// injected fault. Each round goes through lay_out, run and snapshot, so its result depends on the
// case's files and the fault alone.
class FaultProof : public DosDriveTest {
protected:
    // Names are relative to the root, so a file in a subdirectory appears as PROG/TEMPFILE.$$P.
    // Directories themselves are not recorded.
    Files snapshot() {
        Files out;
        for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
            if (!e.is_regular_file()) continue;
            out[std::filesystem::relative(e.path(), root).string()] = test::read_host_file(e.path().string());
        }
        return out;
    }
    void lay_out(const Files& files) {
        // The data set is closed before its files are removed, so that nothing from the round
        // before still holds them open. PROG goes with the rest and is made again, because run
        // puts the work file there.
        close_data_set();
        for (const auto& e : std::filesystem::directory_iterator(root)) std::filesystem::remove_all(e.path());
        mkdir("PROG");
        for (const auto& [name, bytes] : files) put(name, bytes);
    }
    void run(const JobCase& c) {
        test::start_screen_session();
        program().current_target = "C:\\SURVEY.EDF";
        program().env.work_file = "C:\\PROG\\TEMPFILE.$$$";
        set_free_space_override('C', 10'000'000);
        // The extra RETs are for prompts that appear only when a fault strikes. A job that still
        // wants keys after them fails the test instead of hanging it.
        test::push_keys(c.keys + "<RET><RET><RET><RET><RET>");
        EXPECT_TRUE(test::run_until_keys_run_out(c.job)) << "the job waited for more keys";
        close_data_set();
        set_free_space_override('C', -1);
    }
    // No spare, kept or note file of a replacement is left behind.
    static void expect_no_spares(const Files& after) {
        // The marks are searched for in the whole relative path. The work files TEMPFILE.$$$ and
        // TEMPFILE.$$P match none of them, so the clean-up test judges those itself.
        for (const auto& [name, bytes] : after) {
            EXPECT_EQ(name.find("$SET"), std::string::npos) << name;
            EXPECT_EQ(name.find("$CPY"), std::string::npos) << name;
            EXPECT_EQ(name.find(".$$N"), std::string::npos) << name;
            EXPECT_EQ(name.find(".$$D"), std::string::npos) << name;
        }
    }
    void prove(const JobCase& c) {
        SCOPED_TRACE(c.name);
        lay_out(c.files);
        clear_faults();
        run(c);
        const Files clean = snapshot();
        c.check(clean);
        int total = 0;
        for (const FaultOp op : {FaultOp::write, FaultOp::flush, FaultOp::close, FaultOp::rename, FaultOp::sync})
            total += fault_op_count(op);
        // A clean run without any of these operations would leave nothing to fail, and the rounds
        // below would then pass without proving anything.
        EXPECT_GT(total, 0);
        for (const FaultOp op : {FaultOp::write, FaultOp::flush, FaultOp::close, FaultOp::rename, FaultOp::sync}) {
            const int calls = fault_op_count(op);
            // n goes one past calls: with calls at 3 it takes 1 to 4, and with calls at 0 there is
            // still one round.
            for (int n = 1; n <= calls + 1; ++n) {
                // A single fault lets the job's recovery work succeed afterwards, while a
                // persistent one also fails whatever the job tries next, as a full disk would.
                for (const bool persistent : {false, true}) {
                    SCOPED_TRACE(::testing::Message() << "op " << static_cast<int>(op) << " call " << n
                                                      << (persistent ? " and every later one" : ""));
                    lay_out(c.files);
                    clear_faults();
                    if (persistent) inject_persistent_fault(op, n, io::disk_write_error);
                    else inject_fault(op, n, io::disk_write_error);
                    run(c);
                    // The faults are cleared before the check because a check may use the files
                    // through the program's own code, as the import's does, and a persistent fault
                    // would still be armed there.
                    clear_faults();
                    const Files after = snapshot();
                    c.check(after);
                    expect_no_spares(after);
                    // Stopping at the first failure keeps one broken job from repeating its errors
                    // for all the remaining rounds. The traces name the case, operation and call
                    // that failed.
                    if (::testing::Test::HasFailure()) return;
                }
            }
        }
    }
};

Files survey_files() {
    return {{"SURVEY.EDF", test::survey_definition()},
            {"SURVEY.RSD", test::survey_records()},
            {"SURVEY.EPS", test::survey_pointers()}};
}

// A missing file yields a text that equals no expected contents, so a lost file shows up as a
// plain mismatch in the comparisons below.
std::string at(const Files& f, const std::string& name) {
    const auto it = f.find(name);
    return it == f.end() ? std::string("<missing>") : it->second;
}

TEST_F(FaultProof, BackupLeavesTheOldBackupSetOrTheNewOne) {
    Files before = survey_files();
    // These bytes differ from anything the backup writes, so an old file next to a new one matches
    // neither set.
    before["SAVE.BKF"] = "old definition";
    before["SAVE.BKQ"] = "old data";
    before["SAVE.BKS"] = "old!";
    JobCase c{
        "backup", before, "C:\\SAVE<RET>y", [] { run_backup(); },
        [&](const Files& after) {
            const std::vector<std::string> set = {at(after, "SAVE.BKF"), at(after, "SAVE.BKQ"), at(after, "SAVE.BKS")};
            const std::vector<std::string> old_set = {"old definition", "old data", "old!"};
            const std::vector<std::string> new_set = {test::survey_definition(), test::survey_records(),
                                                      test::survey_pointers()};
            // The three files are compared as one unit. Checking each file for old or new bytes
            // separately would let a mix pass.
            EXPECT_TRUE(set == old_set || set == new_set);
            EXPECT_EQ(at(after, "SURVEY.RSD"), test::survey_records());
            EXPECT_EQ(at(after, "SURVEY.EPS"), test::survey_pointers());
            const std::string edf = at(after, "SURVEY.EDF");
            if (edf != test::survey_definition()) {  // the base is remembered only after the set is whole
                EXPECT_EQ(edf, test::survey_definition("SURVEY", {}, "C:\\SAVE"));
                EXPECT_EQ(set, new_set);
            }
        }};
    prove(c);
}

TEST_F(FaultProof, RestoreLeavesTheOldDataSetOrTheNewOne) {
    Files before = survey_files();
    // The saved definition has other attributes than the survey's own, so the check can tell which
    // of the two is in place.
    const std::string saved_definition = test::survey_definition("SURVEY", {attributes_1, attributes_1, attributes_1});
    before["SAVE.BKF"] = saved_definition;
    before["SAVE.BKQ"] = cleaned_records;
    before["SAVE.BKS"] = cleaned_pointers;
    JobCase c{"restore", before, "C:\\SAVE<RET>", [] { run_restore(); },
              [&](const Files& after) {
                  const std::string edf = at(after, "SURVEY.EDF");
                  const std::vector<std::string> data = {at(after, "SURVEY.RSD"), at(after, "SURVEY.EPS")};
                  // The data decides which definition is due: old records and pointers need the
                  // old definition. Anything else, a missing file included, must be exactly the
                  // restored set.
                  if (data == std::vector<std::string>{test::survey_records(), test::survey_pointers()}) {
                      EXPECT_EQ(edf, test::survey_definition());
                  } else {
                      EXPECT_EQ(data, (std::vector<std::string>{cleaned_records, cleaned_pointers}));
                      // The definition with the base just used is replaced together with the other two.
                      EXPECT_EQ(edf, test::survey_definition("SURVEY", {attributes_1, attributes_1, attributes_1},
                                                             "C:\\SAVE"));
                  }
                  EXPECT_EQ(at(after, "SAVE.BKQ"), cleaned_records);
              }};
    prove(c);
}

TEST_F(FaultProof, CleanUpLeavesTheOldFilesOrTheNewOnesAndKeepsWorkFilesOnlyWithMessage5) {
    JobCase c{"clean-up", survey_files(), "y", [] { run_cleanup(); },
              [&](const Files& after) {
                  const std::vector<std::string> data = {at(after, "SURVEY.RSD"), at(after, "SURVEY.EPS")};
                  EXPECT_TRUE(data == (std::vector<std::string>{test::survey_records(), test::survey_pointers()}) ||
                              data == (std::vector<std::string>{cleaned_records, cleaned_pointers}));
                  // The clean-up changes only records and pointers, so the definition must be the
                  // same after every outcome.
                  EXPECT_EQ(at(after, "SURVEY.EDF"), test::survey_definition());
                  // Work files left behind hold the whole new files, as message 5 promises. (The work-file
                  // check's own test file stays empty when its close fails; it is no copy of anything.)
                  if (after.count("PROG/TEMPFILE.$$P") != 0) {
                      EXPECT_EQ(at(after, "PROG/TEMPFILE.$$$"), cleaned_records);
                      EXPECT_EQ(at(after, "PROG/TEMPFILE.$$P"), cleaned_pointers);
                      // While the work files are kept, the survey's records must still be the old
                      // ones: the new set exists only in the work files.
                      EXPECT_EQ(data[0], test::survey_records());
                  }
              }};
    prove(c);
}

TEST_F(FaultProof, ImportLeavesEveryRecordWithItsOldOrItsNewValues) {
    Files before = survey_files();
    before["SURVEY.CSV"] = "7,p,q\r\n8,r,s\r\n9,\"t\",u";
    // Old and new values are compared record by record, since an import stopped halfway may leave
    // ID 1 new and ID 3 old. A mix within one record matches neither row.
    const std::vector<std::vector<std::string>> old_values = {
        {"1", sj("あ"), "x"}, {"2", "bbbbbbbbb", "y"}, {"3", "", "z z"}};
    const std::vector<std::vector<std::string>> new_values = {{"7", "p", "q"}, {"8", "r", "s"}, {"9", "t", "u"}};
    JobCase c{"import", before, "<RET><RET><RET><F1><F1><F1><F10>y",
              [] {
                  ItemFlags flags{};
                  run_csv_import(flags);
              },
              [&](const Files& after) {
                  EXPECT_EQ(at(after, "SURVEY.EDF"), test::survey_definition());
                  // Read every ID back as the program would.
                  program().current_target = "C:\\SURVEY.EDF";
                  load_definition();
                  // The ASSERT macros leave only this lambda. prove notices the failure through
                  // HasFailure and ends the case.
                  ASSERT_EQ(count_records(), 3);
                  ASSERT_TRUE(open_data_set());
                  for (std::int32_t id = 1; id <= 3; ++id) {
                      std::int32_t length = 0;
                      // Starting at -1 keeps a read that never sets the status from passing as 0.
                      int status = -1;
                      read_record(store().record_values, id, length, status);
                      ASSERT_EQ(status, 0) << id;
                      const std::vector<std::string> got = {fetch_text(store().record_values, 1),
                                                            fetch_text(store().record_values, 2),
                                                            fetch_text(store().record_values, 3)};
                      // IDs count from 1 and the rows from 0: ID 3 is row 2, so it must read 3, an
                      // empty value and "z z", or else 9, t and u.
                      EXPECT_TRUE(got == old_values[static_cast<std::size_t>(id - 1)] ||
                                  got == new_values[static_cast<std::size_t>(id - 1)])
                          << id;
                  }
                  close_data_set();
              }};
    prove(c);
}

TEST_F(FaultProof, CsvExportStoresItsSettingsOnlyAfterACompleteFile) {
    const std::string csv = "1,\"" + sj("あ") + "\",\"x\"\r\n2,\"bbbbbbbbb\",\"y\"\r\n3,\"\",\"z z\"\r\n";
    const std::string a2 = test::default_attributes +
                           "\x0A"
                           "2";
    JobCase c{"CSV export", survey_files(), "<RET><RET><RET><F6><F10>",
              [] {
                  ItemFlags flags{};
                  run_csv_export(flags);
              },
              [&](const Files& after) {
                  EXPECT_EQ(at(after, "SURVEY.RSD"), test::survey_records());
                  const std::string edf = at(after, "SURVEY.EDF");
                  // With an unchanged definition the CSV file is not looked at, so it may be
                  // partial or absent. Once the settings are stored, the file must be complete.
                  if (edf != test::survey_definition()) {
                      // The remembered text is the file name, \x01, the first ID, \x02 and the
                      // last ID, here 1 and 3.
                      EXPECT_EQ(edf, test::survey_definition("SURVEY", {a2, a2, a2}, "",
                                                             "C:\\SURVEY.CSV\x01"
                                                             "1\x02"
                                                             "3"));
                      EXPECT_EQ(at(after, "SURVEY.CSV"), csv);
                  }
              }};
    prove(c);
}

}  // namespace
}  // namespace talyx
