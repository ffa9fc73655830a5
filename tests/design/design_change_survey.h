#pragma once
// The data set of the design change tests: C:\DATA\SURVEY.EDF of five items Q1-Q5, separator ",", cushion
// 3, three records of which ID 2 was moved once (its "ｺﾞﾐ$" copy left in the middle) and ID 3 holds a TAB;
// TALYX.DEF in C:\PROG\ names it, with the work file C:\PROG\TEMPFILE.$$$.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace talyx::testing_design {

inline const std::string default_attribute_line = std::string("\x01 \x02N\x06\x07\x08\x09", 8) + "\r\n";

// A definition of the names (default attributes), title SURVEY, the separator and cushion 3.
inline std::string survey_definition(const std::vector<std::string>& names, char separator = ',', int name_width = 3) {
    std::string edf = "SURVEY\r\n" + std::to_string(names.size()) + "\r\n";
    for (const std::string& n : names) edf += n + "\r\n";
    for (std::size_t i = 0; i < names.size(); ++i) edf += default_attribute_line;
    return edf + std::to_string(name_width) + "\r\n25\r\n3\r\n" + std::string(1, separator) + "\r\n\r\n\r\n";
}

inline std::string pointer_bytes(const std::vector<std::int32_t>& offsets) {
    std::string out;
    for (const std::int32_t o : offsets)
        for (int k = 0; k < 4; ++k) out += static_cast<char>(static_cast<std::uint32_t>(o) >> (8 * k) & 0xFF);
    return out;
}

inline const std::vector<std::string> five_items = {"Q1", "Q2", "Q3", "Q4", "Q5"};
inline const std::string record_1 = "a1,a2,a3,a4,a5,***\r\n";
inline const std::string old_record_2 = "\xBA\xDE\xD0$2,b3,b4,b5,***\r\n";
inline const std::string record_3 = "c1,c\t3,c3,c4,c5,***\r\n";
inline const std::string record_2 = "bb1,b2,b3,b4,b5,***\r\n";

// The data set's files and TALYX.DEF, as (path on C:, bytes); work_file replaces the work file.
inline std::vector<std::pair<std::string, std::string>> survey_files(
    const std::string& work_file = "C:\\PROG\\TEMPFILE.$$$") {
    const auto at_3 = static_cast<std::int32_t>((record_1 + old_record_2).size());
    const auto at_2 = at_3 + static_cast<std::int32_t>(record_3.size());
    return {{"DATA/SURVEY.EDF", survey_definition(five_items)},
            {"DATA/SURVEY.RSD", record_1 + old_record_2 + record_3 + record_2},
            {"DATA/SURVEY.EPS", pointer_bytes({0, at_2, at_3})},
            {"PROG/TALYX.DEF", "C:\\DATA\\\r\nC:\\DATA\\SURVEY.EDF\r\n5\r\n" + work_file + "\r\n1\r\n,\r\n"}};
}

// New records one after another and their pointer file.
inline std::string records_of(const std::vector<std::string>& records) {
    std::string out;
    for (const std::string& r : records) out += r;
    return out;
}
inline std::string pointers_of(const std::vector<std::string>& records) {
    std::vector<std::int32_t> offsets;
    std::int32_t at = 0;
    for (const std::string& r : records) {
        offsets.push_back(at);
        at += static_cast<std::int32_t>(r.size());
    }
    return pointer_bytes(offsets);
}

// The records converted without a change of design: in ID order, the garbage copy gone.
inline const std::vector<std::string> same_design = {record_1, record_2, record_3};

}  // namespace talyx::testing_design
