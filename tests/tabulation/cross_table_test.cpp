// The cross table in-process: cells per combination, their order and statistics, the layout of the
// keys and the lines each output form receives, byte for byte.
#include "tabulation/cross_table.h"

#include <gtest/gtest.h>

#include "machine/machine.h"
#include "machine/memory_budget.h"
#include "support/session.h"
#include "tabulation/cross_output.h"
#include "text/sjis.h"

namespace talyx {
namespace {

CrossEntry entry(int item, int method, double step = 0, double base = 0) {
    CrossEntry e;
    e.item = item;
    e.method = method;
    e.step = step;
    e.base = base;
    return e;
}

CrossSet set_of(std::vector<CrossEntry> axes, int summary_rule = 0) {
    CrossSet s;
    s.entries = std::move(axes);
    if (summary_rule != 0) {
        CrossEntry e = entry(9, cross_method::summary);
        e.rule = summary_rule;
        s.entries.push_back(e);
        s.has_summary = true;
    }
    return s;
}

bool no_stop(void*) { return true; }

// One record: the values of the axes, then (with a summary item) the summary value.
using Record = std::vector<std::string>;

class CrossTableTest : public ::testing::Test {
protected:
    void SetUp() override { test::start_session(); }
    void TearDown() override { release_cross_keys(table); }

