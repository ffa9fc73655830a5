#pragma once
// The name a split-entry disk's data set gets by default.
#include <cstdint>
#include <string>
#include <string_view>

namespace talyx {

// The first 5 bytes of base (6 when bytes 5 and 6 are one double-width character), "00000000" after
// them, disk written over the end so that its last digit is the 8th byte; the first 8 bytes. A
// double-width character whose second byte the number covered leaves a "0" for its first: SURVEY gives
// SURVE001 for disk 1 and SURVE012 for disk 12.
std::string default_disk_name(std::string_view base, std::int32_t disk);

}  // namespace talyx
