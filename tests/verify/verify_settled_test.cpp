// When a field and a record are settled: worked out from A, B and the journal's decisions each time.
#include <gtest/gtest.h>

#include "datastore/record_stream.h"
#include "verify_fixture.h"

namespace talyx::testing_verify {
namespace {

// Puts quotes around the value and doubles none inside it, so a value passed in must hold no quote
// mark.
std::string q(const std::string& v) { return "\"" + v + "\""; }

// A decision line by keyer "B".
std::string decision(const std::string& key, int item, const std::string& first, const std::string& typed, int d,
                     const std::string& final_value) {
    // The order is key, item, A's value when decided, the value typed for B, the decision, the
    // final value, keyer and time. Item 0 stands for a whole record that B alone has: with
    // decision 1 it is kept, with 2 dropped.
    return q(key) + "," + q(std::to_string(item)) + "," + q(first) + "," + q(typed) + "," + q(std::to_string(d)) + "," +
           q(final_value) + ",\"B\",\"1993/04/01 12:00:00\"";
}

// The counts of a tally in one line.
std::string summary(const VerifyTally& t) {
    // Verified, unverified and open count records of A; differences and open fields count fields,
    // so one open record can bring several open fields. A difference stays counted after a
    // decision settles it. The tests compare this text exactly, so new wording here needs the same
    // change in the expected texts.
    return "verified " + std::to_string(t.verified) + " unverified " + std::to_string(t.unverified) + " open " +
           std::to_string(t.open_records) + " | B alone " + std::to_string(t.second_only) + " kept " +
           std::to_string(t.kept) + " dropped " + std::to_string(t.dropped) + " undecided " +
           std::to_string(t.undecided) + " | keys " + std::to_string(t.key_problems) + " | differences " +
           std::to_string(t.differences) + " open fields " + std::to_string(t.open_fields);
}

using Records = std::vector<std::vector<std::string>>;

struct SettledCase {
    const char* name;
    Records second;
    std::vector<std::string> journal;
    std::string expected;
    // 0 matches the records by their number, 3 by the value of Q3. The last row of the table fills
    // this and the next field by position, so their order matters.
    int key_item = 0;
    Records first = test::first_entry();
};

// VerifyTest already brings in the gtest base class, so just the parameter interface is added;
// TestWithParam would bring that base in twice.
class SettledStates : public VerifyTest, public ::testing::WithParamInterface<SettledCase> {};

// A differing field is settled when the last decision on it names A's present value and its final
// value is what B holds now. With A 4 and B 5, a decision on 4 with final value 5 settles it; one
// made when A had 3 leaves it open, and so does B changed to 6 afterwards.
TEST_P(SettledStates, CountAsTheValuesAndTheLastDecisionSay) {
    const SettledCase& c = GetParam();
    // Replaces the A that SetUp wrote; just the row with keys in Q3 has another one.
    first(c.first);
    second(c.second);
    journal(c.journal, c.key_item);
    VerifyTally t;
    ASSERT_TRUE(tally(t)) << test::screen_text();
    EXPECT_EQ(summary(t), c.expected);
}

// Values of Q3: the first three are A's, the last two serve the row where B's typed value gives
// way to a third one.
const std::string kou = sj("甲"), otsu = sj("乙"), hei = sj("丙"), tei = sj("丁"), bo = sj("戊");

// In the last row 甲 pairs and 丙 is unverified. The five key problems match the five records left:
// A's 乙 and its empty key, B's two 乙 and its empty key. So a key repeated in B also keeps A's
// single record with that key from being paired.
INSTANTIATE_TEST_SUITE_P(
    Table, SettledStates,
    ::testing::Values(
        SettledCase{"equal",
                    test::first_entry(),
                    {},
                    "verified 3 unverified 0 open 0 | B alone 0 kept 0 dropped 0 undecided 0 | keys 0 | differences 0 "
                    "open fields 0"},
        SettledCase{"a_matching_decision",
                    {{"1", "5", kou}, {"1", "5", otsu}, {"2", "", hei}},
                    {decision("2", 2, "4", "5", 2, "5")},
                    "verified 3 unverified 0 open 0 | B alone 0 kept 0 dropped 0 undecided 0 | keys 0 | differences 1 "
                    "open fields 0"},
        SettledCase{"a_changed_after_it",
                    {{"1", "5", kou}, {"1", "5", otsu}, {"2", "", hei}},
                    {decision("2", 2, "3", "5", 2, "5")},
                    "verified 2 unverified 0 open 1 | B alone 0 kept 0 dropped 0 undecided 0 | keys 0 | differences 1 "
                    "open fields 1"},
        SettledCase{"b_changed_after_it",
                    {{"1", "5", kou}, {"1", "6", otsu}, {"2", "", hei}},
                    {decision("2", 2, "4", "5", 2, "5")},
                    "verified 2 unverified 0 open 1 | B alone 0 kept 0 dropped 0 undecided 0 | keys 0 | differences 1 "
                    "open fields 1"},
        SettledCase{"decision_3_with_a_not_the_final_value",
                    {{"1", "5", kou}, {"1", "4", otsu}, {"2", "", bo}},
                    {decision("3", 3, hei, tei, 3, bo)},
                    "verified 3 unverified 0 open 0 | B alone 0 kept 0 dropped 0 undecided 0 | keys 0 | differences 1 "
                    "open fields 0"},
        SettledCase{"two_decisions_the_last_counting",
                    {{"1", "5", kou}, {"1", "5", otsu}, {"2", "", hei}},
                    {decision("2", 2, "4", "5", 2, "5"), decision("2", 2, "4", "5", 1, "4")},
                    "verified 2 unverified 0 open 1 | B alone 0 kept 0 dropped 0 undecided 0 | keys 0 | differences 1 "
                    "open fields 1"},
        SettledCase{"two_decisions_the_last_settling",
                    {{"1", "5", kou}, {"1", "5", otsu}, {"2", "", hei}},
                    {decision("2", 2, "4", "5", 1, "4"), decision("2", 2, "4", "5", 2, "5")},
                    "verified 3 unverified 0 open 0 | B alone 0 kept 0 dropped 0 undecided 0 | keys 0 | differences 1 "
                    "open fields 0"},
        SettledCase{
            "b_alone_kept_dropped_and_undecided",
            {{"1", "5", kou}, {"1", "4", otsu}, {"2", "", hei}, {"1", "1", "x"}, {"2", "", "y"}, {"1", "", "z"}},
            {decision("4", 0, "", "", 1, ""), decision("5", 0, "", "", 2, "")},
            "verified 3 unverified 0 open 0 | B alone 3 kept 1 dropped 1 undecided 1 | keys 0 | differences 0 "
            "open fields 0"},
        SettledCase{"unverified",
                    {{"1", "5", kou}},
                    {},
                    "verified 1 unverified 2 open 0 | B alone 0 kept 0 dropped 0 undecided 0 | keys 0 | differences 0 "
                    "open fields 0"},
        // Keyed by Q3: B's 乙 twice, A's 丙 missing from B, and an empty key in each set.
        SettledCase{"a_repeated_or_empty_key",
                    {{"1", "4", otsu}, {"1", "4", otsu}, {"1", "5", kou}, {"2", "", ""}},
                    {},
                    "verified 1 unverified 1 open 0 | B alone 0 kept 0 dropped 0 undecided 0 | keys 5 | differences 0 "
                    "open fields 0",
                    3,
                    {{"1", "5", kou}, {"1", "4", otsu}, {"2", "", hei}, {"1", "", ""}}}),
    [](const ::testing::TestParamInfo<SettledCase>& row) { return std::string(row.param.name); });

// Everything a tally counts, in one text.
std::string whole(const VerifyTally& t) {
    std::string s =
        summary(t) + " | fields " + std::to_string(t.fields) + " bytes " + std::to_string(t.second_set_bytes);
    // Items are numbered from 1, so the entry at index 0 is printed too and stays all zeros.
    for (const ItemTally& i : t.items)
        s += " | " + std::to_string(i.compared) + " " + std::to_string(i.differences) + " " +
             std::to_string(i.first_wrong) + " " + std::to_string(i.second_wrong) + " " + std::to_string(i.both_wrong);
    for (const KeyerTally& k : t.keyers)
        s += " | " + k.name + " " + std::to_string(k.keyed) + " " + std::to_string(k.wrong);
    return s;
}

class ScannedAhead : public VerifyTest {
protected:
    void TearDown() override {
        // The setting outlives a test, so it is put back here, which also runs after a failed
        // assertion.
        set_scan_ahead({});
        VerifyTest::TearDown();
    }
};

// The reader's workers find whether each record's values lie in a row; the tally is the same as when the
// reader reads alone, with blocks that cut records, a record of B moved to the end of its file, empty values
// and decisions, differences in the items before and between decided ones, and records of B alone (record 350
// moved, with values that reopen its two decided fields).
TEST_F(ScannedAhead, TheTallyIsTheSameAsTheReaderAlonesWithBlocksCuttingRecords) {
    Records a, b;
    std::vector<std::string> lines;
    for (int id = 1; id <= 700; ++id) {
        // Q2 is empty at each fifth record, and Q3 below is 0 to 10 letters long, so record
        // lengths vary and block ends fall at different places within records.
        const std::string q1 = id % 3 == 0 ? "2" : "1", q2 = id % 5 == 0 ? "" : std::to_string(id * 37 % 1000);
        a.push_back({q1, q2, std::string(static_cast<std::size_t>(id % 11), 'v')});
        b.push_back(a.back());
        const std::string key = std::to_string(id), q3 = a.back()[2];
        // Record 7 has 259 in A and 2599 in B and stays open; record 14 has 518 and 5189, and its
        // decision settles it.
        if (id % 7 == 0) {  // Q2 differs, decided at every other one
            b.back()[1] += "9";
            if (id % 14 == 0) lines.push_back(decision(key, 2, q2, q2 + "9", 2, q2 + "9"));
        }
        // Record 20 has Q1 open and Q3 settled, so a settled field must not hide an open one
        // before it.
        if (id % 10 == 0) {  // Q3 differs, decided; at every other one Q1 differs too, before it, undecided
            b.back()[2] += "z";
            lines.push_back(decision(key, 3, q3, q3 + "z", 2, q3 + "z"));
            if (id % 20 == 0) b.back()[0] = q1 == "1" ? "2" : "1";
        }
    }
    // A ends at 700, so these 20 are B's alone: the even ones are kept, the odd ones undecided.
    for (int id = 701; id <= 720; ++id) {
        b.push_back({"1", "", "w"});
        if (id % 2 == 0) lines.push_back(decision(std::to_string(id), 0, "", "", 1, ""));
    }
    first(a);
    test::SetFiles f = test::verify_records(b);
    // Taken before the copy is appended, so it is the offset at which the copy starts.
    const auto moved = static_cast<std::uint32_t>(f.rsd.size());  // record 350's copy saved at the end
    f.rsd += test::verify_record({"1", "moved", "m"});
    // Each record has a four-byte offset in the EPS, low byte first, and record 350 is at index
    // 349. Its old text stays in the RSD, but no entry points to it.
    for (int k = 0; k < 4; ++k)
        f.eps[349 * 4 + static_cast<std::size_t>(k)] = static_cast<char>(moved >> (8 * k) & 0xFF);
    put("SURVEY2.EDF", test::verify_definition());
    put("SURVEY2.RSD", f.rsd);
    put("SURVEY2.EPS", f.eps);
    journal(lines);
    // The setting without workers must come first, since its tally is what the others are compared
    // with.
    const ScanAheadSetting settings[] = {{0, 0, 0}, {2, 512, 160}, {3, 4096, 1024}};
    std::string expected;
    for (const ScanAheadSetting& setting : settings) {
        SCOPED_TRACE(setting.block_bytes);
        set_scan_ahead(setting);
        VerifyTally t;
        ASSERT_TRUE(tally(t)) << test::screen_text();
        if (setting.workers == 0) expected = whole(t);
        else EXPECT_EQ(whole(t), expected);
    }
    // Open fields are 50 undecided Q2, 35 undecided Q1 and the two reopened in record 350, 87 in
    // all. Open records are 86, as record 350 counts once, which leaves 614 of 700 verified.
    EXPECT_EQ(expected.substr(0, expected.find(" | fields")),
              "verified 614 unverified 0 open 86 | B alone 20 kept 10 dropped 0 undecided 10 | keys 0 | differences "
              "205 open fields 87");
    // Q2 differs in 100 records and 50 have a decision for B, but record 350 no longer holds its
    // final value, hence 49 where A was wrong; for the same reason Q3 has 69 of 70.
    EXPECT_NE(expected.find(" | 0 0 0 0 0 | 700 35 0 0 0 | 700 100 49 0 0 | 700 70 69 0 0 | "), std::string::npos)
        << expected;
}

}  // namespace
}  // namespace talyx::testing_verify
