/*
 * Checks the stack of saved screen areas: save_area copies a rectangle of cells and restore_area
 * puts the newest one back. The stack has two limits, the number of records and the total number
 * of cells, and a save beyond either still counts in the depth, so each save can be paired with
 * one restore. The depth reads 1 when nothing is saved.
 */
#include "support/screen_test_support.h"
#include "ui/ui_state.h"

namespace talyx {
namespace {

TEST(SavedAreas, NestedSavesRestoreInReverseOrder) {
    fresh_screen();
    put_text_attr(1, 1, "AAAA", 0x41);
    save_area(1, 1, 4, 1);
    put_text_attr(1, 1, "BBBB", 0x81);
    save_area(2, 1, 3, 1);
    EXPECT_EQ(saved_area_depth(), 3);
    put_text(1, 1, "CCCC");
    restore_area();
    // The inner save covered columns 2 and 3 only, so just those return to B; the outer one then
    // restores all four cells with their attributes.
    EXPECT_EQ(row_text(1, 1, 4), "CBBC");
    restore_area();
    EXPECT_EQ(row_text(1, 1, 4), "AAAA");
    EXPECT_EQ(attr_at(2, 1), 0x41);
    EXPECT_EQ(ui().store_position, 0);
    restore_area();  // nothing saved: nothing happens
    EXPECT_EQ(saved_area_depth(), 1);
    EXPECT_EQ(row_text(1, 1, 4), "AAAA");
}

TEST(SavedAreas, WindowAreaCoversFrameAndMarginInsideTheScreen) {
    struct Case {
        int left, top, right, bottom;
        SavedArea expected;
    };
    const Case cases[] = {
        {10, 5, 20, 8, {8, 4, 21, 8}},
        {1, 1, 80, 25, {1, 1, 80, 25}},  // left 1: one column, which is cut at the screen edge
        {2, 3, 79, 4, {1, 2, 80, 4}},
    };
    for (const Case& c : cases) {
        fresh_screen();
        save_window_area(c.left, c.top, c.right, c.bottom);
        const SavedArea& rec = ui().saved[0];
        EXPECT_EQ(rec.left, c.expected.left);
        EXPECT_EQ(rec.top, c.expected.top);
        EXPECT_EQ(rec.right, c.expected.right);
        EXPECT_EQ(rec.bottom, c.expected.bottom);
    }
}

TEST(SavedAreas, SavesBeyondTenRecordsAreRefusedButStayPaired) {
    fresh_screen();
    // Each letter is written before its save, so the ten accepted records hold a to j; k and l
    // belong to the refused saves.
    for (int i = 0; i < 12; ++i) {
        put_text(1, 1, std::string(1, static_cast<char>('a' + i)));
        save_area(1, 1, 1, 1);
    }
    EXPECT_EQ(saved_area_depth(), 13);
    put_text(1, 1, "z");
    restore_area();  // the two refused saves pop without touching the screen
    restore_area();
    EXPECT_EQ(row_text(1, 1, 1), "z");
    restore_area();
    EXPECT_EQ(row_text(1, 1, 1), "j");
    while (saved_area_depth() > 1) restore_area();
    EXPECT_EQ(row_text(1, 1, 1), "a");
}

TEST(SavedAreas, SavesBeyondTheStoreAreRefusedButStayPaired) {
    fresh_screen();
    put_text(1, 1, "first");
    save_area(1, 1, 80, 25);  // 2,000 cells
    put_text(1, 1, "second");
    save_area(1, 1, 80, 25);  // 4,000: the store is full
    put_text(1, 1, "third ");
    save_area(1, 1, 1, 1);  // no room: refused
    put_text(1, 1, "fourth");
    EXPECT_EQ(saved_area_depth(), 4);
    restore_area();
    EXPECT_EQ(row_text(1, 1, 6), "fourth");
    restore_area();
    EXPECT_EQ(row_text(1, 1, 6), "second");
    restore_area();
    // The blank in the sixth cell was saved too and replaces the last letter of the longer word.
    EXPECT_EQ(row_text(1, 1, 6), "first ");
    EXPECT_EQ(saved_area_depth(), 1);
}

}  // namespace
}  // namespace talyx
