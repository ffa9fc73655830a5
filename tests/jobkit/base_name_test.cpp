/*
 * Checks the limits of a base name: eight letters pass, while nine letters or a lone lead byte
 * fail.
 */
#include "jobkit/base_name.h"

#include <gtest/gtest.h>

namespace talyx {
namespace {

TEST(BaseName, OneToEightWholeCharactersWithoutExtensionOrReservedCharacters) {
    for (const char* bad : {"", "X Y", "X*", "X?", "X.D", "ABCDEFGHI", "A+B", "\x81"})
        EXPECT_FALSE(valid_base_name(bad)) << bad;
    EXPECT_TRUE(valid_base_name("ABCDEFGH"));
}

}  // namespace
}  // namespace talyx
