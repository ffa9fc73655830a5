/*
 * Drives the four attribute editors with scripted keys and compares the attribute string of each
 * item afterwards. A test sets the items up with use_design, runs an editor on its keys through
 * run_on or snapshots_of_run, and reads the strings back with attr, which counts items from 1. The
 * parts of a string are told apart by control bytes: 01 stands before the warning flag, 02 before
 * the input mode, 06 and 07 enclose the allowed characters, 08 and 09 the jump, and 0A leads the
 * CSV flags. An editor has to replace its own part and carry the others through unchanged, whether
 * or not its brackets are there yet.
 */
#include "design/attribute_editors.h"

#include "design_fixture.h"
#include "machine/console_driver.h"
#include "ui/keys.h"

namespace talyx::testing_design {
namespace {

class AttributeEditorsTest : public DesignTest {};

const std::string def = default_attribute();
// The literal is split because a hex escape takes in every hex digit after it: "\x0A1" would be
// one escape, not the byte 0A and the character 1. The strings in the cases below are split for
// the same reason.
const std::string csv1 = def +
                         "\x0A"
                         "1";  // an item selected for export by the CSV jobs

struct EditCase {
    const char* what;
    void (*editor)();
    std::vector<std::string> before;  // attribute strings of the items (names "A", "B", ...)
    std::string keys;
    // One expected string per item; the check runs over this list, so a shorter one would leave
    // the last items unchecked.
    std::vector<std::string> after;
};

// F10 and S-RET both keep the edits, ESC drops them for all items. A mode key also steps to the
// next item, while a sound key stays, so F1 F2 F1 on one item ends with the sound on.
TEST_F(AttributeEditorsTest, EachEditorChangesOnlyItsOwnPartOfTheStrings) {
    // The field shrinks as the string grows: 7 + 26 + 1 = 34 bytes leave 35 - 34 = 1 byte, which
    // stores nothing, and 33 bytes leave 2, enough for "56". Typing inserts at the cursor: after 2
    // and RETURN on the last item the cursor is back at the field's start, so 3 gives "32".
    const std::vector<EditCase> cases = {
        {"mode f1-f4 step on",
         edit_input_modes,
         {def, def, def},
         "<F2><F3><F4><F10>",
         {with_input_mode(def, 'R'), with_input_mode(def, 'K'), with_input_mode(def, 'h')}},
        {"mode on the last item stays",
         edit_input_modes,
         {def, def},
         "<DOWN><F2><F3><S-RET>",
         {def, with_input_mode(def, 'K')}},
        {"mode keeps csv flags", edit_input_modes, {csv1}, "<F4><F10>", {with_input_mode(csv1, 'h')}},
        {"mode ESC drops", edit_input_modes, {def, def}, "<F2><F2><ESC>", {def, def}},
        {"sound stays on the item",
         edit_warning_sounds,
         {def, def},
         "<F1><F2><F1><DOWN><F1><F10>",
         {with_warning_flag(def, 'B'), with_warning_flag(def, 'B')}},
        {"sound off", edit_warning_sounds, {first_item_attribute()}, "<F2><S-RET>", {def}},
        {"allowed typed by f1",
         edit_allowed_characters,
         {def, def},
         "<DOWN><F1><S-RET>",
         {def, with_allowed_characters(def, "0123456789")}},
        {"allowed f2 and f3",
         edit_allowed_characters,
         {def},
         "<F2><F3><F10>",
         {with_allowed_characters(def, "ABCDEF-*/+=")}},
        {"allowed bracket appended",
         edit_allowed_characters,
         {std::string("\x01 \x02N")},
         "12<F10>",
         {std::string("\x01 \x02N\x06"
                      "12\x07")}},
        {"allowed keeps csv flags", edit_allowed_characters, {csv1}, "9<F10>", {with_allowed_characters(csv1, "9")}},
        {"allowed return moves on",
         edit_allowed_characters,
         {def, def},
         "1<RET>2<RET>3<S-RET>",
         {with_allowed_characters(def, "1"), with_allowed_characters(def, "32")}},  // RETURN on the last item stays
        {"allowed ESC drops what was typed", edit_allowed_characters, {def}, "1<DOWN>2<ESC>", {def}},
        {"allowed one-byte field stores nothing",
         edit_allowed_characters,
         {std::string("\x01 \x02N\x06\x07\x08") + std::string(26, '9') + "\x09"},
         "5<F10>",
         {std::string("\x01 \x02N\x06\x07\x08") + std::string(26, '9') + "\x09"}},
        {"allowed two-byte field",
         edit_allowed_characters,
         {std::string("\x01 \x02N\x06\x07\x08") + std::string(25, '9') + "\x09"},
         "56<F10>",
         {std::string("\x01 \x02N\x06"
                      "56\x07\x08") +
          std::string(25, '9') + "\x09"}},
        {"jump", edit_jumps, {def, def}, "1:3<S-RET>", {with_jump_specification(def, "1:3"), def}},
        {"jump bracket appended after csv flags",
         edit_jumps,
         {std::string("\x01 \x02N\x0A"
                      "1")},
         "1:2<F10>",
         {std::string("\x01 \x02N\x0A"
                      "1\x08"
                      "1:2\x09")}},
        {"jump replaced, allowed kept",
         edit_jumps,
         {with_allowed_characters(with_jump_specification(def, "9:9"), "12")},
         "<DEL><DEL><DEL>1:1<F10>",
         {with_allowed_characters(with_jump_specification(def, "1:1"), "12")}},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.what);
        test::start_screen_session();
        std::vector<std::string> names;
        for (std::size_t i = 0; i < c.before.size(); ++i) names.push_back(std::string(1, static_cast<char>('A' + i)));
        use_design(names, c.before);
        run_on(c.keys, c.editor);
        for (std::size_t i = 0; i < c.after.size(); ++i) EXPECT_EQ(attr(static_cast<int>(i) + 1), c.after[i]) << i;
    }
}

// Two limits hold at once, the room left in the string and the room left on the row; each half of
// the test makes a different one the smaller.
TEST_F(AttributeEditorsTest, TheFieldIsNeverLongerThanTheStringAllowsNorPastColumn80) {
    // 35 - (31 - 0) = 4 bytes of field.
    const std::string long_rest = std::string("\x01 \x02N\x06\x07\x08") + std::string(23, '9') + "\x09";
    // The string has 7 + 23 + 1 = 31 bytes, so only 4 of the 7 typed characters can be kept.
    use_design({"A"}, {long_rest});
    run_on("1234567<F10>", edit_allowed_characters);
    EXPECT_EQ(allowed_characters(attr(1)).size(), 4u);
    // A name column width of 68 from a loaded file: the field is 2 bytes, at column 77.
    test::start_screen_session();
    // The name column is one wider than the longest name, here 67 + 1 = 68.
    use_design({std::string(67, 'N')});
    EXPECT_EQ(store().definition.name_width, 68);
    const std::vector<std::string> snaps =
        test::snapshots_of_run("abcd<SNAP><F10>", edit_allowed_characters, "allowed");
    EXPECT_EQ(allowed_characters(attr(1)).size(), 2u);
    ASSERT_EQ(snaps.size(), 1u);
    const std::string row = test::snap_rows(snaps[0])[9];
    // In a full field the last position is overwritten: a stays, then b, c and d replace one
    // another, which leaves "ad".
    EXPECT_EQ(row.substr(row.size() - 3), " ad");  // the field at columns 77 and 78
}

// Only an edited field is written back. One that was merely passed keeps its whole rule, although
// the field has room for just a part of it.
TEST_F(AttributeEditorsTest, AFieldPassedOverKeepsARuleLongerThanTheField) {
    // A 44-byte name gives the name column width 45: the allowed field is 25 bytes, the jump field 12.
    const std::string long_name(44, 'N');
    const std::string allowed27 = "0123456789ABCDEFGHIJKLMNOPQ";
    const std::string jump15 = "12:10/3:11/4:20";
    const std::string allowed40 = allowed27 + "RSTUVWXYZabcd";  // a loaded string of 48 bytes
    struct Case {
        const char* what;
        void (*editor)();
        std::string before, keys, after;
    };
    // With a field of 25 bytes the 27-byte rule is cut to its first 25, and DEL takes the first of
    // these, leaving the 24 from index 1. In the 12-byte jump field the typed 9 pushes the tail
    // out, so 11 old bytes remain behind it.
    const std::vector<Case> cases = {
        {"allowed passed with down", edit_allowed_characters, with_allowed_characters(def, allowed27), "<DOWN><F10>",
         with_allowed_characters(def, allowed27)},
        {"allowed passed with return", edit_allowed_characters, with_allowed_characters(def, allowed27), "<RET><S-RET>",
         with_allowed_characters(def, allowed27)},
        {"allowed over 35 bytes", edit_allowed_characters, with_allowed_characters(def, allowed40), "<DOWN><F10>",
         with_allowed_characters(def, allowed40)},
        {"allowed edited is cut to the field", edit_allowed_characters, with_allowed_characters(def, allowed27),
         "<DEL><DOWN><F10>", with_allowed_characters(def, allowed27.substr(1, 24))},
        {"jump passed with down", edit_jumps, with_jump_specification(def, jump15), "<DOWN><F10>",
         with_jump_specification(def, jump15)},
        {"jump edited is cut to the field", edit_jumps, with_jump_specification(def, jump15), "9<F10>",
         with_jump_specification(def, "9" + jump15.substr(0, 11))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::start_screen_session();
        use_design({long_name, "B"}, {c.before, def});
        // The field widths of 25 and 12 that the expected strings rely on follow from this width.
        ASSERT_EQ(store().definition.name_width, 45);
        run_on(c.keys, c.editor);
        EXPECT_EQ(attr(1), c.after);
        EXPECT_EQ(attr(2), def);
    }
}

// snap_rows counts from 0, so index 9 is screen row 10. The longest name has 2 bytes, which makes
// the name column 3 wide; shorter names are filled up with dots.
TEST_F(AttributeEditorsTest, ListsShowTheRuleAfterTheListLine) {
    use_design({"AB", "C"}, {with_input_mode(def, 'K'), with_warning_flag(with_allowed_characters(def, "xy"), 'B')});
    const std::vector<std::string> snaps = test::snapshots_of_run("<SNAP><ESC>", edit_input_modes, "modes");
    ASSERT_EQ(snaps.size(), 1u);
    EXPECT_EQ(test::snap_rows(snaps[0])[9], "              1] AB･ かな →漢字");
    EXPECT_EQ(test::snap_rows(snaps[0])[10], "              2] C･･ normal");
    const std::vector<std::string> sound = test::snapshots_of_run("<SNAP><ESC>", edit_warning_sounds, "sound");
    EXPECT_EQ(test::snap_rows(sound[0])[10], "              2] C･･ Sound On");
    const std::vector<std::string> allowed = test::snapshots_of_run("<SNAP><ESC>", edit_allowed_characters, "allowed");
    EXPECT_EQ(test::snap_rows(allowed[0])[10], "    2] C･･ xy");
    const std::vector<std::string> jump = test::snapshots_of_run("<SNAP><ESC>", edit_jumps, "jump");
    EXPECT_EQ(test::snap_rows(jump[0])[10], "             書式例：1 または 2 なら 10 番へ、3 なら 11 へ ･･ 12:10/3:11");
    // The format example takes up rows of its own, so the jump list starts at index 12 instead of
    // 9.
    EXPECT_EQ(test::snap_rows(jump[0])[12], "              1] AB･");
}

// Inside the editor F1 types the ten digits. Once it has returned, even by ESC, the same key must
// again give the two codes 01 and A.
TEST_F(AttributeEditorsTest, TheAllowedCharacterKeysAreTheProgramsOwnAgainAfterwards) {
    use_design({"A"});
    run_on("<ESC>", edit_allowed_characters);
    test::push_keys("<F1>");
    EXPECT_EQ(wait_key(), 0x01);
    EXPECT_EQ(wait_key(), 'A');
}

TEST_F(AttributeEditorsTest, WithoutItemsTheEditorsReturnAtOnce) {
    use_design({});
    for (void (*editor)() : {edit_input_modes, edit_allowed_characters, edit_warning_sounds, edit_jumps}) {
        // No keys are queued here, so an editor that went on to its key loop would have nothing to
        // end it.
        editor();  // no key is read
        EXPECT_EQ(test::row_text(10), "");
    }
}

TEST_F(AttributeEditorsTest, ACommitThatRanShortOfMemoryChangesNothing) {
    use_design({"A", "B"}, {def, def});
    leave_free(16 * 2 + 16);  // the copy of the two strings, then not one more node
    // F1 and the digits make 26 characters, too many for the memory left. The snapshot after DOWN
    // catches the message, and the keys contain neither F10 nor S-RET.
    test::push_keys("<F1>0123456789012345<DOWN><SNAP><RET>");
    edit_allowed_characters();
    EXPECT_TRUE(test::shows(test::snapshot(1), "メモリが足りません。"));
    EXPECT_EQ(attr(1), def);
    EXPECT_EQ(attr(2), def);
}

}  // namespace
}  // namespace talyx::testing_design

