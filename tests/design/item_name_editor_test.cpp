/*
 * Runs the item name editor on keys and checks the list it commits: names, attributes, name width
 * and the map, which gives for each line the number it had when the editor opened, or 0 for an
 * inserted line. The design is set up first; the keys then edit a working copy, which <S-RET> or
 * <F10> commits and <ESC> drops. Two tests restrict the free memory so that the copy or the commit
 * fails, and the design must come out unchanged.
 */
#include "design/item_name_editor.h"

#include "design_fixture.h"
#include "jobkit/item_list_line.h"

namespace talyx::testing_design {
namespace {

class ItemNameEditorTest : public DesignTest {};

// The one-byte name that <F2> gives an inserted line.
const std::string dot(1, middle_dot);

struct NameCase {
    const char* what;
    std::vector<std::string> before;  // items 1..n
    std::string last_name;            // the name of item 512 before, if any
    std::string keys;
    std::vector<std::string> after;  // items 1..count after the commit
    std::vector<int> map;            // map entries 1..count after
    int width;
};

TEST_F(ItemNameEditorTest, LinesMoveNamesAttributesAndMapEntriesAndTheCommitCountsThem) {
    const std::vector<NameCase> cases = {
        {"typed from nothing", {}, "", "A<RET>BC<RET>D<S-RET>", {"A", "BC", "D"}, {1, 2, 3}, 3},
        {"down on an empty name does not move", {}, "", "<DOWN><RET>X<F10>", {"X"}, {1}, 2},
        {"up from item 1 stays", {}, "", "<UP>X<S-RET>", {"X"}, {1}, 2},
        {"insert gives a dot and map 0",
         {"A", "B", "C"},
         "",
         "<DOWN><F2><S-RET>",
         {"A", dot, "B", "C"},
         {1, 0, 2, 3},
         2},
        {"insert with item 512 named drops that name", {"A", "B"}, "Z", "<F2><F10>", {dot, "A", "B"}, {0, 1, 2}, 2},
        {"delete in the middle moves the map up", {"A", "B", "C"}, "", "<DOWN><F1><S-RET>", {"A", "C"}, {1, 3}, 2},
        {"delete of the last line", {"A", "BB", "C"}, "", "<DOWN><DOWN><F1><S-RET>", {"A", "BB"}, {1, 2}, 3},
        {"delete with item 512 named moves it up", {"A"}, "Z", "<F1><F10>", {}, {}, 0},  // checked below
        {"an empty name inside stays empty",
         {"A", "B", "C"},
         "",
         "<DOWN><DEL><UP><S-RET>",
         {"A", "", "C"},
         {1, 2, 3},
         2},
        {"names after an empty last name are not counted", {"A", "B"}, "", "<DOWN><DEL><F10>", {"A"}, {1}, 2},
        {"a name is cut at 44 bytes", {}, "", std::string(50, 'x') + "<S-RET>", {std::string(44, 'x')}, {1}, 45},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.what);
        test::start_screen_session();
        use_design(c.before);
        if (!c.last_name.empty()) {
            ASSERT_TRUE(store_text(store().item_names, 512, c.last_name));
        }
        run_on(c.keys, edit_item_names);
        // This case is found by its text, which must equal the table entry's; otherwise the checks
        // below would compare 511 items with its empty lists.
        if (std::string(c.what) == "delete with item 512 named moves it up") {
            EXPECT_EQ(count(), 511);
            EXPECT_EQ(name(511), "Z");
            EXPECT_EQ(map(511), 512);
            EXPECT_EQ(name(512), "");
            EXPECT_EQ(map(512), 0);
            continue;
        }
        ASSERT_EQ(count(), static_cast<int>(c.after.size()));
        for (int i = 1; i <= count(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(name(i), c.after[static_cast<std::size_t>(i) - 1]);
            EXPECT_EQ(map(i), c.map[static_cast<std::size_t>(i) - 1]);
            EXPECT_EQ(attr(i), default_attribute());
        }
        // The first line past the count and the last possible one must be wholly empty, so a
        // trailing item whose name was deleted also loses its attribute and map entry.
        for (int i : {count() + 1, 512}) {
            EXPECT_EQ(name(i), "");
            EXPECT_EQ(attr(i), "");
            EXPECT_EQ(map(i), 0);
        }
        // The width is the longest name in bytes plus one, so "BC" gives 3.
        EXPECT_EQ(store().definition.name_width, c.width);
    }
}

TEST_F(ItemNameEditorTest, ANameLongerThanTheFieldStaysWholeUnlessItIsEdited) {
    const std::string loaded(60, 'L');  // from a definition file written elsewhere
    struct Case {
        const char* what;
        std::string keys;
        std::string name;  // item 1 afterwards
        std::string row;   // row 10 while item 2 is edited
    };
    // Only editing cuts the name: the 60 bytes come down to the field's 44 and <DEL> takes one
    // more, hence 43. Passing over it keeps all 60, of which the list row shows 46.
    const std::vector<Case> cases = {
        {"passed over", "<DOWN><SNAP><S-RET>", loaded, "   1] " + loaded.substr(0, 46)},
        {"edited", "<DEL><DOWN><SNAP><S-RET>", std::string(43, 'L'), "   1] " + std::string(43, 'L')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::start_screen_session();
        use_design({loaded, "B"});
        // <DOWN> comes before <SNAP> so that item 1 is drawn as a list row and not as the field
        // being edited.
        const std::vector<std::string> snaps = test::snapshots_of_run(c.keys, edit_item_names, "item names");
        ASSERT_EQ(snaps.size(), 1u);
        EXPECT_EQ(test::snap_rows(snaps[0])[9].substr(13), c.row);
        EXPECT_EQ(name(1), c.name);
        EXPECT_EQ(static_cast<int>(store().definition.name_width), static_cast<int>(c.name.size()) + 1);
    }
}

TEST_F(ItemNameEditorTest, AttributesTravelWithTheirNamesAndMissingOnesGetTheDefault) {
    // Two different attributes, neither of them the default, so that one left behind on the wrong
    // line would show.
    const std::string a = with_input_mode(default_attribute(), 'R');
    const std::string b = with_allowed_characters(default_attribute(), "12");
    use_design({"A", "B", "C"}, {a, b, ""});  // item 3 without attribute (a damaged file)
    run_on("<DOWN><F2><S-RET>", edit_item_names);
    ASSERT_EQ(count(), 4);
    EXPECT_EQ(attr(1), a);
    EXPECT_EQ(attr(2), default_attribute());  // the inserted line
    EXPECT_EQ(attr(3), b);
    EXPECT_EQ(attr(4), default_attribute());
}

TEST_F(ItemNameEditorTest, EscDropsEverything) {
    use_design({"A", "B"});
    run_on("X<DOWN><F2><F1>Y<ESC>", edit_item_names);
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(name(1), "A");
    EXPECT_EQ(name(2), "B");
    EXPECT_EQ(map(2), 2);
    EXPECT_EQ(store().definition.name_width, 2);
}

TEST_F(ItemNameEditorTest, TheListScrollsOneRowAtATime) {
    std::vector<std::string> names;
    for (int i = 1; i <= 20; ++i) names.push_back("N" + std::to_string(i));
    use_design(names);
    std::string keys;
    for (int i = 0; i < 15; ++i) keys += "<DOWN>";
    keys += "<SNAP><UP><UP><UP><UP><UP><UP><UP><UP><UP><UP><UP><UP><UP><UP><UP><SNAP><ESC>";
    const std::vector<std::string> snaps = test::snapshots_of_run(keys, edit_item_names, "item names");
    ASSERT_EQ(snaps.size(), 2u);
    // Item 16 is current on the last row: the top moved by two; back at item 1 the top is item 1 again.
    EXPECT_EQ(test::snap_rows(snaps[0])[9].substr(13, 8), "   3] N3");
    // Rows 10 to 23 hold 14 items, so with item 16 on the last row the first shows 16 - 13 = 3.
    EXPECT_EQ(test::snap_rows(snaps[0])[22].substr(13, 9), "  16] N16");
    EXPECT_EQ(test::snap_rows(snaps[1])[9].substr(13, 8), "   1] N1");
}

TEST_F(ItemNameEditorTest, TooLittleMemoryForTheCopyLeavesTheDesignAsItWas) {
    use_design({"A", "B"});
    leave_free(40);  // room for the first name only
    // The keys must be waiting before the editor is called: <SNAP> records the message and <RET>
    // closes it.
    test::push_keys("<SNAP><RET>");
    edit_item_names();
    EXPECT_TRUE(test::shows(test::snapshot(1), "メモリが足りません。"));
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(name(2), "B");
}

TEST_F(ItemNameEditorTest, AShortageInTheCommitChangesNothing) {
    // Three names without attribute strings: the copy fits, the defaults for items 2 and 3 do not.
    use_design({"A", "B", "C"}, {"", "", ""});
    const std::int64_t held = pc98().mem_used;  // one node per name
    leave_free(held + 32);                      // the copy, and the default of item 1 typed over
    test::push_keys("<S-RET><SNAP><RET>");
    edit_item_names();
    EXPECT_TRUE(test::shows(test::snapshot(1), "メモリが足りません。"));
    EXPECT_EQ(count(), 3);
    // Item 1 must be empty too, although its default still fitted: a failed commit may not leave
    // part of its result behind.
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(attr(i), "");
    EXPECT_EQ(pc98().mem_used, held);  // the working copy is given back
}

}  // namespace
}  // namespace talyx::testing_design
