#pragma once
// The lines of a cross table as the printer, RESULT.CSV and RESULT.TXT receive them: one heading per
// entry, then per cell "key = count" (CSV: "key",count) and, with a summary item, its eight statistics.
#include <string>
#include <string_view>
#include <vector>

#include "tabulation/cross_script.h"
#include "tabulation/cross_table.h"

namespace talyx {

enum class CrossForm { printer, csv, text };

// The heading of entry number (1-based): "項目", the number in 3 columns, " : [", the item number in 4
// columns, "]", the name padded to name_width, "集計方法：" and the method's label.
std::string cross_heading(int number, const CrossEntry& entry, bool summary, std::string_view name, int name_width);

// Every line of a finished table in one form, without line ends: the headings, the cells and the
// empty line that closes the set (the printer also gets one after each cell's statistics).
std::vector<std::string> cross_lines(const CrossSet& set, const CrossTable& table,
                                     const std::vector<std::string>& headings, CrossForm form);

}  // namespace talyx
