#pragma once
// The data sets of the verification tests: SURVEY (A) with items Q1 (allowed "12", jump "2:3"), Q2 and Q3,
// separator ",", cushion 5, and the records (1,5,甲), (1,4,乙), (2,,丙); a second entry (B) and a journal
// built from records and lines; runs of talyx-verify on them.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/run_talyx.h"
#include "text/sjis.h"

namespace talyx::test {

inline std::string verify_definition(const std::string& title = "SURVEY") {
    return title + "\r\n3\r\nQ1\r\nQ2\r\nQ3\r\n" +
           std::string(
               "\x01 \x02N\x06"
               "12\x07\x08"
               "2:3\x09\r\n") +
           std::string("\x01 \x02N\x06\x07\x08\x09\r\n") + std::string("\x01 \x02N\x06\x07\x08\x09\r\n") +
           "3\r\n25\r\n5\r\n,\r\n\r\n\r\n";
}

// The survey of the key-mode tests: NO (the form's number), Q1 and Q2, every rule off.
inline std::string numbered_definition() {
    const std::string plain("\x01 \x02N\x06\x07\x08\x09\r\n");
    return "NUMBERED\r\n3\r\nNO\r\nQ1\r\nQ2\r\n" + plain + plain + plain + "3\r\n25\r\n5\r\n,\r\n\r\n\r\n";
}

// Records of values (each followed by ",", the cushion "*****" and CR LF) and their pointer file.
struct SetFiles {
    std::string rsd, eps;
};
inline std::string verify_record(const std::vector<std::string>& values) {
    std::string r;
    for (const std::string& v : values) r += v + ",";
    return r + "*****\r\n";
}
inline SetFiles verify_records(const std::vector<std::vector<std::string>>& records) {
    SetFiles f;
    for (const auto& r : records) {
        const auto at = static_cast<std::uint32_t>(f.rsd.size());
        for (int b = 0; b < 4; ++b) f.eps += static_cast<char>(at >> (8 * b) & 0xFF);
        f.rsd += verify_record(r);
    }
    return f;
}
inline std::vector<std::vector<std::string>> first_entry() {
    return {{"1", "5", sj("甲")}, {"1", "4", sj("乙")}, {"2", "", sj("丙")}};
}

// A journal: the settings line, then the lines given (each without its CR LF).
inline std::string verify_journal(const std::vector<std::string>& lines, int key_item = 0, int keyer_item = 0,
                                  const std::string& first_keyer = "A") {
    std::string j = "\"TALYX VERIFY\",\"1\",\"C:\\SURVEY2.EDF\",\"" + std::to_string(key_item) + "\",\"" +
                    std::to_string(keyer_item) + "\",\"" + first_keyer + "\"\r\n";
    for (const std::string& l : lines) j += l + "\r\n";
    return j;
}

// A on a fresh drive C:, TALYX.DEF naming it; B and the journal as a test lays them out.
struct VerifySurvey {
    TempDir dir;
    std::string definition;
    explicit VerifySurvey(const std::vector<std::vector<std::string>>& first = first_entry(),
                          std::string definition_bytes = verify_definition())
        : definition(std::move(definition_bytes)) {
        dir.write("SURVEY.EDF", definition);
        const SetFiles a = verify_records(first);
        dir.write("SURVEY.RSD", a.rsd);
        dir.write("SURVEY.EPS", a.eps);
        dir.write("PROG/TALYX.DEF", "C:\\\r\nC:\\SURVEY.EDF\r\n5\r\nC:\\PROG\\TEMPFILE.$$$\r\n1\r\n,\r\n");
    }
    void second(const std::vector<std::vector<std::string>>& records) const {
        dir.write("SURVEY2.EDF", definition);
        const SetFiles b = verify_records(records);
        dir.write("SURVEY2.RSD", b.rsd);
        dir.write("SURVEY2.EPS", b.eps);
    }
    void journal(const std::string& bytes) const { dir.write("SURVEY.VFY", bytes); }
    std::string read(const std::string& name) const { return dir.read(name); }
    RunResult run(const std::string& keys, const std::vector<std::pair<std::string, std::string>>& env = {}) const {
        RunOptions o = on_drive_c(dir.path);
        o.binary = TALYX_VERIFY_BINARY;
        o.keys = keys;
        for (const auto& e : env) o.env.push_back(e);
        return run_talyx(o);
    }
};

// The setup of the first start: B's default name, the record ID as the key, no keyer item, first keyer
// "A", B made.
inline const std::string setup_keys = "<RET><RET><RET>A<RET>y";

}  // namespace talyx::test