namespace talyx::testing_design {
namespace {

// The long string has 7 + 32 + 1 = 40 bytes, past the 35 that the field width is reckoned from, so
// the field falls to its least width of one byte.
TEST_F(AttributeEditorsTest, ALoadedDefinitionPastTheScreensLimitsIsShownCutAndEditedInPlace) {
    // A name of 100 bytes, a name column width of 200, an attribute string without head and one of 40 bytes.
    const std::string long_attr = std::string("\x01 \x02N\x06\x07\x08") + std::string(32, '9') + "\x09";
    struct Run {
        void (*editor)();
        std::string keys;
        std::string first, second;  // the attribute strings afterwards
    };
    // For the empty string the mode and sound editors build the head themselves, with a blank flag
    // or mode N for the part that was not set. The other two leave it empty.
    const std::vector<Run> runs = {
        {edit_input_modes, "<F2><F2><F10>", std::string("\x01 \x02R"), with_input_mode(long_attr, 'R')},
        {edit_warning_sounds, "<F1><DOWN><F1><F10>",
         std::string("\x01"
                     "B\x02N"),
         with_warning_flag(long_attr, 'B')},
        {edit_allowed_characters, "1<DOWN>2<F10>", "", long_attr},  // one-byte fields: nothing stored
        {edit_jumps, "1<DOWN>2<F10>", "", long_attr},
    };
    for (const Run& r : runs) {
        SCOPED_TRACE(r.keys);
        test::start_screen_session();
        use_design({std::string(100, 'N'), "B"}, {"", long_attr});
        // Set after use_design, which works the width out from the longest name and would replace
        // this value.
        store().definition.name_width = 200;
        const std::vector<std::string> snaps = test::snapshots_of_run("<SNAP>" + r.keys, r.editor, "editor");
        ASSERT_EQ(snaps.size(), 1u);
        EXPECT_EQ(cursor_col(), 80);  // the cursor or one-byte field after the list line, on the screen
        EXPECT_EQ(attr(1), r.first);
        EXPECT_EQ(attr(2), r.second);
    }
}

}  // namespace
}  // namespace talyx::testing_design
