// The number reading of the tabulations (simple and cross).
#include "jobkit/tab_number.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "text/number_text.h"

namespace talyx {
namespace {

TEST(TabNumber, WholeTextsWithinTheRealsRange) {
    const std::pair<const char*, bool> cases[] = {
        {"12", true},  {" 12", true},   {"12 ", false},   {"1,200", false},  {"", false},      {"-3.5", true},
        {"1e5", true}, {"1E+38", true}, {"1.7e38", true}, {"1.8e38", false}, {"-1e39", false}, {"1e308", false},
        {".5", true},  {"5.", true},    {"+", false},     {"x1", false},
    };
    for (const auto& [text, number] : cases) {
        SCOPED_TRACE(text);
        double v = -1;
        EXPECT_EQ(tab_number(text, v), number);
        if (!number) {
            EXPECT_EQ(v, 0);
        }
    }
}

// Plain decimals are read without the general reading: the same value to the last bit, the sign of
// zero included, and 16 digits or odd forms still go the general way.
TEST(TabNumber, PlainDecimalsReadAsTheGeneralReadingReadsThem) {
    std::vector<std::string> texts = {"0",
                                      "-0",
                                      "-0.0",
                                      "+7",
                                      "12.3",
                                      "0.1",
                                      "999999999999999",
                                      "123456789.123456",
                                      "1234567890123456",
                                      "0.000000000000001",
                                      "007.50",
                                      "-12.25",
                                      "3.3333333333333",
                                      "18",
                                      "90"};
    for (int i = 0; i < 2000; ++i) texts.push_back(std::to_string(i * 7919 % 100000) + "." + std::to_string(i % 97));
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        double fast = -1, general = -1;
        ASSERT_TRUE(tab_number(text, fast));
        ASSERT_TRUE(parse_real(text, general));
        EXPECT_EQ(fast, general);
        EXPECT_EQ(std::signbit(fast), std::signbit(general));
    }
}

}  // namespace
}  // namespace talyx
