// The variable plan without files: names, types, decompositions and labels from item names, attribute
// strings and values, as the first pass gives them.
#include "statexport/variable_plan.h"

#include <gtest/gtest.h>

#include "datastore/attribute_string.h"
#include "statexport/export_options.h"
#include "statexport/utf8_text.h"
#include "text/sjis.h"

namespace talyx {
namespace {

// One item as a case writes it. Its place in the vector, counted from 1, is the item number that
// the warnings and the Q names use.
struct TestItem {
    std::string name;  // UTF-8
    // The first string is the value of ID 1, the second of ID 2, and so on; an empty string is a
    // record without an answer.
    std::vector<std::string> values;
    std::string allowed;
    bool decompose = false;
    // Sets the attribute's CSV flag to '3', which makes even all-digit values strings.
    bool character_type = false;
};

// Stands in for the first pass: builds each item's attribute string, surveys its values in ID
// order and hands the whole request to make_plan. Item i of surveys must belong to item i of
// items, so both are pushed in the same round.
Plan plan_of(const std::vector<TestItem>& items, StatFormat format = StatFormat::sav,
             const std::vector<NameEntry>& names = {}) {
    PlanRequest r;
    r.format = format;
    r.title = sj("調査");
    r.item_count = static_cast<int>(items.size());
    r.max_id = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const TestItem& t = items[i];
        std::string attr = with_allowed_characters(default_attribute(), t.allowed);
        if (t.character_type) attr = with_csv_flag(attr, '3');
        r.items.push_back({static_cast<int>(i + 1), sj(t.name), attr, t.decompose});
        ItemSurvey s;
        // IDs start again at 1 for each item, so max_id ends as the largest number of values in
        // one item: items with 2 and 0 values give 2.
        std::int32_t id = 0;
        for (const std::string& v : t.values) survey_value(s, sj(v), ++id, t.decompose);
        r.max_id = std::max(r.max_id, id);
        r.surveys.push_back(s);
    }
    r.names = names;
    return make_plan(r);
}

std::string names_of(const Plan& p) {
    std::string out;
    for (const Variable& v : p.vars) out += (out.empty() ? "" : " ") + v.name;
    return out;
}

// Every line gets its own line end, so expected warnings end in \n and "" means that there were
// none.
std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

// An item whose name cannot serve becomes Q and its item number without a warning. A name that
// could serve but is taken, compared regardless of case, also falls back, and then the warning
// tells who holds it.
TEST(VariablePlan, Names) {
    const std::string twenty = "ABCDEFGHIJKLMNOPQRST";
    struct NameCase {
        const char* name;
        std::vector<TestItem> items;
        StatFormat format;
        const char* names;
        const char* warnings;
    };
    // Two cases need tracing. Item 4 with the codes 12 claims Q4, Q4_1 and Q4_2 together, so item
    // 5, itself called Q4_1, becomes Q5. In "odd code bytes" the + is byte 2Bh and cannot stand in
    // a name, so its dummy is m_x2B; it comes before m_a because 2Bh is below 61h.
    const NameCase cases[] = {
        {"kanji name", {{"ID", {}}, {"性別", {}}}, StatFormat::sav, "RECID ID Q2", ""},
        {"full-width", {{"Ｑ１", {}}}, StatFormat::sav, "RECID Q1", ""},
        {"same regardless of case",
         {{"AGE", {}}, {"age", {}}},
         StatFormat::sav,
         "RECID AGE Q2",
         "item 2: the name age is taken by item 1; named Q2\n"},
        {"reserved word", {{"ALL", {}}, {"with", {}}}, StatFormat::sav, "RECID Q1 Q2", ""},
        {"20 bytes", {{twenty, {}}}, StatFormat::xpt, "RECID Q1", ""},
        {"20 bytes in a .sav", {{twenty, {}}}, StatFormat::sav, "RECID ABCDEFGHIJKLMNOPQRST", ""},
        {"upper case for SAS", {{"age", {}}}, StatFormat::xpt, "RECID AGE", ""},
        {"an item named RECID",
         {{"RECID", {}}},
         StatFormat::dta,
         "RECID Q1",
         "item 1: the name RECID is taken by RECID; named Q1\n"},
        {"a name against another item's dummies",
         {{"x", {}}, {"x", {}}, {"x", {}}, {"Q4", {"1"}, "12", true}, {"Q4_1", {}}},
         StatFormat::sav,
         "RECID x Q2 Q3 Q4 Q4_1 Q4_2 Q5",
         "item 2: the name x is taken by item 1; named Q2\n"
         "item 3: the name x is taken by item 1; named Q3\n"
         "item 5: the name Q4_1 is taken by item 4 code 1; named Q5\n"},
        {"a fallback taken",
         {{"Q2", {}}, {"性別", {}}},
         StatFormat::sav,
         "RECID Q2 Q2_2",
         "item 2: the name Q2 is taken by item 1; named Q2_2\n"},
        {"odd code bytes", {{"m", {"a+"}, "", true}}, StatFormat::sav, "RECID m m_x2B m_a", ""},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Plan p = plan_of(c.items, c.format);
        EXPECT_EQ(p.refusal, "");
        EXPECT_EQ(names_of(p), c.names);
        EXPECT_EQ(joined(p.warnings), c.warnings);
    }
    // 性別 alone would give Q1. With the entry, item 1 holds age, and the derived AGE of item 2
    // gives way although only the case differs.
    const Plan named = plan_of({{"性別", {}}, {"AGE", {}}}, StatFormat::sav, {{1, "age", 1}});
    EXPECT_EQ(names_of(named), "RECID age Q2") << "an entry keeps its name before the names derived";
    EXPECT_EQ(joined(named.warnings), "item 2: the name AGE is taken by item 1; named Q2\n");
}

// One item per case. The width is that of the longest value as written: .5, 5. and -12.25 give
// F6.2, six characters with two decimals.
TEST(VariablePlan, Types) {
    struct TypeCase {
        const char* name;
        TestItem item;
        const char* line;  // the plan line of the item's variable
        const char* warnings;
    };
    // Significant digits and decimals are limited separately. -0.0123456789012345 has 15 digits
    // after its leading zeros and stays numeric, 19 characters with 16 decimals;
    // 0.00000000000000001 has one digit but 17 decimals and becomes a string. Leading zeros
    // survive as N2 only while all values have the same number of digits. In these cases a fall
    // back to strings is warned of only when the allowed characters are the digits alone.
    const TypeCase cases[] = {
        {"integers", {"v", {"12", "", "3"}}, "v\t1\t-\tnumeric\tF2.0\tv", ""},
        {"a blank first",
         {"v", {" 12"}, "0123456789"},
         "v\t1\t-\tstring\tA3\tv",
         "item 1 (v): \" 12\" (ID 1) is no plain number; written as strings\n"},
        {"a letter, no list", {"v", {"12", "1a"}}, "v\t1\t-\tstring\tA2\tv", ""},
        {"leading zeros alike", {"v", {"01", "47"}, "0123456789"}, "v\t1\t-\tnumeric\tN2\tv", ""},
        {"leading zeros unlike",
         {"v", {"007", "1"}, "0123456789"},
         "v\t1\t-\tstring\tA3\tv",
         "item 1 (v): \"007\" (ID 1) has a leading zero, and the values differ in their integer digits or sign; "
         "written as strings\n"},
        {"exponent", {"v", {"1e5"}, "0123456789e"}, "v\t1\t-\tstring\tA3\tv", ""},
        {"fractions", {"v", {".5", "5.", "-12.25"}, "0123456789.-"}, "v\t1\t-\tnumeric\tF6.2\tv", ""},
        {"16 digits", {"v", {"1234567890123456"}}, "v\t1\t-\tstring\tA16\tv", ""},
        {"15 digits", {"v", {"-0.0123456789012345"}}, "v\t1\t-\tnumeric\tF19.16\tv", ""},
        {"17 decimals", {"v", {"0.00000000000000001"}}, "v\t1\t-\tstring\tA19\tv", ""},
        {"character type", {"v", {"12"}, "", false, true}, "v\t1\t-\tstring\tA2\tv", ""},
        {"decomposed", {"v", {"13"}, "0123456789", true}, "v\t1\t-\tstring\tA2\tv", ""},
        {"all empty", {"v", {"", ""}}, "v\t1\t-\tnumeric\tF1.0\tv", ""},
    };
    for (const TypeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Plan p = plan_of({c.item});
        // vars[0] is RECID and vars[1] the item. A refused plan may lack the item, so the test
        // must stop here before indexing, and it prints the refusal.
        ASSERT_GE(p.vars.size(), 2u) << p.refusal;
        EXPECT_EQ(plan_line(p.vars[1], StatFormat::sav), c.line);
        EXPECT_EQ(joined(p.warnings), c.warnings);
    }
}

// Each code gets one dummy variable. Listed codes come first in the order of the list, even those
// no value holds: list 3214 with the value 13 gives four dummies. Codes found only in values
// follow, or stand in ascending order when there is no list.
TEST(VariablePlan, Decomposition) {
    struct CodeCase {
        const char* name;
        TestItem item;
        const char* codes;  // the dummies' names
        const char* warnings;
        const char* refusal;
    };
    // 10 digits, 26 capitals and a to o, 15 letters, make 51 different codes, one over the limit.
    const std::string fifty_one = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmno";
    // 表 is 95h 5Ch in Shift-JIS. Its second byte alone would look like a one-byte code, so the
    // lead byte has to refuse the item. In the case without a list, 11 holds code 1 twice and is
    // the one value counted in the warning.
    const CodeCase cases[] = {
        {"list first, in its order", {"m", {"13", ""}, "3214", true}, "m_3 m_2 m_1 m_4", "", ""},
        {"a code outside the list", {"m", {"15"}, "12", true}, "m_1 m_2 m_5", "", ""},
        {"no list: ascending",
         {"m", {"31", "9", "11"}, "", true},
         "m_1 m_3 m_9",
         "item 1: 1 values hold a code more than once; each counts once\n",
         ""},
        {"a kanji", {"m", {"表"}, "", true}, "", "", "item 1: the value of ID 1 holds a byte of 80h or above"},
        {"a kanji in the list",
         {"m", {"1"}, "1表", true},
         "",
         "",
         "item 1: its allowed characters hold a byte of 80h or above"},
        {"51 codes", {"m", {fifty_one}, "", true}, "", "", "item 1: 51 codes, more than 50"},
    };
    for (const CodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Plan p = plan_of({c.item});
        // Only as much of the refusal as the case spells out is compared, so a case may give just
        // the start of the message.
        EXPECT_EQ(p.refusal.substr(0, std::string(c.refusal).size()), c.refusal);
        if (*c.refusal != 0) continue;
        // Only dummies are collected; RECID and the item's own variable are in the same list and
        // are passed over.
        std::string codes;
        for (const Variable& v : p.vars)
            if (v.kind == VarKind::dummy) codes += (codes.empty() ? "" : " ") + v.name;
        EXPECT_EQ(codes, c.codes);
        EXPECT_EQ(joined(p.warnings), c.warnings);
    }
}

TEST(VariablePlan, LabelsCutOnACharacter) {
    // 性 is three bytes in UTF-8: a label of "a" and 性 repeated reaches each limit inside a character.
    std::string long_name = "a";
    for (int i = 0; i < 100; ++i) long_name += "性";
    // 1 + 84 * 3 = 253 bytes; one more 性 would make 256 and pass the limit of 255.
    const std::string cut_255 = std::string(1, 'a') + [] {
        std::string s;
        for (int i = 0; i < 84; ++i) s += "性";
        return s;
    }();  // 253 bytes
    struct LabelCase {
        StatFormat format;
        std::size_t bytes;  // of the item's label
        std::size_t title_bytes;
    };
    // The .sav title stops at 64 = 1 + 21 * 3 bytes and the transport labels at 40 = 1 + 13 * 3.
    // The .dta limit counts characters, not bytes: "a" and 79 times 性 are 80 characters in 238
    // bytes.
    const LabelCase cases[] = {
        {StatFormat::sav, 253, 64}, {StatFormat::dta, 1 + 79 * 3, 1 + 79 * 3}, {StatFormat::xpt, 40, 40}};
    for (const LabelCase& c : cases) {
        PlanRequest r;
        r.format = c.format;
        r.title = sj(long_name);
        r.item_count = 1;
        r.items.push_back({1, sj(long_name), default_attribute(), true});
        ItemSurvey s;
        // The one value "1" gives the decomposed item a single dummy, hence three variables:
        // RECID, the item and the dummy.
        survey_value(s, "1", 1, true);
        r.surveys.push_back(s);
        const Plan p = make_plan(r);
        SCOPED_TRACE(static_cast<int>(c.format));
        ASSERT_EQ(p.vars.size(), 3u);
        EXPECT_EQ(p.vars[1].label.size(), c.bytes);
        EXPECT_EQ(p.file_label.size(), c.title_bytes == 64 ? 64u : c.title_bytes);
        // Half a character would not survive the way to Shift-JIS and back, so equality shows that
        // the cut fell between characters.
        EXPECT_EQ(to_utf8(sj(p.vars[1].label)), p.vars[1].label) << "whole characters";
        // The dummy keeps its code: the name is cut before it.
        const std::string& dummy = p.vars[2].label;
        EXPECT_EQ(dummy.substr(dummy.size() - 4), " = 1");
    }
    EXPECT_EQ(plan_of({{long_name, {}}}).vars[1].label, cut_255);
}

TEST(VariablePlan, CharactersWithoutUtf8AreCounted) {
    // F040h, the user-defined area, has no UTF-8 character; "〓" itself has one.
    PlanRequest r;
    r.item_count = 1;
    r.items.push_back({1, "c", default_attribute(), false});
    ItemSurvey s;
    // Written as Shift-JIS bytes without sj, because there is no UTF-8 text to convert from.
    survey_value(s, "\xF0\x40", 1, false);
    // 81ACh is a real 〓 in the data. It must not count as a replacement, so the warning says 1 and
    // not 2.
    survey_value(s, "\x81\xAC", 2, false);
    r.surveys.push_back(s);
    const Plan p = make_plan(r);
    EXPECT_EQ(joined(p.warnings), "item 1 (c): 1 characters have no UTF-8 character and are written as 〓\n");
}

TEST(VariablePlan, TransportStringLimitAndNoItems) {
    // 67 + 45 = 112 bytes stay under the transport limit of 200.
    const Plan p = plan_of({{"c", {std::string(67, 'x') + std::string(45, 'y'), "ｱ"}}}, StatFormat::xpt);
    EXPECT_EQ(p.refusal, "");
    std::string long_kana;
    // A half-width kana is one byte in Shift-JIS but three in UTF-8. The value is 67 bytes in the
    // data and 201 in the export, so the limit must be measured after conversion.
    for (int i = 0; i < 67; ++i) long_kana += "ｱ";  // 201 bytes in UTF-8
    EXPECT_EQ(plan_of({{"c", {"x", long_kana}}}, StatFormat::xpt).refusal,
              "item 1 (C): the value of ID 2 is longer than a transport file's 200 bytes");
    // The same value passes for .dta, so the refusal belongs to the transport format and not to
    // the value.
    EXPECT_EQ(plan_of({{"c", {"x", long_kana}}}, StatFormat::dta).refusal, "");
    EXPECT_EQ(plan_of({}).refusal, "no item to export");
}

}  // namespace
}  // namespace talyx
