/*
 * Checks the readers and writers of an item's attribute string, in which control bytes mark the
 * parts: 01h leads the warning flag, 02h the input mode and 0Ah the CSV flag, while 06h and 07h
 * enclose the allowed characters and 08h and 09h the jump specification. The tables feed both
 * complete and damaged strings, since readers must find a part by its bytes and writers must leave
 * the other parts alone. Two further tests apply extracted parts to an entered value: the allowed
 * set and the conditional jump. The tests share only constant data, so their order does not
 * matter.
 */
#include "datastore/attribute_string.h"

#include <functional>

#include <gtest/gtest.h>

#include "text/sjis.h"

namespace talyx {
namespace {

// Eight bytes: blank flag, mode N, both brackets present but empty, and no 0Ah part.
const std::string def("\x01 \x02N\x06\x07\x08\x09", 8);

TEST(ItemAttributes, DefaultAndFirstItemStringsComeFromOnePlace) {
    EXPECT_EQ(default_attribute(), def);
    // The literal is split because a hex escape swallows every hex digit after it: "\x01B" would
    // be the single byte 1Bh. The other split literals here avoid the same trap.
    EXPECT_EQ(first_item_attribute(), std::string("\x01"
                                                  "B\x02N\x06\x07\x08\x09"));
}

// A part that is absent reads as a blank for the flag, as 0 for the mode and the CSV flag, and as
// empty text for the two brackets.
struct ReadCase {
    std::string attr;
    char flag;
    char mode;
    std::string allowed, jump;
    char csv;
};

TEST(ItemAttributes, ReadersFindEachPartByItsBytes) {
    // A bracket counts only when its closing byte follows its opening byte, so an unclosed 06h
    // yields empty text rather than the rest of the string. The brackets may stand in either
    // order, and a missing head does not hide them.
    const ReadCase cases[] = {
        {def, ' ', 'N', "", "", 0},
        {std::string("\x01"
                     "B\x02R\x06"
                     "0123\x07\x08"
                     "1:3\x09\x0A"
                     "2"),
         'B', 'R', "0123", "1:3", '2'},
        {std::string("\x01 \x02K\x08"
                     "12:10\x09\x06"
                     "AB\x07"),
         ' ', 'K', "AB", "12:10", 0},  // brackets reordered
        {"", ' ', 0, "", "", 0},       // empty
        {std::string("\x01"
                     "B"),
         'B', 0, "", "", 0},  // short head
        {std::string("\x06"
                     "12\x07"),
         ' ', 0, "12", "", 0},  // no head at all
        {std::string("\x01 \x02N\x06"
                     "12"),
         ' ', 'N', "", "", 0},  // 06h without 07h
        {std::string("\x01 \x02N\x07"
                     "12\x06"),
         ' ', 'N', "", "", 0},                                 // 07h before 06h
        {std::string("\x01 \x02N\x0A"), ' ', 'N', "", "", 0},  // 0Ah without its digit
    };
    for (const ReadCase& c : cases) {
        // PrintToString escapes the control bytes, which would otherwise be invisible in a failure
        // message.
        SCOPED_TRACE(::testing::PrintToString(c.attr));
        EXPECT_EQ(warning_flag(c.attr), c.flag);
        EXPECT_EQ(sounds_warning(c.attr), c.flag == 'B');
        EXPECT_EQ(input_mode_of(c.attr), c.mode);
        EXPECT_EQ(allowed_characters(c.attr), c.allowed);
        EXPECT_EQ(jump_specification(c.attr), c.jump);
        EXPECT_EQ(csv_flag(c.attr), c.csv);
    }
}

// The edit has its new value already bound, so writers that take a char and writers that take text
// fit one table.
struct WriteCase {
    const char* what;
    std::string before;
    std::function<std::string(std::string_view)> edit;
    std::string after;
};

TEST(ItemAttributes, ReplacementsTouchOnlyTheirOwnByteOrBracket) {
    // Each helper returns a closure that outlives the call, hence the captures by value.
    auto flag = [](char f) { return [f](std::string_view a) { return with_warning_flag(a, f); }; };
    auto mode = [](char m) { return [m](std::string_view a) { return with_input_mode(a, m); }; };
    auto allowed = [](std::string t) { return [t](std::string_view a) { return with_allowed_characters(a, t); }; };
    auto jump = [](std::string t) { return [t](std::string_view a) { return with_jump_specification(a, t); }; };
    auto csv = [](char f) { return [f](std::string_view a) { return with_csv_flag(a, f); }; };
    // Ten bytes: the default string plus 0Ah and its digit. Joined to the escape, the "1" would
    // become part of the hex number.
    const std::string with_csv(
        "\x01 \x02N\x06\x07\x08\x09\x0A"
        "1",
        10);
    // A missing bracket is appended at the very end, even after the CSV digit. A lone 06h is
    // removed but the text behind it stays, so N, 06h, "12" with the new set "9" becomes N, "12",
    // 06h, "9", 07h. An incomplete head is filled up with a blank flag and mode N before the
    // requested byte is set.
    const WriteCase cases[] = {
        {"flag on", def, flag('B'),
         std::string("\x01"
                     "B\x02N\x06\x07\x08\x09")},
        {"mode", def, mode('h'), std::string("\x01 \x02h\x06\x07\x08\x09")},
        {"allowed", def, allowed("0123456789"),
         std::string("\x01 \x02N\x06"
                     "0123456789\x07\x08\x09")},
        {"allowed replaced",
         std::string("\x01 \x02N\x06"
                     "ABC\x07\x08\x09"),
         allowed("1"),
         std::string("\x01 \x02N\x06"
                     "1\x07\x08\x09")},
        {"jump", def, jump("1:3"),
         std::string("\x01 \x02N\x06\x07\x08"
                     "1:3\x09")},
        {"csv flags kept by allowed", with_csv, allowed("12"),
         std::string("\x01 \x02N\x06"
                     "12\x07\x08\x09\x0A"
                     "1")},
        {"csv flags kept by jump", with_csv, jump("1:2"),
         std::string("\x01 \x02N\x06\x07\x08"
                     "1:2\x09\x0A"
                     "1")},
        {"csv flags kept by mode", with_csv, mode('R'),
         std::string("\x01 \x02R\x06\x07\x08\x09\x0A"
                     "1")},
        {"missing allowed bracket appended", std::string("\x01 \x02N\x08\x09"), allowed("AB"),
         std::string("\x01 \x02N\x08\x09\x06"
                     "AB\x07")},
        {"missing jump bracket appended after csv",
         std::string("\x01 \x02N\x0A"
                     "3"),
         jump("1:2"),
         std::string("\x01 \x02N\x0A"
                     "3\x08"
                     "1:2\x09")},
        {"lone opening byte dropped",
         std::string("\x01 \x02N\x06"
                     "12"),
         allowed("9"),
         std::string("\x01 \x02N"
                     "12\x06"
                     "9\x07")},
        {"short head completed for the flag", std::string("\x01"), flag('B'),
         std::string("\x01"
                     "B\x02N")},
        {"empty string gets a head for the mode", "", mode('K'), std::string("\x01 \x02K")},
        {"head inserted before brackets",
         std::string("\x06"
                     "1\x07"),
         flag('B'),
         std::string("\x01"
                     "B\x02N\x06"
                     "1\x07")},
        {"text after a full head stays", std::string("\x01 \x02NX\x06\x07"), mode('R'),
         std::string("\x01 \x02RX\x06\x07")},
        {"csv flag set", def, csv('2'),
         std::string("\x01 \x02N\x06\x07\x08\x09\x0A"
                     "2")},
        {"csv flag replaced", with_csv, csv('3'),
         std::string("\x01 \x02N\x06\x07\x08\x09\x0A"
                     "3")},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Comparing the whole string also catches a changed byte outside the edited part.
        EXPECT_EQ(c.edit(c.before), c.after);
    }
}

TEST(ItemAttributes, AllowedCharacterTest) {
    // An empty set permits everything, and an empty value passes even a set of digits.
    EXPECT_TRUE(characters_allowed("1a", ""));
    EXPECT_TRUE(characters_allowed("", "0123456789"));
    EXPECT_TRUE(characters_allowed("1029", "0123456789"));
    EXPECT_FALSE(characters_allowed("1a", "0123456789"));
    EXPECT_FALSE(characters_allowed(sj("あ"), "0123456789"));
}

// The specification is a list of "characters:target" clauses parted by "/". The count is the
// highest target accepted, and a result of 0 means no jump.
struct JumpCase {
    std::string spec, value;
    int count, target;
};

TEST(ItemAttributes, ConditionalJumpTakesTheFirstMatchingClauseWithATargetInRange) {
    // With "12:10/3:11" the value "19" matches on its first byte 1 and gives 10, while "35" gives
    // 11. A count of 10 still admits target 10, but 9 does not. A matching clause with an unusable
    // target does not end the search: "1:0/1:5" goes on to 5.
    const JumpCase cases[] = {
        {"12:10/3:11", "1", 20, 10}, {"12:10/3:11", "2", 20, 10},  {"12:10/3:11", "19", 20, 10},
        {"12:10/3:11", "3", 20, 11}, {"12:10/3:11", "35", 20, 11}, {"12:10/3:11", "4", 20, 0},
        {"12:10/3:11", "", 20, 0},   {"12:10/3:11", "1", 10, 10},  {"12:10/3:11", "1", 9, 0},  // beyond the count
        {"1:0/1:5", "1", 9, 5},   // target 0 skipped, next clause
        {"1:12/1:4", "1", 9, 4},  // beyond the count skipped
        {"1/1:4", "1", 9, 4},     // clause without ":" skipped
        {"1:x/1:3", "1", 9, 3},   // unreadable target counts as 0
        {":3", "1", 9, 0},        // empty set
        {"1:3/", "1", 9, 3},      // trailing "/"
        {"//1:2", "1", 9, 2},     // empty clauses
        {"a:2", "abc", 9, 2},     // only the first byte is tested
        {"1:3:4", "1", 9, 0},     // "3:4" is no number
    };
    for (const JumpCase& c : cases) {
        SCOPED_TRACE(c.spec + " <- " + c.value + " of " + std::to_string(c.count));
        EXPECT_EQ(jump_target(c.spec, c.value, c.count), c.target);
    }
}

}  // namespace
}  // namespace talyx
