// Inserting empty records and deleting an ID: the bytes of both files, the marker of a deleted copy, and
// every failed or killed step leaving the old data set or the new IDs.
#include <filesystem>
#include <map>

#include "datastore_fixture.h"
#include "support/kill_points.h"
#include "ui/keys.h"

namespace talyx::testing_datastore {
namespace {

// Ten records of four items, cushion 5, separator ",": record k is "k,a,b,c,*****" CR LF.
std::string example_record(int k) { return std::to_string(k) + ",a,b,c,*****\r\n"; }

class RecordIdsTest : public DataStoreTest {
protected:
    std::string old_rsd, old_eps;

    void SetUp() override {
        DataStoreTest::SetUp();
        use_layout(4, ',', 5);
        std::vector<std::int32_t> offsets;
        for (int k = 1; k <= 10; ++k) {
            offsets.push_back(static_cast<std::int32_t>(old_rsd.size()));
            old_rsd += example_record(k);
        }
        old_eps = pointer_bytes(offsets);
        put_old();
    }
    void put_old() {
        put("SURVEY.RSD", old_rsd);
        put("SURVEY.EPS", old_eps);
    }
    // What each ID leads to: the bytes from its offset up to and including the next CR LF.
    std::vector<std::string> records() {
        const std::string rsd = get("SURVEY.RSD");
        std::vector<std::string> v;
        for (std::int32_t p : pointer_entries()) {
            const std::size_t end = rsd.find("\r\n", static_cast<std::size_t>(p));
            v.push_back(end == std::string::npos ? "?" : rsd.substr(static_cast<std::size_t>(p), end + 2 - p));
        }
        return v;
    }
    bool spare_left() {
        for (const auto& e : std::filesystem::directory_iterator(root))
            if (e.path().filename().string().rfind("$CPY", 0) == 0) return true;
        return false;
    }
    bool old_set() { return get("SURVEY.RSD") == old_rsd && get("SURVEY.EPS") == old_eps; }
    // Runs the operation on the old files, answering a message with RETURN; true when it returned true.
    bool run(const std::function<bool()>& op) {
        put_old();
        test::push_keys("<RET>");
        bool ok = false;
        EXPECT_TRUE(test::run_until_keys_run_out([&] { ok = op(); }));
        while (test::run_until_keys_run_out([] { wait_key(); })) {}
        return ok;
    }
};

std::vector<std::string> example_ids(std::initializer_list<int> ks) {
    std::vector<std::string> v;
    for (int k : ks) v.push_back(k == 0 ? ",,,,*********\r\n" : example_record(k));
    return v;
}

TEST_F(RecordIdsTest, InsertAddsEmptyRecordsAtTheEndAndTheirIDsBeforeTheCurrentOne) {
    ASSERT_TRUE(insert_empty_records(5, 3));
    EXPECT_EQ(get("SURVEY.RSD"), old_rsd + ",,,,*********\r\n,,,,*********\r\n,,,,*********\r\n");
    EXPECT_EQ(records(), example_ids({1, 2, 3, 4, 0, 0, 0, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(store().record_count, 13);
    EXPECT_FALSE(spare_left());
    // A data file without its last CR LF gets it first, a torn pointer tail is left out, ID 1 works.
    old_rsd.resize(old_rsd.size() - 2);
    old_eps += "\x01\x02";
    put_old();
    ASSERT_TRUE(insert_empty_records(1, 1));
    EXPECT_EQ(get("SURVEY.RSD"), old_rsd + "\r\n,,,,*********\r\n");
    EXPECT_EQ(get("SURVEY.EPS").size(), 44u);
    EXPECT_EQ(records().front(), ",,,,*********\r\n");
}

TEST_F(RecordIdsTest, DeleteTakesTheIdOutAndMarksItsCopy) {
    ASSERT_TRUE(delete_record(5));
    EXPECT_EQ(records(), example_ids({1, 2, 3, 4, 6, 7, 8, 9, 10}));
    const std::string rsd = get("SURVEY.RSD");
    ASSERT_EQ(rsd.size(), old_rsd.size());
    EXPECT_EQ(rsd.substr(4 * 15, 15), std::string(garbage_marker) + "b,c,*****\r\n");
    EXPECT_EQ(store().record_count, 9);
    EXPECT_FALSE(spare_left());
}

TEST_F(RecordIdsTest, TheMarkerCoversWhatTheRecordsLengthAllows) {
    struct Case {
        const char* name;
        char separator;
        int items;
        std::string record;  // the copy of ID 1, followed by "x,*****" CR LF as ID 2
        std::string marked;
        bool shared;  // ID 2 leads to the same copy
    };
    const std::string m(garbage_marker, 4);
    const Case cases[] = {
        {"separator CR, one-byte first value", '\r', 2, "a\rbb\r*****\r\n", m + "\r*****\r\n", false},
        {"separator CR, empty values", '\r', 2, "\r\r*****\r\n", m + "***\r\n", false},
        {"a record of 4 bytes", ',', 1, "abc\r\n", m.substr(0, 3) + "\r\n", false},
        {"an empty cushion", ',', 1, ",\r\n", m.substr(0, 1) + "\r\n", false},
        {"an offset another ID holds", ',', 1, "abcdef,*****\r\n", "abcdef,*****\r\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        use_layout(c.items, c.separator, 5);
        const std::string second = "x,*****\r\n";
        put("SURVEY.RSD", c.record + second);
        put("SURVEY.EPS", pointer_bytes({0, c.shared ? 0 : static_cast<std::int32_t>(c.record.size())}));
        ASSERT_TRUE(delete_record(1));
        EXPECT_EQ(get("SURVEY.RSD"), c.marked + second);
        EXPECT_EQ(get("SURVEY.EPS").size(), 4u);
    }
}

TEST_F(RecordIdsTest, NothingHappensOutsideTheRecordsAndWithoutRoom) {
    EXPECT_TRUE(insert_empty_records(11, 1));
    EXPECT_TRUE(insert_empty_records(3, 0));
    EXPECT_TRUE(delete_record(11));
    EXPECT_TRUE(old_set());
    // 16 names the drive: too little room for the records and the pointer file beside the old one.
    set_free_space_override('C', 15 + 11 * 4 - 1);
    const std::string page = page_at_key_wait([] { EXPECT_FALSE(insert_empty_records(5, 1)); });
    EXPECT_TRUE(shows(page, "C ドライブの容量が足りなくなりました。")) << page;
    EXPECT_TRUE(old_set());
    EXPECT_EQ(program().data_drive_free, 0u);
}

// Every write, flush, close, rename and sync of a clean run failed in turn, and once for good: the old set
// byte for byte with no spare left, or the new IDs.
TEST_F(RecordIdsTest, AFailedStepLeavesTheOldSetOrTheNewIds) {
    struct Op {
        const char* name;
        std::function<bool()> run;
        std::vector<std::string> after;
    };
    const Op ops[] = {
        {"insert 1 at 1", [] { return insert_empty_records(1, 1); }, example_ids({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10})},
        {"insert 3 at 5", [] { return insert_empty_records(5, 3); },
         example_ids({1, 2, 3, 4, 0, 0, 0, 5, 6, 7, 8, 9, 10})},
        {"insert 1 at 10", [] { return insert_empty_records(10, 1); }, example_ids({1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 10})},
        {"delete 1", [] { return delete_record(1); }, example_ids({2, 3, 4, 5, 6, 7, 8, 9, 10})},
        {"delete 5", [] { return delete_record(5); }, example_ids({1, 2, 3, 4, 6, 7, 8, 9, 10})},
        {"delete 10", [] { return delete_record(10); }, example_ids({1, 2, 3, 4, 5, 6, 7, 8, 9})},
    };
    const FaultOp kinds[] = {FaultOp::write, FaultOp::flush, FaultOp::close, FaultOp::rename, FaultOp::sync};
    for (const Op& op : ops) {
        clear_faults();
        ASSERT_TRUE(run(op.run)) << op.name;
        std::map<FaultOp, int> counts;
        for (FaultOp k : kinds) counts[k] = fault_op_count(k);
        for (FaultOp k : kinds) {
            for (int n = 1; n <= counts[k] + 1; ++n) {
                for (bool persistent : {false, true}) {
                    SCOPED_TRACE(std::string(op.name) + " op " + std::to_string(static_cast<int>(k)) + " n " +
                                 std::to_string(n) + (persistent ? " for good" : ""));
                    clear_faults();
                    if (persistent) inject_persistent_fault(k, n, io::device_io_error);
                    else inject_fault(k, n, io::device_io_error);
                    const bool ok = run(op.run);
                    clear_faults();
                    EXPECT_FALSE(spare_left());
                    if (old_set()) {
                        EXPECT_FALSE(ok);
                    } else {
                        EXPECT_EQ(records(), op.after);
                    }
                }
            }
        }
    }
}

TEST_F(RecordIdsTest, AKillAtAnyStepLeavesEveryIdOnItsOldOrNewRecord) {
    struct Op {
        const char* name;
        std::function<bool()> run;
        std::vector<std::string> after;
    };
    const Op ops[] = {
        {"insert 1 at 5", [] { return insert_empty_records(5, 1); }, example_ids({1, 2, 3, 4, 0, 5, 6, 7, 8, 9, 10})},
        {"insert 3 at 1", [] { return insert_empty_records(1, 3); },
         example_ids({0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10})},
        {"delete 5", [] { return delete_record(5); }, example_ids({1, 2, 3, 4, 6, 7, 8, 9, 10})},
        {"delete 10", [] { return delete_record(10); }, example_ids({1, 2, 3, 4, 5, 6, 7, 8, 9})},
    };
    const std::vector<std::string> before = example_ids({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    for (const Op& op : ops) {
        SCOPED_TRACE(op.name);
        const auto kills = test::run_kill_points([&] { put_old(); },
                                                 [&] {
                                                     if (!op.run()) std::_Exit(1);
                                                 },
                                                 [&](int killed_at) {
                                                     const std::vector<std::string> now = records();
                                                     EXPECT_TRUE(now == before || now == op.after) << killed_at;
                                                     if (killed_at == 0) {
                                                         EXPECT_EQ(now, op.after);
                                                     }
                                                 });
        EXPECT_TRUE(kills.completed);
        EXPECT_GE(kills.kills, 3);
    }
}

}  // namespace
}  // namespace talyx::testing_datastore
