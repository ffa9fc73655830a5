// Every write, flush and close of a save made from the screen fails in turn: the ID keeps the old record
// or gets the new one, never a mix, and after a failure the typed values are still on screen. A close
// comes after the save's flushes, so a failing close loses nothing and has nothing to tell.
#include "entry_fixture.h"

namespace talyx::testing_entry {
namespace {

using SaveFaultsTest = EntryTest;

// The record the pointer entry of id leads to, up to and including its CR LF ("" when there is none).
std::string record_of(const std::string& rsd, const std::string& eps, int id) {
    const std::size_t at = static_cast<std::size_t>(id - 1) * 4;
    if (eps.size() < at + 4) return "";
    std::uint32_t offset = 0;
    for (int b = 0; b < 4; ++b) offset |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(eps[at + b])) << (8 * b);
    if (offset >= rsd.size() || (offset > 0 && rsd[offset - 1] != '\n')) return "<not at a record start>";
    const std::size_t end = rsd.find("\r\n", offset);
    return end == std::string::npos ? "<no end>" : rsd.substr(offset, end + 2 - offset);
}

TEST_F(SaveFaultsTest, EachFailedWriteFlushOrCloseLeavesTheOldOrTheNewRecord) {
    const std::string old3 = test::survey_record(3);
    struct Scenario {
        const char* name;
        std::string keys;  // from item 1 of ID 3
        int id;
        std::string old_record, new_record;
        std::string shown;  // row 3 while the failed record stays on screen
    };
    const Scenario scenarios[] = {
        {"in place", "<DEL>", 3, old3, "1,32,33," + std::string(27, ',') + "******\r\n", "    1] Q1･･ 1"},
        {"moved", "abcdef", 3, old3, "abcdef" + old3, "    1] Q1･･ abcdef31"},
        {"new", "<F3><DEL><DEL>99<RET>abc", 11, "", "abc" + test::empty_survey_record(), "    1] Q1･･ abc"},
    };
    for (const Scenario& s : scenarios) {
        for (FaultOp op : {FaultOp::write, FaultOp::flush, FaultOp::close}) {
            const std::string keys = "<F3><DEL><DEL>3<RET>" + s.keys + "<F8><F2><RET><SNAP><F10>";
            test::start_screen_session();
            program().current_target = "C:\\DATA\\SURVEY.EDF";
            put_survey(before);
            clear_faults();
            ASSERT_TRUE(run_entry(keys));
            const int calls = fault_op_count(op);
            ASSERT_GT(calls, 0);
            int told = 0;
            for (int nth = 1; nth <= calls; ++nth) {
                SCOPED_TRACE(std::string(s.name) +
                             (op == FaultOp::write   ? " write "
                              : op == FaultOp::flush ? " flush "
                                                     : " close ") +
                             std::to_string(nth));
                test::start_screen_session();
                program().current_target = "C:\\DATA\\SURVEY.EDF";
                put_survey(before);
                clear_faults();
                inject_fault(op, nth, io::disk_write_error);
                const int shown = program().messages_shown;
                ASSERT_TRUE(run_entry(keys));
                clear_faults();
                const std::string got = record_of(rsd(), eps(), s.id);
                EXPECT_TRUE(got == s.old_record || got == s.new_record) << got;
                if (op == FaultOp::close) {
                    EXPECT_EQ(got, s.new_record);
                }
                for (int id : {1, 2, 4, 10}) EXPECT_EQ(record_of(rsd(), eps(), id), test::survey_record(id)) << id;
                // A failure is told once, and then the record is still the one typed.
                if (program().messages_shown == shown) continue;
                ++told;
                EXPECT_EQ(program().messages_shown, shown + 1);
                ASSERT_EQ(test::snapshot_count(), 1);
                EXPECT_NE(test::snapshot(1).find("[ ID = " + std::to_string(s.id) + " ]"), std::string::npos);
                EXPECT_NE(test::snapshot(1).find(s.shown + "\n"), std::string::npos) << test::snapshot(1);
            }
            if (op != FaultOp::close) {
                EXPECT_GT(told, 0) << s.name;
            }
        }
    }
}

}  // namespace
}  // namespace talyx::testing_entry
