// talyx-export on the designed SURVEY, read back by the programs its files are for: PSPP for .sav and
// .zsav, pandas for .dta, .xpt and .csv; the plan, the same bytes for the same data, and talyx's own
// command line unchanged.
#include <gtest/gtest.h>

#include "dos/dos_files.h"
#include "statexport/export_fixture.h"
#include "support/host_files.h"

namespace talyx::test {
namespace {

// Splits item 4 into one 0/1 column for each of its codes, Q4_1 to Q4_4, beside the string Q4.
const std::vector<std::string> multi4 = {"--multi", "4"};

std::vector<std::string> args_for(const std::string& out) {
    std::vector<std::string> a = {out};
    a.insert(a.end(), multi4.begin(), multi4.end());
    return a;
}

// The values as pandas reads them, one line per variable: name, Stata format or SAS format, label,
// values ("." missing; pandas 1.5.3 reads a transport file's 0 as 5.397605e-79, shown as 0).
const char* pandas_values = R"(import sys, math
import pandas as pd
def show(v):
    if isinstance(v, float):
        if math.isnan(v): return '.'
        if abs(v) < 1e-70: return '0'
        return repr(v)
    return str(v)
path = sys.argv[1]
if path.lower().endswith('.dta'):
    r = pd.io.stata.StataReader(path)
    df = r.read()
    labels = r.variable_labels()
    print(r.data_label)
    forms = r.fmtlist
else:
    r = pd.read_sas(path, format='xport', encoding='utf-8', iterator=True)
    print(r.member_info['label'])
    labels = {f['name'].decode(): f['label'].decode('utf-8') for f in r.fields}
    forms = ['%s%d.%d' % (f['nform'].decode(), f['nfl'], f['num_decimals']) for f in r.fields]
    df = r.read()
for c, f in zip(df.columns, forms):
    print(c, f, labels[c], ' '.join(show(v) for v in df[c]), sep='|')
)";

struct ExportCase {
    const char* file;
    const char* expected;
};

// Reads each file with pandas and compares names, formats, labels and values in one text. The
// names differ in case on purpose of coverage: an extension has to be recognised as .DTA as well
// as .xpt.
TEST(StatExportRoundTrip, StataAndTransportThroughPandas) {
    if (pandas_python().empty()) GTEST_SKIP() << "python3 with pandas is not installed";
    // ID 2 has 13 in Q4, so its Q4_1 and Q4_3 are 1 and the other two 0, while the empty Q4 of ID
    // 1 makes all four missing. Widths follow the longest value: 70.25 gives 5.2, and the four
    // half-width kana of a comment take three UTF-8 bytes each, which gives 12. The script prints
    // a float zero as 0 but a float one as 1.0.
    const ExportCase cases[] = {
        {"SURVEY.DTA",
         "SURVEY\n"
         "RECID|%1.0f|ID|1 2 3 4 5\n"
         "ID|%1.0f|ID|1.0 2.0 3.0 4.0 5.0\n"
         "Q2|%1.0f|性別|. 1.0 2.0 1.0 2.0\n"
         "Q3|%2s|年齢| 35 1a 42 60\n"
         "Q4|%2s|利用店舗| 13 24 1 24\n"
         "Q4_1|%1.0f|利用店舗 = 1|. 1.0 0 1.0 0\n"
         "Q4_2|%1.0f|利用店舗 = 2|. 0 1.0 0 1.0\n"
         "Q4_3|%1.0f|利用店舗 = 3|. 1.0 0 0 0\n"
         "Q4_4|%1.0f|利用店舗 = 4|. 0 1.0 0 1.0\n"
         "Q5|%5.2f|体重|. 62.5 48.0 70.25 .\n"
         "Q6|%12s|ｺﾒﾝﾄ| 漢字 ｶﾀｶﾅ  ｺﾒﾝﾄ\n"},
        {"survey.xpt",
         "SURVEY\n"
         "RECID|F1.0|ID|1.0 2.0 3.0 4.0 5.0\n"
         "ID|F1.0|ID|1.0 2.0 3.0 4.0 5.0\n"
         "Q2|F1.0|性別|. 1.0 2.0 1.0 2.0\n"
         "Q3|$2.0|年齢| 35 1a 42 60\n"
         "Q4|$2.0|利用店舗| 13 24 1 24\n"
         "Q4_1|F1.0|利用店舗 = 1|. 1.0 0 1.0 0\n"
         "Q4_2|F1.0|利用店舗 = 2|. 0 1.0 0 1.0\n"
         "Q4_3|F1.0|利用店舗 = 3|. 1.0 0 0 0\n"
         "Q4_4|F1.0|利用店舗 = 4|. 0 1.0 0 1.0\n"
         "Q5|F5.2|体重|. 62.5 48.0 70.25 .\n"
         "Q6|$12.0|ｺﾒﾝﾄ| 漢字 ｶﾀｶﾅ  ｺﾒﾝﾄ\n"},
    };
    for (const ExportCase& c : cases) {
        SCOPED_TRACE(c.file);
        TempDir d;
        fresh_survey(d);
        const ExportRun r = run_export(d.path, args_for(c.file));
        ASSERT_EQ(r.status, 0) << r.err;
        // A single value that is no number turns the whole item into strings, so 35, 42 and 60 are
        // text in Q3 as well. The export still succeeds, and the warning names the first such
        // value and its record.
        EXPECT_NE(r.err.find("warning: item 3 (Q3): \"1a\" (ID 3) is no plain number; written as strings"),
                  std::string::npos)
            << r.err;
        // If the script fails, its error text is part of out and appears in the mismatch.
        EXPECT_EQ(run_python(pandas_values, {c.file}, d.path).out, c.expected);
    }
}

TEST(StatExportRoundTrip, SpssFilesThroughPspp) {
    if (!have_pspp()) GTEST_SKIP() << "PSPP is not installed";
    // In PSPP's CSV a missing number is a single blank and an empty string is nothing at all,
    // which is how the first record tells Q2 from Q3. Numbers come without padding, so 48 and 62.5
    // although the format is F5.2.
    const std::string values =
        "RECID,ID,Q2,Q3,Q4,Q4_1,Q4_2,Q4_3,Q4_4,Q5,Q6\n"
        "1,1, ,,, , , , , ,\n"
        "2,2,1,35,13,1,0,1,0,62.5,漢字\n"
        "3,3,2,1a,24,0,1,0,1,48,ｶﾀｶﾅ\n"
        "4,4,1,42,1,1,0,0,0,70.25,\n"
        "5,5,2,60,24,0,1,0,1, ,ｺﾒﾝﾄ\n";
    // Q3 and Q4 are strings, hence Nominal and left-aligned, while the columns split from Q4 are
    // numbers like the rest. The widths of A formats count UTF-8 bytes.
    const std::string dictionary =
        "Table: Variables\n"
        "Name,Position,Label,Measurement Level,Role,Width,Alignment,Print Format,Write Format\n"
        "RECID,1,ID,Scale,Input,8,Right,F1.0,F1.0\n"
        "ID,2,ID,Scale,Input,8,Right,F1.0,F1.0\n"
        "Q2,3,性別,Scale,Input,8,Right,F1.0,F1.0\n"
        "Q3,4,年齢,Nominal,Input,8,Left,A2,A2\n"
        "Q4,5,利用店舗,Nominal,Input,8,Left,A2,A2\n"
        "Q4_1,6,利用店舗 = 1,Scale,Input,8,Right,F1.0,F1.0\n"
        "Q4_2,7,利用店舗 = 2,Scale,Input,8,Right,F1.0,F1.0\n"
        "Q4_3,8,利用店舗 = 3,Scale,Input,8,Right,F1.0,F1.0\n"
        "Q4_4,9,利用店舗 = 4,Scale,Input,8,Right,F1.0,F1.0\n"
        "Q5,10,体重,Scale,Input,8,Right,F5.2,F5.2\n"
        "Q6,11,ｺﾒﾝﾄ,Nominal,Input,8,Left,A12,A12\n";
    // Both formats must read back as the same values and dictionary, so the expected texts are
    // shared.
    for (const char* file : {"SURVEY.SAV", "survey.zsav"}) {
        SCOPED_TRACE(file);
        TempDir d;
        fresh_survey(d);
        const ExportRun r = run_export(d.path, args_for(file));
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_EQ(run_command({"/usr/bin/pspp-convert", file, "values.csv"}, d.path).status, 0);
        EXPECT_EQ(d.read("values.csv"), values);
        // The script names the data file without a directory, which works because PSPP is started
        // in d.path.
        d.write("dict.sps", "GET FILE='" + std::string(file) + "'.\nDISPLAY DICTIONARY.\n");
        EXPECT_EQ(run_command({"/usr/bin/pspp", "-O", "format=csv", "dict.sps"}, d.path).out, dictionary);
    }
}

// Checks the exact bytes first, which needs no outside reader, and then what pandas makes of them
// with its defaults.
TEST(StatExportRoundTrip, CsvReadByPandasWithoutOptions) {
    TempDir d;
    fresh_survey(d);
    ASSERT_EQ(run_export(d.path, args_for("plain.csv")).status, 0);
    ASSERT_EQ(run_export(d.path, {"bom.csv", "--bom", "--multi", "4"}).status, 0);
    // Strings are quoted and numbers are not, but an empty string and a missing number are both a
    // bare empty field. Numbers carry the decimals of their column, so 62.5 is written as 62.50
    // and 48 as 48.00.
    EXPECT_EQ(d.read("plain.csv"),
              "RECID,ID,Q2,Q3,Q4,Q4_1,Q4_2,Q4_3,Q4_4,Q5,Q6\r\n"
              "1,1,,,,,,,,,\r\n"
              "2,2,1,\"35\",\"13\",1,0,1,0,62.50,\"漢字\"\r\n"
              "3,3,2,\"1a\",\"24\",0,1,0,1,48.00,\"ｶﾀｶﾅ\"\r\n"
              "4,4,1,\"42\",\"1\",1,0,0,0,70.25,\r\n"
              "5,5,2,\"60\",\"24\",0,1,0,1,,\"ｺﾒﾝﾄ\"\r\n");
    // The option may add the three bytes of the mark at the front and change nothing else.
    EXPECT_EQ(d.read("bom.csv"), "\xEF\xBB\xBF" + d.read("plain.csv"));
    if (pandas_python().empty()) GTEST_SKIP() << "python3 with pandas is not installed";
    const char* script = R"(import sys
import pandas as pd
df = pd.read_csv(sys.argv[1])
for c in df.columns: print(c, df[c].dtype, list(df[c]))
)";
    // pandas guesses types from the content and ignores the quotes: Q4 turns into numbers although
    // it was written as strings, and Q3 stays text because of 1a. Columns with an empty field
    // become float64, since int64 has no value for missing; RECID and ID have no gaps and stay
    // int64.
    const std::string expected =
        "RECID int64 [1, 2, 3, 4, 5]\n"
        "ID int64 [1, 2, 3, 4, 5]\n"
        "Q2 float64 [nan, 1.0, 2.0, 1.0, 2.0]\n"
        "Q3 object [nan, '35', '1a', '42', '60']\n"
        "Q4 float64 [nan, 13.0, 24.0, 1.0, 24.0]\n"
        "Q4_1 float64 [nan, 1.0, 0.0, 1.0, 0.0]\n"
        "Q4_2 float64 [nan, 0.0, 1.0, 0.0, 1.0]\n"
        "Q4_3 float64 [nan, 1.0, 0.0, 0.0, 0.0]\n"
        "Q4_4 float64 [nan, 0.0, 1.0, 0.0, 1.0]\n"
        "Q5 float64 [nan, 62.5, 48.0, 70.25, nan]\n"
        "Q6 object [nan, '漢字', 'ｶﾀｶﾅ', nan, 'ｺﾒﾝﾄ']\n";
    EXPECT_EQ(run_python(script, {"plain.csv"}, d.path).out, expected);
    EXPECT_EQ(run_python(script, {"bom.csv"}, d.path).out, expected);
}

