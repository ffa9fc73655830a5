#pragma once
// Menu item 2: the report of the keying errors, to the printer, a CSV file (VERIFY.CSV) or a text file
// (VERIFY.TXT), or to the printer with either: the totals, the differences by item and by keyer with their
// error rates, then every difference (open ones "未解決"), unverified record, record of B alone and key that
// matches nothing.
#include <string>
#include <vector>

#include "verify/verify_job.h"

namespace talyx {

void run_verify_report(VerifyJob& job);

// One row of the report: its cells, numbers (written bare in CSV and right-aligned in text) marked.
struct ReportCell {
    std::string text;
    bool number = false;
};
using ReportRow = std::vector<ReportCell>;
// A row as a CSV line (text quoted, quotes doubled) and as a text line with the columns of widths.
std::string report_csv_line(const ReportRow& row);
std::string report_text_line(const ReportRow& row, const std::vector<std::size_t>& widths);
// The widest cell of each column of rows.
std::vector<std::size_t> column_widths(const std::vector<ReportRow>& rows);
// A rate in percent with two decimals ("0.00" of nothing).
std::string percent_text(std::int64_t part, std::int64_t whole);

}  // namespace talyx
