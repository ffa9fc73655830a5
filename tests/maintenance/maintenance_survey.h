#pragma once
// The data set C:\SURVEY.EDF of the maintenance tests: three items, separator ",", cushion 5, three
// records of which the second was moved once (its old copy marked as garbage in the middle).
#include <cstdint>
#include <string>
#include <vector>

#include "support/run_talyx.h"
#include "text/sjis.h"

namespace talyx::test {

inline const std::string default_attributes("\x01 \x02N\x06\x07\x08\x09", 8);

inline std::string survey_definition(const std::string& title = "SURVEY",
                                     const std::vector<std::string>& attributes = {},
                                     const std::string& backup_base = "", const std::string& csv_settings = "") {
    std::string edf = title + "\r\n3\r\nQ1\r\nQ2\r\nQ3\r\n";
    for (std::size_t i = 0; i < 3; ++i) edf += (i < attributes.size() ? attributes[i] : default_attributes) + "\r\n";
    return edf + "3\r\n25\r\n5\r\n,\r\n" + backup_base + "\r\n" + csv_settings + "\r\n";
}

inline std::string pointer_bytes(const std::vector<std::int32_t>& offsets) {
    std::string out;
    for (const std::int32_t o : offsets)
        for (int k = 0; k < 4; ++k) out += static_cast<char>(static_cast<std::uint32_t>(o) >> (8 * k) & 0xFF);
    return out;
}

// The records as they lie in the data file: ID 1, the garbage copy of ID 2, ID 3, ID 2.
inline const std::string record_1 = "1," + sj("あ") + ",x,*****\r\n";
inline const std::string old_record_2 = std::string("\xBA\xDE\xD0\x24", 4) + "y,*****\r\n";
inline const std::string record_3 = "3,,z z,*****\r\n";
inline const std::string record_2 = "2,bbbbbbbbb,y,*****\r\n";
inline std::string survey_records() { return record_1 + old_record_2 + record_3 + record_2; }
inline std::string survey_pointers() {
    const auto r1 = static_cast<std::int32_t>(record_1.size());
    const auto r3 = r1 + static_cast<std::int32_t>(old_record_2.size());
    return pointer_bytes({0, r3 + static_cast<std::int32_t>(record_3.size()), r3});
}

// The data set on a fresh drive C:, the environment naming it as the target.
struct Survey {
    TempDir dir;
    explicit Survey(const std::string& site_config = "") {
        dir.write("SURVEY.EDF", survey_definition());
        dir.write("SURVEY.RSD", survey_records());
        dir.write("SURVEY.EPS", survey_pointers());
        dir.write("PROG/TALYX.DEF", "C:\\\r\nC:\\SURVEY.EDF\r\n5\r\nC:\\PROG\\TEMPFILE.$$$\r\n1\r\n,\r\n");
        if (!site_config.empty()) dir.write("PROG/TALYX.INI", site_config);
    }
    RunResult run(const std::string& keys, const std::vector<std::pair<std::string, std::string>>& env = {}) const {
        return run_on_drive_c(dir.path, keys, env);
    }
    // The same with talyx-verify.
    RunResult run_verify(const std::string& keys,
                         const std::vector<std::pair<std::string, std::string>>& env = {}) const {
        RunOptions o = on_drive_c(dir.path);
        o.binary = TALYX_VERIFY_BINARY;
        o.keys = keys;
        for (const auto& e : env) o.env.push_back(e);
        return run_talyx(o);
    }
    std::string read(const std::string& name) const { return dir.read(name); }
    void write(const std::string& name, const std::string& bytes) const { dir.write(name, bytes); }
    // The three files of the data set (or of a backup set with extensions .BKF, .BKQ, .BKS).
    std::vector<std::string> files(const std::string& base = "SURVEY", bool backup = false) const {
        if (backup) return {read(base + ".BKF"), read(base + ".BKQ"), read(base + ".BKS")};
        return {read(base + ".EDF"), read(base + ".RSD"), read(base + ".EPS")};
    }
};

}  // namespace talyx::test