// A line of the plan gives the name, item, code, storage type, format and label, with a dash where
// there is no item or code. Q4_3 thus shows item 4 and code 3, and RECID, which comes from no
// item, shows two dashes.
TEST(StatExportRoundTrip, PlanOfTheFixture) {
    TempDir d;
    fresh_survey(d);
    const ExportRun r = run_export(d.path, {"plan.sav", "--multi", "4", "--plan"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "RECID\t-\t-\tint32\tF1.0\tID\n"
              "ID\t1\t-\tnumeric\tF1.0\tID\n"
              "Q2\t2\t-\tnumeric\tF1.0\t性別\n"
              "Q3\t3\t-\tstring\tA2\t年齢\n"
              "Q4\t4\t-\tstring\tA2\t利用店舗\n"
              "Q4_1\t4\t1\tint8\tF1.0\t利用店舗 = 1\n"
              "Q4_2\t4\t2\tint8\tF1.0\t利用店舗 = 2\n"
              "Q4_3\t4\t3\tint8\tF1.0\t利用店舗 = 3\n"
              "Q4_4\t4\t4\tint8\tF1.0\t利用店舗 = 4\n"
              "Q5\t5\t-\tnumeric\tF5.2\t体重\n"
              "Q6\t6\t-\tstring\tA12\tｺﾒﾝﾄ\n");
    // --plan stops at the description, even though an output name was given.
    EXPECT_FALSE(d.exists("plan.sav"));
}

// The two runs write to different names, so a file that recorded its own name would fail here.
TEST(StatExportRoundTrip, TheSameDataGiveTheSameBytes) {
    TempDir d;
    fresh_survey(d);
    for (const char* ext : {"sav", "zsav", "dta", "xpt", "csv"}) {
        SCOPED_TRACE(ext);
        const std::string first = std::string("first.") + ext, second = std::string("second.") + ext;
        ASSERT_EQ(run_export(d.path, args_for(first)).status, 0);
        ASSERT_EQ(run_export(d.path, args_for(second)).status, 0);
        // Without this, two empty files would pass as equal.
        EXPECT_FALSE(d.read(first).empty());
        EXPECT_EQ(d.read(first), d.read(second));
    }
}

// The refusal ends with status 0, so the message and the absence of the file are what show that
// nothing was exported.
TEST(StatExportRoundTrip, TalyxRefusesTheExportOption) {
    TempDir d;
    fresh_survey(d);
    RunOptions o = on_drive_c(d.path);
    o.args = {"--export", "x.sav"};
    const RunResult r = run_talyx(o);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "パラメータ指定誤り   Use /?\n");
    EXPECT_FALSE(d.exists("x.sav"));
}

TEST(StatExportRoundTrip, AWriterHoldingTheSetGivesStatusFive) {
    TempDir d;
    fresh_survey(d);
    // Maps C: for this process, which takes the lock itself; run_export gives the child the same
    // mapping through its environment. The map is loaded again after the run so later tests do not
    // see this directory.
    set_drive_map({{'C', d.path.string(), false}});
    DosLock held;  // as the entry screen holds it: exclusive, in another process than the export
    // The lock has to be held before the export starts and until it has ended. It lies on
    // SURVEY.$$L, while the message names the definition SURVEY.EDF as the thing in use.
    ASSERT_EQ(dos_lock_file("C:\\SURVEY.$$L", LockKind::exclusive, held), io::ok);
    const ExportRun r = run_export(d.path, {"busy.sav"});
    dos_unlock_file(held);
    load_drive_map();
    EXPECT_EQ(r.status, 5);
    EXPECT_EQ(r.err, "talyx-export: 作業に失敗しました。C:\\SURVEY.EDF は使用中です。\n");
    EXPECT_FALSE(d.exists("busy.sav"));
}

}  // namespace
}  // namespace talyx::test
