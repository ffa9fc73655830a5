// Every write of a record rewrite, move and append fails in turn: the pointer entries still lead to
// complete records, and the record under the ID is the old one or the new one.
#include "datastore_fixture.h"
#include "program/program_state.h"

namespace talyx::testing_datastore {
namespace {

class WriteFaultTest : public DataStoreTest {
protected:
    const std::string first = "A,,BC,*****\r\n";
    const std::string second = "Q,R,S,*****\r\n";

    void SetUp() override {
        DataStoreTest::SetUp();
        use_layout(3, ',', 5);
    }
    void reset_files() {
        put("SURVEY.RSD", first + second);
        put("SURVEY.EPS", pointer_bytes({0, 13}));
        program().data_drive_free = 0;
        clear_faults();
    }
    // Every entry points at the first byte of a record that ends in CR LF.
    void expect_sound_pointers() {
        const std::string data = get("SURVEY.RSD");
        for (std::int32_t p : pointer_entries()) {
            SCOPED_TRACE(p);
            ASSERT_GE(p, 0);
            ASSERT_LT(static_cast<std::size_t>(p), data.size());
            EXPECT_TRUE(p == 0 || data[static_cast<std::size_t>(p) - 1] == '\n');
            EXPECT_NE(data.substr(static_cast<std::size_t>(p), 4), "\xBA\xDE\xD0\x24");
            const std::size_t cr = data.find('\r', static_cast<std::size_t>(p));
            ASSERT_NE(cr, std::string::npos);
            EXPECT_EQ(data.substr(cr, 2), "\r\n");
        }
    }
};

struct Scenario {
    const char* name;
    std::int32_t id;
    std::vector<std::string> values;
    std::vector<std::string> old_values;  // empty: a new record
};

TEST_F(WriteFaultTest, EachFailedWriteLeavesTheOldOrTheNewRecord) {
    const Scenario scenarios[] = {
        {"in place", 1, {"AB", "X", "BC"}, {"A", "", "BC"}},
        {"moved", 1, {"ABCDE", "XY", "BC"}, {"A", "", "BC"}},
        {"appended", 3, {"N", "E", "W"}, {}},
    };
    for (const Scenario& s : scenarios) {
        for (FaultOp op : {FaultOp::write, FaultOp::flush}) {
            // A clean run counts the operations of this kind the write makes.
            reset_files();
            ASSERT_TRUE(write_values(s.id, s.values, s.old_values.empty() ? 0 : 12));
            const int calls = fault_op_count(op);
            ASSERT_GT(calls, 0);
            for (int nth = 1; nth <= calls; ++nth) {
                SCOPED_TRACE(std::string(s.name) + (op == FaultOp::write ? " write " : " flush ") +
                             std::to_string(nth));
                reset_files();
                inject_fault(op, nth, io::disk_write_error);
                EXPECT_FALSE(write_values(s.id, s.values, s.old_values.empty() ? 0 : 12));
                clear_faults();
                expect_sound_pointers();

                std::int32_t length = 0;
                const int status = read_id(s.id, length);
                if (s.old_values.empty() && status == 100) continue;  // the new record was not added
                ASSERT_EQ(status, 0);
                const std::vector<std::string> got = values_of(3);
                EXPECT_TRUE(got == s.values || got == s.old_values) << got[0] << "," << got[1] << "," << got[2];
                EXPECT_EQ(read_id(2, length), 0);
                EXPECT_EQ(values_of(3), (std::vector<std::string>{"Q", "R", "S"}));
            }
        }
    }
}

// A failed append, or a failed pointer write after it, leaves both files as they were: no partial copy
// and no unmarked copy that nothing points at (the pointer rebuild would take it for a record).
TEST_F(WriteFaultTest, FailedAppendLeavesNoPartialCopy) {
    const Scenario scenarios[] = {
        {"moved", 1, {"ABCDE", "XY", "BC"}, {"A", "", "BC"}},
        {"appended", 3, {"N", "E", "W"}, {}},
    };
    for (const Scenario& s : scenarios) {
        for (FaultOp op : {FaultOp::write, FaultOp::flush}) {
            for (int nth : {1, 2}) {  // the new copy, then the pointer entry
                SCOPED_TRACE(std::string(s.name) + (op == FaultOp::write ? " write " : " flush ") +
                             std::to_string(nth));
                reset_files();
                inject_fault(op, nth, io::disk_write_error);
                EXPECT_FALSE(write_values(s.id, s.values, s.old_values.empty() ? 0 : 12));
                clear_faults();
                EXPECT_EQ(get("SURVEY.RSD"), first + second);
                EXPECT_EQ(get("SURVEY.EPS"), pointer_bytes({0, 13}));
            }
        }
    }
}

// A pass of record writes gathers the in-place rewrites: it writes the same bytes as record by record,
// a failed flush of the gathered run fails the write that asked for it (or the end of the pass), and
// every ID keeps its old or its new record.
TEST_F(WriteFaultTest, APassWritesTheSameBytesAndEachFailedFlushFailsAWrite) {
    const std::vector<std::vector<std::string>> new_values = {{"AB", "X", "BC"}, {"Q", "", "T"}, {"N", "E", "W"}};
    const std::vector<std::vector<std::string>> old_values = {{"A", "", "BC"}, {"Q", "R", "S"}};
    auto run = [&](bool pass) {
        EXPECT_TRUE(open_data_set());
        if (pass) begin_record_pass();
        bool ok = true;
        for (std::int32_t id = 1; id <= 3 && ok; ++id) {
            set_values(new_values[static_cast<std::size_t>(id - 1)]);
            ok = write_record(store().record_values, id, id <= 2 ? 12 : 0);
        }
        if (pass && !end_record_pass()) ok = false;
        close_data_set();
        return ok;
    };
    reset_files();
    ASSERT_TRUE(run(false));
    const std::string data = get("SURVEY.RSD"), pointers = get("SURVEY.EPS");
    reset_files();
    ASSERT_TRUE(run(true));
    EXPECT_EQ(get("SURVEY.RSD"), data);
    EXPECT_EQ(get("SURVEY.EPS"), pointers);
    const int flushes = fault_op_count(FaultOp::flush);
    ASSERT_GE(flushes, 3);  // the run of both rewrites, the appended copy, its pointer entry
    for (int nth = 1; nth <= flushes; ++nth) {
        SCOPED_TRACE(nth);
        reset_files();
        inject_fault(FaultOp::flush, nth, io::disk_write_error);
        EXPECT_FALSE(run(true));
        clear_faults();
        expect_sound_pointers();
        std::int32_t length = 0;
        for (std::int32_t id = 1; id <= 2; ++id) {
            ASSERT_EQ(read_id(id, length), 0) << id;
            const std::vector<std::string> got = values_of(3);
            EXPECT_TRUE(got == new_values[static_cast<std::size_t>(id - 1)] ||
                        got == old_values[static_cast<std::size_t>(id - 1)])
                << id << ": " << got[0] << "," << got[1] << "," << got[2];
        }
        const int status = read_id(3, length);
        if (status != 100) {
            ASSERT_EQ(status, 0);
            EXPECT_EQ(values_of(3), new_values[2]);
        }
    }
}

}  // namespace
}  // namespace talyx::testing_datastore
