// The default names of the disks' data sets.
#include "splitentry/disk_name.h"

#include <string>

#include <gtest/gtest.h>

#include "text/sjis.h"

namespace talyx {
namespace {

struct NameCase {
    const char* base;  // UTF-8
    int disk;
    const char* name;  // UTF-8
};

const NameCase name_cases[] = {
    {"SURVEY", 1, "SURVE001"},     {"SURVEY", 12, "SURVE012"},  {"SURVEY", 100, "SURVE100"},
    {"SURVEY", 1000, "SURV1000"},  {"AB", 1, "AB000001"},       {"AB", 123456789, "23456789"},
    {"ABCDあ", 1, "ABCDあ01"},                                   // bytes 5 and 6 are one character: six bytes are kept
    {"ABCDあ", 99, "ABCDあ99"},    {"ABCDあ", 100, "ABCD0100"},  // the number covers the character's second byte: its first becomes "0"
    {"ABCあい", 7, "ABCあ007"},                                  // byte 6 begins a character: five bytes
    {"ABCあい", 1000, "ABC01000"},
};

TEST(DiskName, TakesTheFirstBytesAndWritesTheDiskNumberOverTheEnd) {
    for (const NameCase& c : name_cases) {
        SCOPED_TRACE(std::string(c.base) + " " + std::to_string(c.disk));
        EXPECT_EQ(default_disk_name(sj(c.base), c.disk), sj(c.name));
    }
}

}  // namespace
}  // namespace talyx
