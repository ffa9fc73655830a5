// Restore and clean-up killed at every file operation: after the next check of the data set (which
// finishes a replacement its note describes) the data set is the old one or the new one.
#include "support/kill_points.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "datastore/data_file.h"
#include "datastore/definition.h"
#include "datastore/file_set.h"
#include "maintenance/backup.h"
#include "maintenance/cleanup.h"
#include "maintenance/maintenance_survey.h"
#include "program/program_state.h"
#include "support/dos_fixture.h"
#include "support/session.h"

namespace talyx {
namespace {

// Kills a restore and a clean-up at successive file operations and checks what the next start
// would find. For each attempt the runner takes three steps from a test: lay_out builds the drive
// afresh and keys are queued, the job runs, and the check settles the data set's note before it
// reads the files. The order matters, because between the kill and the settling a replacement may
// be half done on disk. killed_at is 0 for the run that was not killed, and only there is the new
// data demanded.
const std::string cleaned_records = test::record_1 + test::record_2 + test::record_3;
const std::string cleaned_pointers =
    test::pointer_bytes({0, static_cast<std::int32_t>(test::record_1.size()),
                         static_cast<std::int32_t>(test::record_1.size() + test::record_2.size())});
// Item 1 carries the digit 1, which the current definition lacks, so a definition taken from the
// backup can be told from the old one. The literal is split after \x0A because a hex escape would
// otherwise swallow the digit that follows.
const std::string saved_definition =
    test::survey_definition("SURVEY", {test::default_attributes + "\x0A"
                                                                  "1",
                                       test::default_attributes, test::default_attributes});

class MaintenanceKillPoints : public DosDriveTest {
protected:
    // The drive is emptied first, since a killed attempt can leave staging files, a note or a
    // half-replaced set that would spoil the next one. The backup is the cleaned form of the same
    // three records, so old and new data differ in bytes while both stay valid.
    void lay_out(bool with_backup) {
        for (const auto& e : std::filesystem::directory_iterator(root)) std::filesystem::remove_all(e.path());
        mkdir("PROG");
        put("SURVEY.EDF", test::survey_definition());
        put("SURVEY.RSD", test::survey_records());
        put("SURVEY.EPS", test::survey_pointers());
        if (with_backup) {
            put("SAVE.BKF", saved_definition);
            put("SAVE.BKQ", cleaned_records);
            put("SAVE.BKS", cleaned_pointers);
        }
        test::start_screen_session();
        program().current_target = "C:\\SURVEY.EDF";
        program().env.work_file = "C:\\PROG\\TEMPFILE.$$$";
        // A fixed amount of room keeps the result independent of the free space on the host's
        // disk.
        set_free_space_override('C', 10'000'000);
    }
    // What the next start finds: the note of the data set settled, as the target check does.
    std::vector<std::string> data_set_after_next_check() {
        // Settling has to succeed at each kill point, including those where no replacement was
        // under way, and must leave no note behind.
        EXPECT_TRUE(settle_file_set_note(file_set_note_path("C:\\SURVEY.EDF")));
        EXPECT_FALSE(host_exists("SURVEY.$$N"));
        return {get("SURVEY.EDF"), get("SURVEY.RSD"), get("SURVEY.EPS")};
    }
    std::vector<std::string> old_set() {
        return {test::survey_definition(), test::survey_records(), test::survey_pointers()};
    }
};

// The data and pointer files are judged as a pair. If just one of them is still old, old_data is
// false and the other branch, which wants both new, fails on the mixture.
TEST_F(MaintenanceKillPoints, RestoreGivesTheOldOrTheNewDataSet) {
    const auto run = test::run_kill_points(
        [&] {
            lay_out(true);
            test::push_keys("C:\\SAVE<RET><RET><RET><RET>");
        },
        [] { run_restore(); },
        [&](int killed_at) {
            const std::vector<std::string> now = data_set_after_next_check();
            const bool old_data = now[1] == test::survey_records() && now[2] == test::survey_pointers();
            if (old_data) {
                EXPECT_EQ(now[0], test::survey_definition());
                // Old data is acceptable after a kill, but the run that went through must have
                // restored.
                EXPECT_NE(killed_at, 0);
            } else {
                EXPECT_EQ(now[1], cleaned_records);
                EXPECT_EQ(now[2], cleaned_pointers);
                // Two definitions are right here: the backup's own, when the kill came before the
                // base name was stored, and the same one remembering C:\SAVE, when it came later.
                EXPECT_TRUE(now[0] == saved_definition ||
                            now[0] == test::survey_definition("SURVEY",
                                                              {test::default_attributes + "\x0A"
                                                                                          "1",
                                                               test::default_attributes, test::default_attributes},
                                                              "C:\\SAVE"))
                    << now[0];
            }
            // The backup is only read, so a failed restore can be tried again from it.
            EXPECT_EQ(get("SAVE.BKQ"), cleaned_records);
        });
    EXPECT_TRUE(run.completed);
    EXPECT_GT(run.kills, 5);
}

// Clean-up replaces two files and leaves the definition alone, so the definition is compared at
// each point without alternatives.
TEST_F(MaintenanceKillPoints, CleanUpGivesTheOldOrTheNewFiles) {
    const auto run = test::run_kill_points(
        [&] {
            lay_out(false);
            test::push_keys("y<RET><RET><RET>");
        },
        [] { run_cleanup(); },
        [&](int killed_at) {
            const std::vector<std::string> now = data_set_after_next_check();
            EXPECT_EQ(now[0], test::survey_definition());
            // Comparing both files in one step rejects new pointers beside old records, whose
            // offsets would not fit.
            const std::vector<std::string> data = {now[1], now[2]};
            EXPECT_TRUE(data == (std::vector<std::string>{test::survey_records(), test::survey_pointers()}) ||
                        data == (std::vector<std::string>{cleaned_records, cleaned_pointers}))
                << killed_at;
            if (killed_at == 0) {
                EXPECT_EQ(data, (std::vector<std::string>{cleaned_records, cleaned_pointers}));
            }
        });
    EXPECT_TRUE(run.completed);
    // A run with hardly any kills would pass without having tested the replacement, so a minimum
    // is required.
    EXPECT_GT(run.kills, 5);
}

}  // namespace
}  // namespace talyx