    void count(const CrossSet& set, const std::vector<Record>& records) {
        clear_cross_table(table, axis_count(set));
        for (const Record& r : records) {
            std::vector<std::string_view> values(r.begin(), r.begin() + axis_count(set));
            std::string_view summary = set.has_summary ? std::string_view(r.back()) : std::string_view();
            ASSERT_EQ(add_cross_record(table, set, values, summary, no_stop, nullptr), CrossAdd::done);
        }
        finish_cross_table(table, set);
    }
    // The keys as written, in sorted order.
    std::vector<std::string> keys() const {
        std::vector<std::string> k;
        for (int i : table.order) k.push_back(table.cells[static_cast<std::size_t>(i)].shown_key);
        return k;
    }
    std::vector<std::int32_t> counts() const {
        std::vector<std::int32_t> c;
        for (int i : table.order) c.push_back(table.cells[static_cast<std::size_t>(i)].count);
        return c;
    }
    CrossTable table;
};

using Keys = std::vector<std::string>;

TEST_F(CrossTableTest, TwoDecomposedAxesYieldACellPerCombinationFirstAxisFastest) {
    CrossSet set = set_of({entry(1, cross_method::decompose), entry(2, cross_method::decompose)});
    count(set, {{"12", "AB"}});
    // Met in the order 1/A, 2/A, 1/B, 2/B; written sorted.
    ASSERT_EQ(table.used, 4);
    EXPECT_EQ(table.order, (std::vector<int>{0, 2, 1, 3}));
    EXPECT_EQ(keys(), (Keys{"1/A", "1/B", "2/A", "2/B"}));
    EXPECT_EQ(counts(), (std::vector<std::int32_t>{1, 1, 1, 1}));
}

TEST_F(CrossTableTest, CategoriesOfEachMethodAndTheirColumns) {
    struct Case {
        const char* name;
        CrossSet set;
        std::vector<Record> records;
        Keys keys;
        std::vector<std::int32_t> counts;
    };
    const Case cases[] = {
        {"an empty decomposed value is a blank; short categories are padded to their column",
         set_of({entry(1, cross_method::decompose), entry(2, cross_method::as_is)}),
         {{"135", "A"}, {"1", ""}, {"", "A"}, {"1", "ABC"}},
         {" /A  ", "1/   ", "1/A  ", "1/ABC", "3/A  ", "5/A  "},
         {1, 1, 1, 1, 1, 1}},
        {"rank patterns group by position; values of other lengths differ",
         set_of({entry(1, cross_method::rank)}),
         {{"12"}, {"123"}, {"1"}},
         {"1  ", "1* ", "1**", "*2 ", "*2*", "**3"},
         {1, 1, 1, 1, 1, 1}},
        {"class labels sort as text: 100 before 20",
         set_of({entry(1, cross_method::classes, 10, 0)}),
         {{"25"}, {"105"}, {"29.5"}},
         {sj("100～<110"), sj("20～<30  ")},
         {1, 2}},
        {"empty, invalid and below the base",
         set_of({entry(1, cross_method::classes, 2.5, 1)}),
         {{""}, {"x"}, {"0.5"}, {"3.6"}, {"12 "}},
         {sj("1 未満    "), sj("3.5～<6   "), sj("空のデータ"), sj("無効データ")},
         {1, 1, 1, 2}},
        {"a negative step follows the formula",
         set_of({entry(1, cross_method::classes, -10, 0)}),
         {{"25"}},
         {sj("20～<10")},
         {1}},
        {"a quotient far beyond the integer range stays a real",
         set_of({entry(1, cross_method::classes, 1e-30, 0)}),
         {{"1e20"}},
         {sj("1.0000000000E+20～<1.0000000000E+20")},
         {1}},
        {"a quotient beyond the reals: the bound from the remainder, never inf",
         set_of({entry(1, cross_method::classes, 1e-300, 0)}),
         {{"1e38"}},
         {sj("1.0000000000E+38～<1.0000000000E+38")},
         {1}},
        {"as-is values differing in trailing blanks are two cells",
         set_of({entry(1, cross_method::as_is)}),
         {{"a"}, {"a "}, {"a"}},
         {"a ", "a "},
         {2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        count(c.set, c.records);
        EXPECT_EQ(keys(), c.keys);
        EXPECT_EQ(counts(), c.counts);
    }
}

TEST_F(CrossTableTest, KeysOfTotalWidth255OrMoreAreNotPadded) {
    CrossSet set = set_of({entry(1, cross_method::as_is), entry(2, cross_method::as_is)});
    const std::string x(200, 'x'), z(60, 'z');
    count(set, {{x, "1"}, {"y", z}});
    EXPECT_EQ(keys(), (Keys{x + "/1", "y/" + z}));
    // One column short of 255: padded.
    count(set, {{std::string(192, 'x'), "1"}, {"y", z}});
    EXPECT_EQ(keys(),
              (Keys{std::string(192, 'x') + "/1" + std::string(59, ' '), "y" + std::string(191, ' ') + "/" + z}));
}

TEST_F(CrossTableTest, The999thKeyAndLaterGoToOtherAndLongKeysToLengthOver) {
    CrossSet set = set_of({entry(1, cross_method::as_is), entry(2, cross_method::as_is)});
    std::vector<Record> records;
    const std::string long_value(248, 'L');  // 248 + 1 + 1 + 1 = 251 bytes: too long
    records.push_back({long_value, "a"});
    for (int i = 0; i < 1000; ++i) records.push_back({std::to_string(1000 + i), "a"});
    records.push_back({long_value, "b"});
    records.push_back({std::string(247, 'S'), "a"});  // exactly 250: an ordinary cell, but none is free
    count(set, records);
    ASSERT_EQ(table.order.size(), 999u);
    Keys k = keys();
    // Columns of 248 and 1 (total 251): ordinary keys are padded, the two specials are not.
    EXPECT_EQ(k[0], "1000" + std::string(244, ' ') + "/a");
    EXPECT_EQ(k[996], "1996" + std::string(244, ' ') + "/a");  // the 997 cells after the long-key cell
    // The two special cells last, in the order of their texts.
    EXPECT_EQ(k[997], sj("その他"));
    EXPECT_EQ(k[998], sj("データ長さオーバー"));
    std::vector<std::int32_t> c = counts();
    EXPECT_EQ(c[997], 3 + 1);  // 1997, 1998, 1999 and the 250-byte key
    EXPECT_EQ(c[998], 2);
}

// Identities of up to 7 bytes are looked up as numbers, longer ones as bytes: around that length, with
// bytes 00h and FFh and values that differ only in length, every combination gets its own cell in the
// order met, with the identity bytes of its categories.
TEST_F(CrossTableTest, ShortAndLongIdentitiesFindTheSameCells) {
    struct Case {
        std::vector<CrossEntry> axes;
        std::vector<Record> records;  // met in this order; each record is one combination
    };
    const std::string nul(1, '\0');
    const std::vector<Case> cases = {
        // as-is: identities of 2 + 1 .. 2 + 7 bytes, "" and NUL, 5 and 6 bytes of a value
        {{entry(1, cross_method::as_is), entry(2, cross_method::as_is)},
         {{"", ""},
          {nul, ""},
          {"", nul},
          {nul + nul, ""},
          {"abcde", ""},
          {"abcde", "f"},
          {"abcdef", ""},
          {"abcde", "\xFF"},
          {"\xFF\xFF\xFF\xFF\xFF", "\xFF"},
          {"ab", "cdefg"}}},
        // longer values, hashed eight bytes at a time: differing in the last byte, the ninth, the first
        {{entry(1, cross_method::as_is), entry(2, cross_method::decompose)},
         {{"abcdefgh", "1"},
          {"abcdefgi", "1"},
          {"abcdefghi", "1"},
          {"abcdefghj", "1"},
          {"bbcdefgh", "1"},
          {std::string(16, 'x'), "1"},
          {std::string(16, 'x') + nul, "1"},
          {std::string(17, 'x'), "1"}}},
        // rank axes of one byte (3 bytes each): 6 bytes, and 9 with a third axis
        {{entry(1, cross_method::rank), entry(2, cross_method::rank)}, {{"a", "b"}, {"\xFF", nul}, {nul, "\xFF"}}},
        {{entry(1, cross_method::rank), entry(2, cross_method::rank), entry(3, cross_method::rank)},
         {{"a", "b", "c"}, {"a", "b", nul}}},
        // seven decomposed bytes (7) and eight (8)
        {{entry(1, cross_method::decompose), entry(2, cross_method::decompose), entry(3, cross_method::decompose),
          entry(4, cross_method::decompose), entry(5, cross_method::decompose), entry(6, cross_method::decompose),
          entry(7, cross_method::as_is)},
         {{"a", "b", "c", "d", "e", "f", ""},
          {"a", "b", "c", "d", "e", "f", "g"},
          {"a", "b", "c", "d", "e", "f", nul}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.axes.size());
        CrossSet set = set_of(c.axes);
        std::vector<Record> twice = c.records;
        twice.insert(twice.end(), c.records.begin(), c.records.end());
        count(set, twice);
        ASSERT_EQ(table.used, static_cast<int>(c.records.size()));
        for (std::size_t i = 0; i < c.records.size(); ++i) {
            std::string id;
            for (std::size_t k = 0; k < c.axes.size(); ++k) {
                const std::string& v = c.records[i][k];
                if (c.axes[k].method == cross_method::decompose) id += v;
                else if (c.axes[k].method == cross_method::rank)
                    id += std::string{static_cast<char>(v.size()), '\0'} + v;
                else id += static_cast<char>(v.size()) + v;
            }
            EXPECT_EQ(table.cells[i].id, id) << i;
            EXPECT_EQ(table.cells[i].count, 2) << i;
        }
    }
}

TEST_F(CrossTableTest, MarkerBytesInTheDataAreOrdinaryBytes) {
    // FFh inside a value, FEh at its start and FDh kept in a rank pattern.
    CrossSet set = set_of({entry(1, cross_method::as_is), entry(2, cross_method::rank)});
    count(set, {{"\xFF"
                 "a",
                 "\xFD"
                 "1"},
                {"\xFE", "1"},
                {"a\xFF", "\xFD"}});
    EXPECT_EQ(keys(), (Keys{"a\xFF/\xFD ", "\xFE /1 ",
                            "\xFF"
                            "a/*1",
                            "\xFF"
                            "a/\xFD*"}));
}

TEST_F(CrossTableTest, SummaryStatisticsPerCell) {
    CrossSet set = set_of({entry(1, cross_method::as_is)}, 1);
    // "1e39" is beyond the 6-byte real's range: no number.
    count(set, {{"a", ""}, {"a", ""}, {"b", "7"}, {"c", "3"}, {"c", "1e39"}, {"c", "5"}, {"c", "10"}});
    using Stats = std::array<std::string, 8>;
    const CrossCell& a = table.cells[static_cast<std::size_t>(table.order[0])];
    EXPECT_EQ(cross_statistics(a), (Stats{"2", "0", "0", "0", "0", "0", "0", "0"}));
    const CrossCell& b = table.cells[static_cast<std::size_t>(table.order[1])];
    EXPECT_EQ(cross_statistics(b), (Stats{"0", "1", "7", "7", "7", "7", "0", "0"}));
    const CrossCell& c = table.cells[static_cast<std::size_t>(table.order[2])];
    EXPECT_EQ(cross_statistics(c), (Stats{"1", "3", "10", "3", "18", "6", "13", "3.605551"}));

    // Rule 2: an empty value is 0.
    set = set_of({entry(1, cross_method::as_is)}, 2);
    count(set, {{"a", ""}, {"a", "4"}});
    EXPECT_EQ(cross_statistics(table.cells[0]), (Stats{"0", "2", "4", "0", "4", "2", "8", "2.828427"}));
}

TEST_F(CrossTableTest, KeyStorageChargesTheHeapAndFailsWhenItRunsOut) {
    CrossSet set = set_of({entry(1, cross_method::as_is)});
    clear_cross_table(table, 1);
    const std::int64_t before = pc98().mem_used;
    std::vector<std::string_view> v = {"abcdefghijk"};  // 11 + 1 bytes: 2 nodes
    ASSERT_EQ(add_cross_record(table, set, v, "", no_stop, nullptr), CrossAdd::done);
    ASSERT_EQ(add_cross_record(table, set, v, "", no_stop, nullptr), CrossAdd::done);  // no new key
    EXPECT_EQ(pc98().mem_used - before, 32);
    set_memory_budget(pc98().mem_used + 31);
    v = {"other"};
    EXPECT_EQ(add_cross_record(table, set, v, "", no_stop, nullptr), CrossAdd::done);  // 1 node
    v = {"a third one"};
    EXPECT_EQ(add_cross_record(table, set, v, "", no_stop, nullptr), CrossAdd::short_of_memory);
    release_cross_keys(table);
    EXPECT_EQ(pc98().mem_used, before);
}

TEST_F(CrossTableTest, EveryCombinationAfterTheFirstIsATickAndATickCanStop) {
    CrossSet set = set_of({entry(1, cross_method::decompose), entry(2, cross_method::decompose)});
    clear_cross_table(table, 2);
    int ticks = 0;
    auto tick = [](void* n) { return ++*static_cast<int*>(n) < 7; };
    std::vector<std::string_view> v = {"123", "AB"};
    EXPECT_EQ(add_cross_record(table, set, v, "", tick, &ticks), CrossAdd::done);
    EXPECT_EQ(ticks, 5);  // 6 combinations
    v = {"123", "A"};
    EXPECT_EQ(add_cross_record(table, set, v, "", tick, &ticks), CrossAdd::stopped);
}

}  // namespace
}  // namespace talyx
