#pragma once
// Result blocks as the tallies write them: lines of a label, the value mark and a value (headings
// without a mark), into the work file, from where route_result_block sends them on.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace talyx {

using BlockLines = std::vector<std::string>;

std::string value_line(std::string_view label, std::string_view value);
std::string value_line(std::string_view label, std::int64_t count);
// "項目 " n ")" name: the second line of every block.
std::string item_heading(int item);
// "<title> / ID = first-last".
std::string block_title(std::string_view title, std::int32_t first_id, std::int32_t last_id);
// Writes the lines into the work file (emptied first), each cut to 255 bytes without splitting a
// character. False when the work file could not be written.
[[nodiscard]] bool write_block(const BlockLines& lines);

}  // namespace talyx
