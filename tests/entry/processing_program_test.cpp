// The processing program of f9 as a user reaches it: the real program on the survey, shell scripts in
// the data set's directory standing in for the program, the record read back from the work file.
#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "entry_survey.h"
#include "support/run_talyx.h"

namespace talyx {
namespace {

// Writes the values v1 .. v30, one a line ended by CR LF, into the work file.
const char* const good_values = "i=0; while [ $i -lt 30 ]; do i=$((i+1)); printf 'v%d\\r\\n' $i; done > \"$1\"\n";

struct ProgramRun {
    test::TempDir dir;
    std::filesystem::path drive_c;
    test::SurveyFiles before = test::survey_files();

    explicit ProgramRun(const std::string& sub = "c", const std::string& base = "SURVEY") : drive_c(dir.path / sub) {
        put("DATA/" + base + ".EDF", before.edf);
        put("DATA/" + base + ".RSD", before.rsd);
        put("DATA/" + base + ".EPS", before.eps);
        std::string env = test::survey_environment();
        env.replace(env.find("SURVEY.EDF"), 6, base);
        put("PROG/TALYX.DEF", env);
    }
    void put(const std::string& rel, const std::string& bytes) const {
        std::filesystem::create_directories((drive_c / rel).parent_path());
        std::ofstream(drive_c / rel, std::ios::binary) << bytes;
    }
    void script(const std::string& name, const std::string& body) const {
        put("DATA/" + name, "#!/bin/sh\n" + body);
        ::chmod((drive_c / "DATA" / name).c_str(), 0755);
    }
    // f9 on ID 1, then f2 (the record written when it was changed); extra comes after f9.
    test::RunResult run(const std::string& extra = "") const {
        test::RunOptions o = test::on_drive_c(drive_c);
        o.keys = "1<F3><DEL><DEL>1<RET><F9>" + extra + "<F2><ESC><ESC>y";
        test::RunResult r = test::run_talyx(o);
        EXPECT_EQ(r.status, 0) << r.err;
        return r;
    }
    // The values of the record ID 1 leads to, as one text up to its cushion.
    std::string record1(const std::string& base = "SURVEY") const {
        std::ifstream e(drive_c / "DATA" / (base + ".EPS"), std::ios::binary),
            d(drive_c / "DATA" / (base + ".RSD"), std::ios::binary);
        const std::string eps((std::istreambuf_iterator<char>(e)), {}), rsd((std::istreambuf_iterator<char>(d)), {});
        std::uint32_t p = 0;
        for (int b = 0; b < 4; ++b) p |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(eps[b])) << (8 * b);
        const std::size_t star = rsd.find('*', p);
        return rsd.substr(p, star - p);
    }
    bool work_file_left() const { return std::filesystem::exists(drive_c / "PROG" / "TEMPFILE.$$$"); }
};

std::string values(const std::string& first, int n = 30) {
    std::string s = first + ",";
    for (int i = 2; i <= n; ++i) s += "v" + std::to_string(i) + ",";
    return s;
}
const std::string unchanged = "11,12,13," + std::string(27, ',');

TEST(ProcessingProgram, TheValuesComeBackFromTheWorkFile) {
    struct Case {
        const char* name;
        std::string script;   // SURVEY.EXE's body
        std::string record;   // ID 1's values afterwards
        std::string message;  // shown in the message box ("" for none)
    };
    const std::string lf_lines = "i=0; while [ $i -lt 30 ]; do i=$((i+1)); printf 'v%d\\n' $i; done > \"$1\"\n";
    const std::string long_first =
        "printf '%0300d\\r\\n' 0 > \"$1\"; i=1; while [ $i -lt 30 ]; do i=$((i+1)); "
        "printf 'v%d\\r' $i; done >> \"$1\"\n";
    const Case cases[] = {
        {"good values", good_values, values("v1"), ""},
        {"exit 3 is read back", std::string(good_values) + "exit 3\n", values("v1"), ""},
        {"LF and CR line ends", lf_lines, values("v1"), ""},
        {"a 300-byte line is cut at 255", long_first, values(std::string(255, '0')), ""},
        {"killed", "kill -9 $$\n", unchanged, "SURVEY.EXE 137"},
        {"the work file deleted", "rm \"$1\"\n", unchanged, "一時作業用ファイルが読み込めません。"},
        {"too few lines", "printf 'a\\r\\nb\\r\\n' > \"$1\"\n", unchanged, "一時作業用ファイルが読み込めません。"},
        {"a line holding the separator",
         std::string(good_values) + "printf 'x,y\\r\\n' | cat - \"$1\" > \"$1.n\"; "
                                    "mv \"$1.n\" \"$1\"\n",
         unchanged, "一時作業用ファイルが読み込めません。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramRun p;
        p.script("SURVEY.EXE", c.script);
        const test::RunResult r = p.run(c.message.empty() ? "" : "<SNAP><RET>");
        EXPECT_EQ(p.record1(), c.record);
        EXPECT_FALSE(p.work_file_left());
        if (!c.message.empty()) {
            ASSERT_EQ(r.snaps.size(), 1u) << r.snap_file;
            EXPECT_TRUE(test::shows(r.snaps[0], c.message)) << r.snaps[0];
        }
    }
}

TEST(ProcessingProgram, TheWorkFileReachesTheProgramAsOneHostPath) {
    for (const char* sub : {"c", "a b'c/c"}) {
        SCOPED_TRACE(sub);
        ProgramRun p(sub);
        p.script(
            "SURVEY.EXE",
            std::string("printf '%s' \"$1\" > \"$(dirname \"$0\")/seen\"; [ $# -eq 1 ] || exit 9\n") + good_values);
        p.run();
        std::ifstream seen(p.drive_c / "DATA" / "seen");
        const std::string got((std::istreambuf_iterator<char>(seen)), {});
        EXPECT_EQ(std::filesystem::path(got), p.drive_c / "PROG" / "TEMPFILE.$$$");
        EXPECT_EQ(p.record1(), values("v1"));
    }
}

TEST(ProcessingProgram, TheLongestNameThatExistsRunsAndDosProgramsAreRefused) {
    {  // SURVEY01: SURV.EXE when no longer name exists, never SUR.EXE
        ProgramRun p("c", "SURVEY01");
        p.script("SUR.EXE", "exit 0\n");
        p.script("SURV.EXE", good_values);
        p.run();
        EXPECT_EQ(p.record1("SURVEY01"), values("v1"));
    }
    {  // SURVEY.EXE before SURV.EXE
        ProgramRun p;
        p.script("SURV.EXE", "exit 0\n");
        p.script("SURVEY.EXE", good_values);
        p.run();
        EXPECT_EQ(p.record1(), values("v1"));
    }
    {  // a name of three characters is tried as it is
        ProgramRun p("c", "ABC");
        p.script("ABC.EXE", good_values);
        p.run();
        EXPECT_EQ(p.record1("ABC"), values("v1"));
    }
    {  // only SUR.EXE: not found
        ProgramRun p;
        p.script("SUR.EXE", good_values);
        const test::RunResult r = p.run("<SNAPWAIT>");
        EXPECT_EQ(p.record1(), unchanged);
    }
    {  // a DOS program
        ProgramRun p;
        p.put("DATA/SURVEY.EXE", "MZ\x90\x00");
        const test::RunResult r = p.run("<SNAP><RET>");
        EXPECT_EQ(p.record1(), unchanged);
        ASSERT_EQ(r.snaps.size(), 1u);
        EXPECT_TRUE(test::shows(r.snaps[0], "SURVEY.EXE は扱えません。")) << r.snaps[0];
    }
}

}  // namespace
}  // namespace talyx
