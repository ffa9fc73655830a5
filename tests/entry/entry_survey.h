#pragma once
// The survey the entry screen tests work on: C:\DATA\SURVEY.EDF with 30 items Q1..Q30, separator ",",
// cushion 5, name column width 4 (a 66-byte field); item 1 sounds, item 2 jumps "1:5/2:8/3:0", item 3
// allows "0123456789", item 4 switches to romaji input. Ten records: record r holds r1, r2, r3 in items
// 1-3; record 5 also a 100-byte value in item 5, record 7 "end " (a trailing blank) in item 6.
#include <cstdint>
#include <string>
#include <vector>

#include "text/sjis.h"

namespace talyx::test {

inline constexpr int survey_items = 30;

struct SurveyFiles {
    std::string edf, rsd, eps;
};

inline std::string survey_attribute(int item) {
    std::string sound = item == 1 ? "B" : " ", mode = item == 4 ? "R" : "N";
    std::string allowed = item == 3 ? "0123456789" : "", jump = item == 2 ? "1:5/2:8/3:0" : "";
    return "\x01" + sound + "\x02" + mode + "\x06" + allowed + "\x07\x08" + jump + "\x09";
}

inline std::string survey_record(int r) {
    std::string rec;
    for (int i = 1; i <= survey_items; ++i) {
        if (i <= 3) rec += std::to_string(r) + std::to_string(i);
        if (r == 5 && i == 5) rec += std::string(100, 'x');
        if (r == 7 && i == 6) rec += "end ";
        rec += ',';
    }
    return rec + "*****\r\n";
}

inline std::string pointer_file(const std::vector<std::int32_t>& offsets) {
    std::string s;
    for (std::int32_t p : offsets)
        for (int b = 0; b < 4; ++b) s += static_cast<char>(static_cast<std::uint32_t>(p) >> (8 * b) & 0xFF);
    return s;
}

inline SurveyFiles survey_files(int lines = 25, int records = 10) {
    SurveyFiles f;
    f.edf = sj("調査 1993") + "\r\n" + std::to_string(survey_items) + "\r\n";
    for (int i = 1; i <= survey_items; ++i) f.edf += "Q" + std::to_string(i) + "\r\n";
    for (int i = 1; i <= survey_items; ++i) f.edf += survey_attribute(i) + "\r\n";
    f.edf += "4\r\n" + std::to_string(lines) + "\r\n5\r\n,\r\n\r\n\r\n";
    std::vector<std::int32_t> offsets;
    for (int r = 1; r <= records; ++r) {
        offsets.push_back(static_cast<std::int32_t>(f.rsd.size()));
        f.rsd += survey_record(r);
    }
    f.eps = pointer_file(offsets);
    return f;
}

// The environment file naming the survey as the current target, with the entry background.
inline std::string survey_environment(int background = 1) {
    return "C:\\DATA\\\r\nC:\\DATA\\SURVEY.EDF\r\n5\r\nC:\\PROG\\TEMPFILE.$$$\r\n" + std::to_string(background) +
           "\r\n,\r\n";
}

// An empty record of the survey: 30 separators and a full cushion.
inline std::string empty_survey_record() { return std::string(survey_items, ',') + "*****\r\n"; }

}  // namespace talyx::test
