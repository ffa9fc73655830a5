// The item-selection screen in-process: rows and their marks, scrolling over 30 items, every key in each
// mode, confirming and ESC.
#include "maintenance/item_selection.h"

#include <string>

#include <gtest/gtest.h>

#include "datastore/item_tables.h"
#include "datastore/store_state.h"
#include "machine/text_display.h"
#include "support/session.h"
#include "support/snapshots.h"
#include "text/sjis.h"

namespace talyx {
namespace {

class ItemSelection : public ::testing::Test {
protected:
    void SetUp() override {
        test::start_screen_session();
        store().definition.item_count = 30;
        store().definition.name_width = 4;
        for (int i = 1; i <= 30; ++i) {
            ASSERT_TRUE(store_text(store().item_names, i, "I" + std::to_string(100 + i).substr(1)));
            ASSERT_TRUE(store_text(store().attribute_strings, i, ""));
        }
    }
    // Runs the screen on keys: whether it was confirmed (the keys must end it).
    bool run(int mode, ItemFlags& flags, const std::string& keys) {
        test::push_keys(keys);
        bool confirmed = false;
        EXPECT_TRUE(test::run_until_keys_run_out([&] { confirmed = select_items(mode, flags); }));
        return confirmed;
    }
    static std::uint8_t both() { return item_flag::selected | item_flag::character_type; }
};

TEST_F(ItemSelection, RowsShowTheListLineTypeAndMarkAndScrollWithTheCurrentItem) {
    ItemFlags flags{};
    flags[1] = item_flag::selected;
    flags[2] = item_flag::character_type;
    test::push_keys(
        "<SNAP><DOWN><DOWN><DOWN><DOWN><DOWN><DOWN><DOWN><DOWN><DOWN><DOWN><SNAP><UP><UP><UP><UP><UP><UP><UP><UP><SNAP>"
        "<ESC>");
    bool confirmed = true;
    ASSERT_TRUE(test::run_until_keys_run_out([&] { confirmed = select_items(selection_mode::csv_export, flags); }));
    EXPECT_FALSE(confirmed);
    const auto first = test::snapshot(test::snapshot_count() - 2);
    EXPECT_TRUE(test::shows(first, "   1] I01･ 数値型 ○")) << first;
    EXPECT_TRUE(test::shows(first, "   2] I02･ 文字型 ×")) << first;
    EXPECT_TRUE(test::shows(first, "   9] I09･ 数値型 ×")) << first;
    EXPECT_FALSE(test::shows(first, "  10] I10")) << first;
    // Ten rows down: item 11 on the last row, item 3 on the first.
    const auto down = test::snap_rows(test::snapshot(test::snapshot_count() - 1));
    EXPECT_TRUE(down[13].find("   3] I03") != std::string::npos) << down[13];
    EXPECT_TRUE(down[21].find("  11] I11") != std::string::npos) << down[21];
    // Back up to item 3: it stays on the first row, nothing scrolled.
    const auto up = test::snap_rows(test::snapshot(test::snapshot_count()));
    EXPECT_TRUE(up[13].find("   3] I03") != std::string::npos) << up[13];
}

TEST_F(ItemSelection, CsvExportKeysMarkTypeAndAllAndConfirm) {
    ItemFlags flags{};
    flags[5] = item_flag::selected;
    EXPECT_TRUE(run(selection_mode::csv_export, flags, "<F1><F4><F2><F5><UP><F4><F10>"));
    EXPECT_EQ(flags[1], item_flag::selected);        // f1, on to 2
    EXPECT_EQ(flags[2], item_flag::character_type);  // f4, on to 3
    EXPECT_EQ(flags[3], 0);                          // f2, on to 4
    EXPECT_EQ(flags[4], item_flag::character_type);  // f5, on to 5, up, f4
    EXPECT_EQ(flags[5], item_flag::selected);
    ItemFlags all{};
    EXPECT_TRUE(run(selection_mode::csv_export, all, "<F6><S-RET>"));
    for (int i = 1; i <= 30; ++i) EXPECT_EQ(all[static_cast<std::size_t>(i)], item_flag::selected) << i;
    EXPECT_TRUE(run(selection_mode::csv_export, all, "<F7><F4><F10>"));
    EXPECT_EQ(all[1], item_flag::character_type);
    EXPECT_EQ(all[30], 0);
}

TEST_F(ItemSelection, ImportAndTextExportTakeOnlyTheirKeys) {
    // Import: f4 and f5 only move, f6 and f7 do nothing.
    ItemFlags flags{};
    EXPECT_TRUE(run(selection_mode::csv_import, flags, "<F6><F4><F5><F1><F7><F10>"));
    EXPECT_EQ(flags[1], 0);
    EXPECT_EQ(flags[2], 0);
    EXPECT_EQ(flags[3], item_flag::selected);
    EXPECT_EQ(flags[4], 0);
    // Text export: select all works, types do not apply.
    ItemFlags text{};
    EXPECT_TRUE(run(selection_mode::text_export, text, "<F6><F4><F2><F10>"));
    EXPECT_EQ(text[1], item_flag::selected);
    EXPECT_EQ(text[2], 0);
    EXPECT_EQ(text[3], item_flag::selected);
}

TEST_F(ItemSelection, EscapeKeepsTheFlagsAsTheyWere) {
    ItemFlags flags{};
    flags[2] = both();
    const ItemFlags before = flags;
    EXPECT_FALSE(run(selection_mode::csv_export, flags, "<F6><F4><F4><ESC>"));
    EXPECT_EQ(flags, before);
}

TEST_F(ItemSelection, TheCurrentItemsTypeAndMarkAreHighlighted) {
    ItemFlags flags{};
    test::push_keys("<DOWN>");
    EXPECT_FALSE(test::run_until_keys_run_out([&] { (void)select_items(selection_mode::csv_export, flags); }));
    // Waiting on item 2 (row 15): its type and mark in reverse, item 1's not.
    const int type_col = 10 + 4 + 7;
    EXPECT_NE(test::attr_at(type_col, 15) & attr_reverse, 0);
    EXPECT_NE(test::attr_at(type_col + 7, 15) & attr_reverse, 0);
    EXPECT_EQ(test::attr_at(type_col, 14) & attr_reverse, 0);
    EXPECT_EQ(test::attr_at(type_col - 2, 15) & attr_reverse, 0);
}

TEST(ItemSelectionFlags, FlagDigitsAreReadFromTheAttributeString) {
    const std::string base("\x01 \x02N\x06\x07\x08\x09", 8);
    EXPECT_EQ(stored_flags(base), 0);
    EXPECT_EQ(stored_flags(base + "\x0A"
                                  "3"),
              3);
    EXPECT_EQ(stored_flags(base + "\x0A"
                                  "7"),
              0);  // a damaged digit counts as 0
    EXPECT_EQ(stored_flags(base + "\x0A"), 0);
}

}  // namespace
}  // namespace talyx
