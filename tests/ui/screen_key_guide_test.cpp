/*
 * Draws the key guide row and the clock on a fresh screen and reads the cells back, both as
 * characters and as attributes. In the guide, 0xE5 marks a label cell and 0xE1 a gap, so a label
 * of blanks still differs from the space beside it. The guide tests go from one row written out by
 * hand, through a table of kinds, to the label strings the rows are built from. The screen and
 * ui() are shared state, so the tests start from fresh_screen() before drawing; without it,
 * remains of an earlier row could decide a result.
 */
#include "machine/machine_services.h"
#include "machine/time_of_day.h"
#include "support/screen_test_support.h"
#include "text/sjis.h"
#include "ui/ui_state.h"

namespace talyx {
namespace {

// Runs of cells: width and whether they are a label (reverse video) or a gap.
struct Run {
    int width;
    bool label;
};

// Walks the row from column 1, using up one run after another. The helper returns void because
// ASSERT_EQ needs that; a failed cell ends this helper only, not the calling test.
void expect_runs(int row, std::initializer_list<Run> runs) {
    int col = 1;
    for (const Run& r : runs)
        for (int i = 0; i < r.width; ++i, ++col) ASSERT_EQ(attr_at(col, row), r.label ? 0xE5 : 0xE1) << "col " << col;
    // The column is one past the last cell checked, so 81 proves that the runs add up to a full
    // row of 80.
    EXPECT_EQ(col, 81);
}

TEST(KeyGuide, DataEntryRowCellByCell) {
    fresh_screen(25);
    show_key_guide(9, 1);
    EXPECT_EQ(row_text(24), sj("  前 ID   次 ID   任意ID   挿 入   削 除     検 索  再検索      処理EXE  終 了  "));
    // The first runs put a gap in column 1, a label in 2-8, a gap in 9 and a label in 10-16. The
    // label of width 4 has no text and shows only through its attribute.
    expect_runs(24, {{1, false}, {7, true},  {1, false}, {7, true},  {1, false}, {8, true},  {1, false},
                     {7, true},  {1, false}, {7, true},  {3, false}, {7, true},  {1, false}, {6, true},
                     {1, false}, {4, true},  {1, false}, {7, true},  {1, false}, {7, true},  {1, false}});
}

TEST(KeyGuide, EveryKindRowByRow) {
    struct Case {
        int kind;
        const char* text;   // the row, trailing blanks left out
        const char* cells;  // r: reverse video (a label, its blanks included), .: COLOR0
    };
    const Case cases[] = {
        {2, "  行削除   行挿入                                                       決  定",
         ".rrrrrrrr.rrrrrrrr.rrrrrr.rrrrrr.rrrrrrr...rrrrrr.rrrrrr.rrrrrr.rrrrrr.rrrrrrrr."},
        {3, " 通常入力 ﾛｰﾏ漢字 かな漢字 ﾛｰﾏ>ｶﾅ                                       決  定",
         ".rrrrrrrr.rrrrrrr.rrrrrrrr.rrrrrr.rrrrrr...rrrrrr.rrrrrr.rrrrrr.rrrrrr.rrrrrrrr."},
        {4, "   0～9     A～F     -*/+=                                              決  定",
         ".rrrrrrrr.rrrrrrrr.rrrrrrrrr.rrrrr.rrrrr...rrrrrr.rrrrrr.rrrrrr.rrrrrr.rrrrrrrr."},
        {5, "  Sound On   Sound Off                                                  決  定",
         ".rrrrrrrrrr.rrrrrrrrrrr.rrrrr.rrrrr.rrrrr..rrrrrr.rrrrrr.rrrrrr.rrrrrr.rrrrrrrr."},
        {6, "                                                                        決  定",
         ".rrrrrrr.rrrrrrr.rrrrrrr.rrrrrrr.rrrrrrr...rrrrrr.rrrrrr.rrrrrr.rrrrrr.rrrrrrrr."},
        {7, "  ﾄﾞﾗｲﾌﾞ   ｻﾌﾞﾃﾞｨﾚｸﾄﾘ                                                   決  定",
         ".rrrrrrrr.rrrrrrrrrrrr.rrrrr.rrrrr.rrrrrr..rrrrrr.rrrrrr.rrrrrr.rrrrrr.rrrrrrrr."},
        {8, "  ﾄﾞﾗｲﾌﾞ", ".rrrrrrrr.rrrrrr.rrrrrrr.rrrrrrr.rrrrrrr...rrrrrrr.rrrrrr.rrrrrr.rrrrrr.rrrrrrr."},
        {9, "  前 ID   次 ID   任意ID   挿 入   削 除     検 索  再検索      処理EXE  終 了",
         ".rrrrrrr.rrrrrrr.rrrrrrrr.rrrrrrr.rrrrrrr...rrrrrrr.rrrrrr.rrrr.rrrrrrr.rrrrrrr."},
        {10, "  ○出力   ×非出力        文字型   数値型    全 ○   全 ×              決 定",
         ".rrrrrrrr.rrrrrrrrrr.rrrr.rrrrrrrr.rrrrrrrr..rrrrrrr.rrrrrrr.rrrr.rrrrr.rrrrrrr."},
        {11, "  ○集計   ×非集計                       全 ○   全 ×               集計開始",
         ".rrrrrrrr.rrrrrrrrrr.rrrrr.rrrrr.rrrrr...rrrrrrr.rrrrrrr.rrrrr.rrrrr.rrrrrrrrrr."},
        {12, "                              次 指定                                 集計開始",
         ".rrrrrr.rrrrrr.rrrrrr.rrrrrr.rrrrrrrrr...rrrrrr.rrrrrr.rrrrrr.rrrrrr.rrrrrrrrrr."},
        {13, "  ○取込む   ×ｷｬﾝｾﾙ                                                    決 定",
         ".rrrrrrrrrr.rrrrrrrrr.rrrrr.rrrrr.rrrrrr...rrrrrr.rrrrrr.rrrrrr.rrrrrr.rrrrrrr.."},
        {14, "  ○出力   ×ｷｬﾝｾﾙ                        全 ○   全 ×                 決 定",
         ".rrrrrrrr.rrrrrrrrr.rrrrr.rrrrr.rrrrrr...rrrrrrr.rrrrrrr.rrrrrr.rrrrrr.rrrrrrr.."},
        {15, "                                                               既存設計",
         ".rrrrrr.rrrrrrr.rrrrrrr.rrrrrr.rrrrrr....rrrrrr.rrrrrr.rrrrrr.rrrrrrrrrr.rrrrrr."},
    };
    for (const Case& c : cases) {
        fresh_screen(25);
        show_key_guide(c.kind, 1);
        SCOPED_TRACE(c.kind);
        const std::string text = sj(c.text);
        // Padding by size() works because a converted character has as many bytes as columns. The
        // text must not exceed 80 bytes, or the unsigned subtraction wraps.
        EXPECT_EQ(row_text(24), text + std::string(80 - text.size(), ' '));
        std::string cells;
        // Any attribute other than the two expected becomes '?', so a wrong colour shows up at its
        // column in the string comparison.
        for (int col = 1; col <= 80; ++col)
            cells += attr_at(col, 24) == 0xE5 ? 'r' : attr_at(col, 24) == 0xE1 ? '.' : '?';
        EXPECT_EQ(cells, c.cells);
    }
}

TEST(KeyGuide, GapsBetweenTheFifthAndSixthLabel) {
    struct Case {
        int kind;
        int gap_col;  // first column after the fifth label
        int gap;      // blanks before the sixth label
    };
    // Kinds 5 and 10 have one empty label there, 15 three, the others two.
    const Case cases[] = {{2, 41, 3}, {5, 42, 2}, {10, 44, 2}, {15, 38, 4}, {12, 39, 3}};
    for (const Case& c : cases) {
        // With 20 lines the guide lands on row 19, with 25 on row 24: the second argument counts
        // up from the last line.
        fresh_screen(20);
        show_key_guide(c.kind, 1);
        SCOPED_TRACE(c.kind);
        for (int i = 0; i < c.gap; ++i) EXPECT_EQ(attr_at(c.gap_col + i, 19), 0xE1) << i;
        EXPECT_EQ(attr_at(c.gap_col + c.gap, 19), 0xE5);
        EXPECT_EQ(attr_at(c.gap_col - 1, 19), 0xE5);
    }
}

TEST(KeyGuide, LabelTextsAndTheEmptyKind) {
    fresh_screen(25);
    show_key_guide(2, 2);
    EXPECT_EQ(row_text(23, 1, 19), sj("  行削除   行挿入  "));
    EXPECT_EQ(row_text(23, 72, 80), sj(" 決  定  "));
    EXPECT_EQ(attr_at(79, 23), 0xE5);
    EXPECT_EQ(attr_at(80, 23), 0xE1);
    // Drawn over kind 2 without clearing, so the new row must replace the old cells itself.
    show_key_guide(4, 2);
    EXPECT_EQ(row_text(23, 1, 29), " " + sj("  0～9  ") + " " + sj("  A～F  ") + " " + "  -*/+=  " + " ");
    EXPECT_EQ(ui().key_guide_row, 23);
    // Kind 0 blanks the row and sets key_guide_row back to 0, the value for no guide shown.
    show_key_guide(0, 2);
    EXPECT_EQ(row_text(23), std::string(80, ' '));
    for (int c = 1; c <= 80; ++c) ASSERT_EQ(attr_at(c, 23), 0xE1);
    EXPECT_EQ(ui().key_guide_row, 0);
    EXPECT_EQ(key_guide_labels(1), "");
    EXPECT_EQ(key_guide_labels(17), "");
}

// Measures the label strings themselves, split at \x01, without drawing.
TEST(KeyGuide, RowWidths) {
    for (int kind = 2; kind <= 16; ++kind) {
        const std::string labels = key_guide_labels(kind);
        // Each label takes its bytes and one blank; the rows fill the 80 columns, those of kinds 13 and
        // 14 one less.
        std::size_t width = 0, start = 0;
        for (;;) {
            const std::size_t end = labels.find('\x01', start);
            // The last label has no separator after it, so its end is the string's end. An empty
            // label still counts 1.
            width += (end == std::string::npos ? labels.size() : end) - start + 1;
            if (end == std::string::npos) break;
            start = end + 1;
        }
        // The missing column of kinds 13 and 14 is why their cell rows in the table end in two
        // gaps.
        EXPECT_EQ(width, kind == 13 || kind == 14 ? 79u : 80u) << kind;
    }
}

TEST(Clock, DrawnOnlyWhenTheSecondChanged) {
    fresh_screen(25);
    show_clock();  // switched off
    EXPECT_EQ(row_text(1, 72, 79), "        ");
    ui().clock_on = true;
    // Read before drawing and compared again afterwards: if the second is unchanged, the drawn
    // time must be this one.
    const TimeOfDay now = time_of_day();
    show_clock();
    char expected[16];
    std::snprintf(expected, sizeof expected, "%02d:%02d:%02d", now.hour, now.minute, now.second);
    if (time_of_day().second != now.second) GTEST_SKIP() << "the second changed during the test";
    EXPECT_EQ(row_text(1, 72, 79), expected);
    // A marker no clock would write; it survives only if the next call draws nothing.
    put_text(72, 1, "xxxxxxxx");
    show_clock();  // same second: left alone
    EXPECT_EQ(row_text(1, 72, 79), "xxxxxxxx");
    reset_ui_state();  // forgets the second shown (and switches the clock off)
    ui().clock_on = true;
    show_clock();
    // Only the hour is compared, since the second may have moved on by now; digits in place of the
    // marker prove the redraw.
    EXPECT_EQ(row_text(1, 72, 73), std::string(expected, 2));
    ui().clock_on = false;
}

}  // namespace
}  // namespace talyx
