// The lines of a cross table in each output form, byte for byte.
#include "tabulation/cross_output.h"

#include <gtest/gtest.h>

#include "support/session.h"
#include "text/sjis.h"

namespace talyx {
namespace {

// Counts a few records into a cross table and compares the finished lines with the expected ones
// in text, printer and CSV form. A set describes the axes and the optional summary item; count
// uses it to clear the table, add the records and finish the table, and cross_lines then reads
// that table with the same set. The fixture's table lasts for the whole test, so a second count
// starts by clearing the first one's result, and its keys are released at tear-down. Headings are
// built from single entries and need no table.
bool no_stop(void*) { return true; }

// Records for this set hold the value of item 1, then of item 3, then the summary value of item 2.
// The rule is the treatment of empty summary data: 1 leaves it out as invalid, 2 counts it as 0.
CrossSet two_axes_and_summary(int rule) {
    CrossSet set;
    set.entries = {{1, cross_method::decompose}, {3, cross_method::as_is}, {2, cross_method::summary}};
    set.entries[2].rule = rule;
    set.has_summary = true;
    return set;
}

class CrossOutputTest : public ::testing::Test {
protected:
    void SetUp() override { test::start_session(); }
    void TearDown() override { release_cross_keys(table); }
    // Each record needs at least axis_count(set) values, and with a summary its value must come
    // last. A failed ASSERT_EQ leaves this function but not the calling test, so the table is then
    // not finished.
    void count(const CrossSet& set, const std::vector<std::vector<std::string>>& records) {
        clear_cross_table(table, axis_count(set));
        for (const auto& r : records) {
            // The views point into the strings of r, so the records must stay alive while they are
            // added.
            std::vector<std::string_view> v(r.begin(), r.begin() + axis_count(set));
            ASSERT_EQ(add_cross_record(table, set, v, set.has_summary ? r.back() : "", no_stop, nullptr),
                      CrossAdd::done);
        }
        finish_cross_table(table, set);
    }
    CrossTable table;
};

TEST(CrossHeading, OneLinePerEntryWithTheNamePaddedToItsColumn) {
    CrossEntry e{12, cross_method::rank};
    // The position takes two columns, the item number four, and "Q1" gets one space to fill its
    // width of 3.
    EXPECT_EQ(cross_heading(1, e, false, "Q1", 3), sj("項目  1 : [  12]Q1 集計方法：１字順位"));
    e.method = cross_method::classes;
    // A name wider than its column is written whole: eight bytes here against a width of 3.
    EXPECT_EQ(cross_heading(19, e, false, "LONGNAME", 3), sj("項目 19 : [  12]LONGNAME集計方法：階級化"));
    e.method = cross_method::summary;
    e.rule = 2;
    // An empty name still fills its column, here with two spaces, and a summary entry adds the
    // rule for empty data after its method.
    EXPECT_EQ(cross_heading(2, e, true, "", 2), sj("項目  2 : [  12]  集計方法：合計・平均  空データ:0 として処理"));
    e.rule = 1;
    EXPECT_EQ(cross_heading(2, e, true, "Q", 1), sj("項目  2 : [  12]Q集計方法：合計・平均  空データ:無効 として処理"));
}

// The eight statistic lines of a cell: text form (indent, label, " = ", value) or CSV ("label",value).
std::vector<std::string> statistic_lines(bool csv, const std::vector<std::string>& values) {
    // Each label is 14 bytes in Shift-JIS, which puts the " = " of all eight lines in one column.
    // The order is also that of the values passed in: invalid, valid, maximum, minimum, sum, mean,
    // variance, standard deviation.
    static const std::vector<std::string> labels = {sj("  無効データ数"), sj("  有効データ数"), sj("    最 大 値  "),
                                                    sj("    最 小 値  "), sj("    合    計  "), sj("    平    均  "),
                                                    sj("    分    散  "), sj("    標準偏差  ")};
    std::vector<std::string> lines;
    // Reads one value for each label, so values must hold at least eight.
    for (std::size_t i = 0; i < labels.size(); ++i)
        lines.push_back(csv ? "\"" + labels[i] + "\"," + values[i] : "  " + labels[i] + " = " + values[i]);
    return lines;
}

// Keeps the order of the parts; an empty string in a part becomes a blank line of its own.
std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

TEST_F(CrossOutputTest, EachFormWithASummaryItem) {
    CrossSet set = two_axes_and_summary(2);
    // The first summary value is empty and rule 2 makes it a valid 0, so that cell has no invalid
    // data and one valid value. The second cell holds the single value 2.5, which is its maximum,
    // minimum, sum and mean, with no spread.
    count(set, {{"1", "\"x\"", ""}, {"2", "y", "2.5"}});
    const std::vector<std::string> headings = {"H1", "H\"2"};
    const std::vector<std::string> zero = {"0", "1", "0", "0", "0", "0", "0", "0"},
                                   half = {"0", "1", "2.5", "2.5", "2.5", "2.5", "0", "0"};
    // Keys of 5 bytes: the indent is 2.
    EXPECT_EQ(cross_lines(set, table, headings, CrossForm::text), joined({{"H1", "H\"2", "1/\"x\" = 1"},
                                                                          statistic_lines(false, zero),
                                                                          {"2/y   = 1"},
                                                                          statistic_lines(false, half),
                                                                          {""}}));
    // The printer: a blank line after each cell's statistics.
    EXPECT_EQ(cross_lines(set, table, headings, CrossForm::printer), joined({{"H1", "H\"2", "1/\"x\" = 1"},
                                                                             statistic_lines(false, zero),
                                                                             {"", "2/y   = 1"},
                                                                             statistic_lines(false, half),
                                                                             {"", ""}}));
    // Quotes inside a heading or key are doubled, the padding of "2/y" to 5 bytes stays inside the
    // quotes, and the counts and values are written bare. Labels lose the extra indent of the text
    // form.
    EXPECT_EQ(cross_lines(set, table, headings, CrossForm::csv), joined({{"\"H1\"", "\"H\"\"2\"", "\"1/\"\"x\"\"\",1"},
                                                                         statistic_lines(true, zero),
                                                                         {"\"2/y  \",1"},
                                                                         statistic_lines(true, half),
                                                                         {""}}));
}

TEST_F(CrossOutputTest, WithoutASummaryOnlyTheCountsAndTheIndentFollowsTheFirstKey) {
    CrossSet set;
    set.entries = {{1, cross_method::as_is}};
    // The keys come out in order, not as they arrived: a with 1, then b with 2.
    count(set, {{"b"}, {"a"}, {"b"}});
    // With no statistics the printer form puts no blank line between cells, just the one at the
    // end.
    EXPECT_EQ(cross_lines(set, table, {"H"}, CrossForm::printer),
              (std::vector<std::string>{"H", "a = 1", "b = 2", ""}));
    EXPECT_EQ(cross_lines(set, table, {"H"}, CrossForm::csv),
              (std::vector<std::string>{"\"H\"", "\"a\",1", "\"b\",2", ""}));

    // A first key of 20 bytes: statistics indented by 6, so " = " stands under the keys' " = ".
    set = two_axes_and_summary(1);
    // The key is "1", a slash and 18 letters, 20 bytes in all; taking off the 14 bytes of a label
    // leaves the indent of 6.
    count(set, {{"1", std::string(18, 'k'), "1"}});
    std::vector<std::string> lines = cross_lines(set, table, {}, CrossForm::text);
    EXPECT_EQ(lines[0], "1/" + std::string(18, 'k') + " = 1");
    EXPECT_EQ(lines[1], std::string(6, ' ') + sj("  無効データ数") + " = 0");
    EXPECT_EQ(lines[0].find(" = "), lines[1].find(" = "));
}

TEST_F(CrossOutputTest, ALongKeyIsWrittenWholeWithItsCount) {
    CrossSet set;
    set.entries = {{1, cross_method::as_is}, {2, cross_method::as_is}};
    // Columns of 200 and 52 (total 254): the ordinary key is padded to 253 bytes, its line is 257.
    const std::string a(200, 'a');
    // The second record still widens its column to 52, which is why the 48 letters of the first
    // are followed by four spaces.
    count(set, {{a, std::string(48, 'b')}, {a, std::string(52, 'b')}});  // 250 bytes; 254: too long
    std::vector<std::string> lines = cross_lines(set, table, {}, CrossForm::text);
    // The two counted lines and the closing blank line; the check also guards the indexing below.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], a + "/" + std::string(48, 'b') + std::string(4, ' ') + " = 1");
    EXPECT_EQ(lines[0].size(), 257u);
    // The key itself does not appear: a fixed text stands in its place, without padding, followed
    // by the count.
    EXPECT_EQ(lines[1], sj("データ長さオーバー") + " = 1");
}

}  // namespace
}  // namespace talyx
