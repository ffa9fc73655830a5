#include "jobkit/item_list_line.h"

#include <gtest/gtest.h>

#include "text/sjis.h"

namespace talyx {
namespace {

TEST(ItemListLine, ListLinePadsTheNameWithMiddleDots) {
    EXPECT_EQ(item_list_line(1, "AB", 5), "   1] AB\xA5\xA5\xA5 ");
    EXPECT_EQ(item_list_line(512, sj("性別"), 5), " 512] " + sj("性別") + "\xA5 ");
    EXPECT_EQ(item_list_line(12, "", 0), "  12]  ");
    EXPECT_EQ(item_list_line(3, "LONGNAME", 4), "   3] LONGNAME ");  // a name past the width is not cut
    EXPECT_EQ(item_list_line(7, "ABC", 4).size(), 4u + 7u);
}

}  // namespace
}  // namespace talyx
