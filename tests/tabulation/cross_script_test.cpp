// The settings script as the cross tables read it: the sets it gives and the scripts it refuses.
#include "tabulation/cross_script.h"

#include <gtest/gtest.h>

namespace talyx {
namespace {

using Lines = std::vector<std::string>;

// A set in short form: "item.method" per entry, a summary as "item.5".
std::string shape(const std::vector<CrossSet>& sets) {
    // A summary stands in entries like an axis and also sets has_summary, so it shows twice: items
    // 3, 5 and 7 with methods 1, 4 and 5 give "[3.1 5.4 7.5 S]". Without one the blank after the
    // last entry stays, as in "[1.1 ]".
    std::string s;
    for (const CrossSet& set : sets) {
        s += "[";
        for (const CrossEntry& e : set.entries) s += std::to_string(e.item) + "." + std::to_string(e.method) + " ";
        s += set.has_summary ? "S]" : "]";
    }
    return s;
}

TEST(CrossScript, TheSetsOfAScript) {
    struct Case {
        Lines lines;
        std::string sets;
    };
    // An entry is an item line and a method line; method 4 takes one more line for step and base,
    // method 5 one for the rule. A /NEXT with no axis before it adds no set.
    const Case cases[] = {
        {{"/END"}, ""},
        {{"3", "1", "5", "4", "10/20", "7", "5", "2", "/NEXT", "2", "3", "4", "2", "/END"},
         "[3.1 5.4 7.5 S][2.3 4.2 ]"},
        {{"1", "1", "/NEXT", "/END"}, "[1.1 ]"},
        {{"/NEXT", "/NEXT", "2", "3", "/END", "9", "9"}, "[2.3 ]"},  // lines after /END are not read
        {{"2", "5", "1", "/NEXT", "1", "3", "/END"}, "[1.3 ]"},      // a summary alone has no axes
        {{" 2", "3", "/END"}, "[2.3 ]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sets);
        std::vector<CrossSet> sets;
        ASSERT_TRUE(parse_cross_script(c.lines, 9, sets));
        EXPECT_EQ(shape(sets), c.sets);
    }
    std::vector<CrossSet> sets;
    // The same item may be an axis several times: three entries of item 4, each with its own step
    // line, then item 1 as the summary with rule 2.
    ASSERT_TRUE(
        parse_cross_script({"4", "4", "10/20", "4", "4", "5", "4", "4", "-2.5/x", "1", "5", "2", "/END"}, 9, sets));
    const auto& e = sets[0].entries;
    EXPECT_EQ(e[0].parameter, "10/20");
    EXPECT_EQ(e[0].step, 10);
    EXPECT_EQ(e[0].base, 20);
    EXPECT_EQ(e[1].step, 5);
    EXPECT_EQ(e[1].base, 0);
    EXPECT_EQ(e[2].step, -2.5);  // a negative step stays
    EXPECT_EQ(e[2].base, 0);     // a base that is no number is 0
    EXPECT_EQ(e[3].rule, 2);
}

TEST(CrossScript, ScriptsThisProgramDidNotWriteAreRefused) {
    Lines twenty;
    for (int i = 0; i < 20; ++i) {
        twenty.push_back("1");
        twenty.push_back("1");
    }
    twenty.push_back("/END");
    // Dropping the first item and method pair leaves 19 entries and /END. That this parses shows
    // that the 20th entry is what gets refused below, not the repeated item.
    Lines nineteen(twenty.begin() + 2, twenty.end());
    std::vector<CrossSet> sets;
    EXPECT_TRUE(parse_cross_script(nineteen, 9, sets));

    const std::pair<const char*, Lines> cases[] = {
        {"item 0", {"0", "1", "/END"}},
        {"item beyond the count", {"10", "1", "/END"}},
        {"item no number", {"1x", "1", "/END"}},
        {"method 6", {"1", "6", "/END"}},
        {"method 0", {"1", "0", "/END"}},
        {"an entry after a summary", {"1", "1", "2", "5", "1", "3", "1", "/END"}},
        {"a 20th entry", twenty},
        {"no step line", {"1", "4"}},
        {"step 0", {"1", "4", "0", "/END"}},
        {"step part empty", {"1", "4", "/5", "/END"}},
        {"rule 3", {"1", "1", "2", "5", "3", "/NEXT", "/END"}},
        {"no rule line", {"1", "1", "2", "5"}},
        {"the end before /END", {"1", "1", "/NEXT"}},
        {"no method line", {"1"}},
        {"empty", {}},
    };
    for (const auto& [name, lines] : cases) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(parse_cross_script(lines, 9, sets));
    }
}

TEST(CrossScript, StepAndBase) {
    struct Case {
        const char* text;
        bool ok;
        double step, base;
    };
    // Only the first slash splits: "2/3/4" has step 2, and its base "3/4" is no number, so 0. 1e39
    // is refused because it lies beyond the range of the 6-byte real.
    const Case cases[] = {{"10", true, 10, 0},   {"5/20", true, 5, 20},     {"/5", false, 0, 5},
                          {"0", false, 0, 0},    {"0.5/-1", true, 0.5, -1}, {"x", false, 0, 0},
                          {"2/3/4", true, 2, 0}, {"1e39", false, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        double step = 0, base = 0;
        EXPECT_EQ(read_step_base(c.text, step, base), c.ok);
        if (c.ok) {
            EXPECT_EQ(step, c.step);
        }
        // The base is checked for refused texts too: "/5" has no step but still gives base 5. The
        // step is compared only on success, so its value after a refusal is left open.
        EXPECT_EQ(base, c.base);
    }
}

}  // namespace
}  // namespace talyx
