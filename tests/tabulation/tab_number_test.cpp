// The number reading of the tabulations (simple and cross).
#include "tabulation/tab_number.h"

#include <gtest/gtest.h>

namespace talyx {
namespace {

// A leading blank passes while a trailing one fails, and 1.8e38 and 1e308 fail although a double
// could hold them.
TEST(TabNumber, WholeTextsWithinTheRealsRange) {
    const std::pair<const char*, bool> cases[] = {
        {"12", true},  {" 12", true},   {"12 ", false},   {"1,200", false},  {"", false},      {"-3.5", true},
        {"1e5", true}, {"1E+38", true}, {"1.7e38", true}, {"1.8e38", false}, {"-1e39", false}, {"1e308", false},
        {".5", true},  {"5.", true},    {"+", false},     {"x1", false},
    };
    for (const auto& [text, number] : cases) {
        SCOPED_TRACE(text);
        // Starts at -1 so that the zero expected after a refused text has to be written by
        // tab_number itself.
        double v = -1;
        EXPECT_EQ(tab_number(text, v), number);
        if (!number) {
            EXPECT_EQ(v, 0);
        }
    }
}

}  // namespace
}  // namespace talyx
