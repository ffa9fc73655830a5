/*
 * Turns a finished cross table into lines of text and writes none of them itself; the job sends
 * them to the printer or appends them to the result file. cross_heading builds the line of one
 * entry, and cross_lines takes those headings ready made, then walks the cells in the table's
 * order. One walk serves the three forms, which differ in quoting, indent and blank lines.
 */
#include "tabulation/cross_output.h"

#include <algorithm>

#include "jobkit/tab_output.h"
#include "text/number_text.h"
#include "text/sjis.h"

namespace talyx {

namespace {

// A summary entry would get the class-intervals label here, so cross_heading branches off before
// it asks.
const std::string& method_label(const CrossEntry& e) {
    switch (e.method) {
        case cross_method::decompose: return sj("１字分解");
        case cross_method::rank: return sj("１字順位");
        case cross_method::as_is: return sj("無加工");
        default: return sj("階級化");
    }
}

// The eight 14-byte labels of a cell's statistics.
const std::array<std::string, 8>& statistic_labels() {
    // cross_lines pairs these by index with the values of cross_statistics, so the two orders must
    // change together.
    static const std::array<std::string, 8> labels = {sj("  無効データ数"), sj("  有効データ数"), sj("    最 大 値  "),
                                                      sj("    最 小 値  "), sj("    合    計  "), sj("    平    均  "),
                                                      sj("    分    散  "), sj("    標準偏差  ")};
    return labels;
}

}  // namespace

std::string cross_heading(int number, const CrossEntry& e, bool summary, std::string_view name, int name_width) {
    std::string line = sj("項目") + int_text(number, 3) + " : [" + int_text(e.item, 4) + "]";
    line += name;
    // The test keeps the subtraction from wrapping below zero; a name wider than name_width stays
    // whole.
    if (static_cast<int>(name.size()) < name_width)
        line.append(static_cast<std::size_t>(name_width) - name.size(), ' ');
    line += sj("集計方法：");
    if (!summary) return line + method_label(e);
    return line + sj("合計・平均  空データ:") + (e.rule == 2 ? sj("0 として処理") : sj("無効 として処理"));
}

std::vector<std::string> cross_lines(const CrossSet& set, const CrossTable& t, const std::vector<std::string>& headings,
                                     CrossForm form) {
    std::vector<std::string> lines;
    const bool csv = form == CrossForm::csv;
    for (const std::string& h : headings) lines.push_back(csv ? csv_quoted(h) : h);

    std::string indent;
    if (!t.order.empty()) {
        // Lines up the " = " of the statistics with that of the count: a key of 20 bytes gives 6
        // blanks before a 14-byte label. Only the first cell's key is measured, and the indent is
        // never under 2.
        std::size_t first = t.cells[static_cast<std::size_t>(t.order.front())].shown_key.size();
        indent.assign(std::max<std::size_t>(first > 14 ? first - 14 : 0, 2), ' ');
    }
    const auto& labels = statistic_labels();
    for (int i : t.order) {
        const CrossCell& c = t.cells[static_cast<std::size_t>(i)];
        std::string count = int_text(c.count, 0);
        lines.push_back(csv ? csv_quoted(c.shown_key) + "," + count : c.shown_key + " = " + count);
        if (!set.has_summary) continue;
        auto values = cross_statistics(c);
        for (std::size_t s = 0; s < labels.size(); ++s)
            lines.push_back(csv ? csv_quoted(labels[s]) + "," + values[s] : indent + labels[s] + " = " + values[s]);
        if (form == CrossForm::printer) lines.emplace_back();
    }
    lines.emplace_back();
    return lines;
}

}  // namespace talyx
