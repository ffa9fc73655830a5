// The interchange jobs' remembered settings in the definition.
#include "maintenance/interchange.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace talyx {
namespace {

TEST(Interchange, RememberedSettingsTakeTheirDefaultsWherePartsAreDamaged) {
    // Each part falls back to these defaults alone: a start of "abc" becomes 1 while the end
    // beside it stays 9, and an empty file name becomes C:\SURVEY.CSV while the start stays 3.
    const CsvSettings d{"C:\\SURVEY.CSV", 1, 30};
    struct Case {
        std::string text;
        CsvSettings want;
    };
    const std::vector<Case> cases = {
        {"C:\\OUT.CSV\x01"
         "5\x02"
         "9",
         {"C:\\OUT.CSV", 5, 9}},
        {"", d},
        {"C:\\OUT.CSV", {"C:\\OUT.CSV", 1, 30}},
        {"C:\\OUT.CSV\x01"
         "abc\x02"
         "9",
         {"C:\\OUT.CSV", 1, 9}},
        {"\x01"
         "3\x02",
         {"C:\\SURVEY.CSV", 3, 30}},
    };
    for (const Case& c : cases) {
        const CsvSettings got = parse_csv_settings(c.text, d);
        EXPECT_EQ(got.file, c.want.file) << c.text;
        EXPECT_EQ(got.start, c.want.start) << c.text;
        EXPECT_EQ(got.end, c.want.end) << c.text;
    }
    // Writing is the reverse of the first case above, so settings stored by one job read back
    // unchanged in the next.
    EXPECT_EQ(csv_settings_text({"C:\\OUT.CSV", 5, 9}),
              "C:\\OUT.CSV\x01"
              "5\x02"
              "9");
}

}  // namespace
}  // namespace talyx
