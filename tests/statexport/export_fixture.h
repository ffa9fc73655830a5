#pragma once
// The statistics export's fixture: SURVEY designed and keyed in through the real program (a key script as
// in README.md's tour), copied into a fresh directory per test; runs of the talyx-export binary on it; and
// the outside readers of the files (pandas, PSPP), whose tests skip when the reader is missing.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/run_talyx.h"

namespace talyx::test {

// The design: ID, 性別 ("12"), 年齢 (digits), 利用店舗 ("1234"), 体重 (digits and "."), ｺﾒﾝﾄ; five
// records: all empty but the ID, 13 and 62.5 and kanji, an age "1a" kept on the second RETURN and
// half-width kana, 70.25 with an empty comment, an empty weight.
inline constexpr const char* survey_keys =
    "41SURVEY<RET>2survey<RET>3ID<RET>性別<RET>年齢<RET>利用店舗<RET>体重<RET>ｺﾒﾝﾄ<S-RET>"
    "5<RET>12<RET><F1><RET>1234<RET><F1>.<RET><S-RET>M<RET>"
    "11<RET><RET><RET><RET><RET><RET>2<RET>1<RET>35<RET>13<RET>62.5<RET>漢字<RET>"
    "3<RET>2<RET>1a<RET><RET>24<RET>48<RET>ｶﾀｶﾅ<RET>4<RET>1<RET>42<RET>1<RET>70.25<RET><RET>"
    "5<RET>2<RET>60<RET>24<RET><RET>ｺﾒﾝﾄ<RET><F10>Qy";

// A directory holding SURVEY.EDF/.RSD/.EPS and PROG/TALYX.DEF naming it the current target (the key
// script runs once per test program; each call copies its result).
std::filesystem::path fresh_survey(const TempDir& into);

struct ExportRun {
    int status = -1;
    std::string out;
    std::string err;
};
// talyx-export in dir (drive C: and the program directory PROG), with the arguments.
ExportRun run_export(const std::filesystem::path& dir, const std::vector<std::string>& args,
                     const std::vector<std::pair<std::string, std::string>>& env = {});

// A command's standard output (and its exit status); empty command output on a failure to start.
struct CommandRun {
    int status = -1;
    std::string out;
};
CommandRun run_command(const std::vector<std::string>& argv, const std::filesystem::path& cwd);

// Debian's python3 with pandas, and PSPP: empty when missing.
std::string pandas_python();
bool have_pspp();
// Runs a Python script (with pandas) on the arguments: its standard output.
CommandRun run_python(const std::string& script, const std::vector<std::string>& args,
                      const std::filesystem::path& cwd);

}  // namespace talyx::test
