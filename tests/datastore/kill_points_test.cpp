// The data store's rewrites killed at every file operation: the definition is the old or the new one, and
// every record ID leads to a complete record holding its old or its new values.
#include "support/kill_points.h"

#include <stdexcept>

#include "datastore/store_state.h"
#include "datastore_fixture.h"
#include "program/program_state.h"

namespace talyx::testing_datastore {
namespace {

class KillPointTest : public DataStoreTest {
protected:
    void SetUp() override {
        DataStoreTest::SetUp();
        // Three values, each followed by a comma, then five cushion bytes: "A,,BC,*****" is 11
        // bytes, 13 with its CR LF.
        use_layout(3, ',', 5);
    }
};

TEST_F(KillPointTest, TheDefinitionIsTheOldOrTheNewOneAtEveryKill) {
    const std::string old_file = "OLD\r\n0\r\n1\r\n25\r\n5\r\n,\r\n\r\n\r\n";
    const std::string new_file = "NEW\r\n1\r\nQ\r\nATTR\r\n2\r\n25\r\n5\r\n,\r\n\r\n\r\n";
    const auto run =
        test::run_kill_points([&] { put("SURVEY.EDF", old_file); },
                              [] {
                                  // The state is set from scratch in each run, so nothing left by
                                  // a killed one reaches the file. The fresh Definition also
                                  // clears the backup base and CSV settings, which gives the two
                                  // empty lines at the end of new_file.
                                  program().target_title = "NEW";
                                  store().definition = Definition{};
                                  store().definition.item_count = 1;
                                  store().definition.name_width = 2;
                                  store().definition.lines_per_screen = 25;
                                  program().env.cushion_length = 5;
                                  program().env.separator = ',';
                                  // A write that reports failure throws, so that it cannot pass
                                  // for a finished run.
                                  if (!store_text(store().item_names, 1, "Q") ||
                                      !store_text(store().attribute_strings, 1, "ATTR") || !write_definition())
                                      throw std::runtime_error("not written");
                              },
                              [&](int killed_at) {
                                  ASSERT_TRUE(host_exists("SURVEY.EDF"));
                                  const std::string now = get("SURVEY.EDF");
                                  EXPECT_TRUE(now == old_file || now == new_file) << now;
                                  // killed_at is 0 for the run that went through. Only that run
                                  // must show the new file and no temporary one; after a kill
                                  // SURVEY.$$D may be left behind.
                                  if (killed_at == 0) {
                                      EXPECT_EQ(now, new_file);
                                      EXPECT_FALSE(host_exists("SURVEY.$$D"));
                                  }
                              });
    EXPECT_TRUE(run.completed);
    EXPECT_GE(run.kills, 4);  // create, write, close, sync, rename, ...
}

struct RecordCase {
    const char* name;
    std::int32_t id;
    std::vector<std::string> values;
};

TEST_F(KillPointTest, EveryRecordIsWholeWithItsOldOrNewValuesAtEveryKill) {
    const std::string data = "A,,BC,*****\r\nQ,R,S,*****\r\n";
    const std::vector<std::vector<std::string>> old_values = {{"A", "", "BC"}, {"Q", "R", "S"}};
    // Record 1 has 11 bytes before its CR LF. "AB,X,BC," needs 8 and fits there, using up part of
    // the cushion; "ABCDE,XY,BC," needs 12 and has to move. ID 3 is one past the two existing
    // records, so it is appended.
    const RecordCase cases[] = {
        {"in place", 1, {"AB", "X", "BC"}},
        {"moved", 1, {"ABCDE", "XY", "BC"}},
        {"appended", 3, {"N", "E", "W"}},
    };
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto run = test::run_kill_points(
            [&] {
                put("SURVEY.RSD", data);
                // Record 2 starts at 13, right after the first record's CR LF.
                put("SURVEY.EPS", pointer_bytes({0, 13}));
                program().data_drive_free = 0;
            },
            [&] {
                // IDs 1 and 2 replace a record and pass its old length; the new ID 3 has none and
                // passes 0.
                if (!write_values(c.id, c.values, c.id <= 2 ? 12 : 0)) throw std::runtime_error("not written");
            },
            [&](int killed_at) {
                const std::string now = get("SURVEY.RSD");
                for (std::int32_t id = 1; id <= 3; ++id) {
                    SCOPED_TRACE(id);
                    std::int32_t length = 0;
                    const int status = read_id(id, length);
                    // Status 100 is accepted for ID 3 as long as it was not added: in the cases
                    // that write another ID, and after a kill in the append case. The finished
                    // append must find it.
                    if (id == 3 && status == 100 && (c.id != 3 || killed_at != 0)) continue;  // not added
                    ASSERT_EQ(status, 0);
                    const std::vector<std::string> got = values_of(3);
                    const std::int32_t at = pointer_entries()[static_cast<std::size_t>(id - 1)];
                    EXPECT_NE(now.substr(static_cast<std::size_t>(at), 4), "\xBA\xDE\xD0\x24");  // no garbage
                    // No value here contains a CR, so the first one after the record's start is
                    // its end.
                    const std::size_t end = now.find('\r', static_cast<std::size_t>(at));
                    ASSERT_NE(end, std::string::npos);
                    EXPECT_EQ(now.substr(end, 2), "\r\n");  // complete up to its CR LF
                    // New values count only for the ID being written, old ones only for IDs 1 and
                    // 2. Once the run has finished, the written ID must no longer show its old
                    // values, while the other records must still show theirs.
                    const bool is_new = id == c.id && got == c.values;
                    const bool is_old = id <= 2 && got == old_values[static_cast<std::size_t>(id - 1)];
                    EXPECT_TRUE(is_new || (is_old && !(killed_at == 0 && id == c.id)))
                        << got[0] << "," << got[1] << "," << got[2];
                }
            });
        EXPECT_TRUE(run.completed);
        EXPECT_GE(run.kills, 2);
    }
}

}  // namespace
}  // namespace talyx::testing_datastore
