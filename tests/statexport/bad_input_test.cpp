// talyx-export's refusals, each with its exit status and its message, and no OUT made.
#include <gtest/gtest.h>

#include "statexport/export_fixture.h"
#include "support/host_files.h"

namespace talyx::test {
namespace {

// One run of the exporter that has to fail: args follow the program name, and message is searched
// for as a substring of standard error, so it may leave out the parts that vary or do not matter.
struct RefusalCase {
    const char* name;
    std::vector<std::string> args;
    int status;
    const char* message;  // a part of standard error
};

TEST(StatExportBadInput, RefusedWithTheirStatus) {
    // The numbers in the list cases lean on the fixture, which has 6 items and 5 records: in "2,7"
    // the 7 is one too high, in "2-6" the 6 is. "1-3" leaves out item 4, so --multi 4 names an
    // item that is not exported.
    const RefusalCase cases[] = {
        {"unknown option", {"o.sav", "--frob"}, 1, "unknown option --frob"},
        {"no format", {"o.txt"}, 1, "o.txt: the extension names no format"},
        {"no output", {"--plan"}, 1, "no output file"},
        {"bom for csv only", {"o.sav", "--bom"}, 1, "--bom is for .csv files only"},
        {"bad list", {"o.sav", "--items", "3-1"}, 1, "--items wants a list such as 1-5,8, not 3-1"},
        {"items outside", {"o.sav", "--items", "2,7"}, 1, "--items 2,7: the data set has 6 items"},
        {"ids outside", {"o.sav", "--ids", "2-6"}, 1, "--ids 2-6: the data set has 5 records"},
        {"multi not exported", {"o.sav", "--items", "1-3", "--multi", "4"}, 1, "--multi 4: item 4 is not exported"},
        {"directory missing", {"nowhere/o.sav"}, 4, "ディレクトリの指定が誤っています。"},
        {"directory read-only", {"/proc/o.sav"}, 4, "ファイル /proc/o.sav の書き込みに失敗しました。"},
        {"OUT a directory", {"PROG.sav"}, 4, "PROG.sav の書き込みに失敗しました。"},
        {"the set's own file", {"SURVEY.SAV", "--data", "SURVEY.SAV"}, 4, "結果記録用ファイルを作成できません。"},
        {"names file missing", {"o.sav", "--names", "none.csv"}, 2, "--names none.csv: "},
        {"data file name no DOS name",
         {"o.sav", "--data", "a_long_name.edf"},
         3,
         "a_long_name.edf: the name is no file name"},
        {"data set missing", {"o.sav", "--data", "NONE.EDF"}, 3, "ファイル C:\\NONE.EDF がみつかりません。"},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir d;
        fresh_survey(d);
        // Stands in the way of the case that writes to PROG.sav; the other cases do not name it.
        std::filesystem::create_directory(d.path / "PROG.sav");
        // The definition under a name that ends in .SAV, so that one path can serve both as --data
        // and as the output. The extension has to name an export format for the run to get as far
        // as that clash.
        std::filesystem::copy_file(d.path / "SURVEY.EDF", d.path / "SURVEY.SAV");
        const std::string before = d.read("SURVEY.SAV");
        const ExportRun r = run_export(d.path, c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // This covers the cases that write to o.sav; the clash with the set's own file is covered
        // by comparing SURVEY.SAV with its bytes from before the run.
        EXPECT_FALSE(d.exists("o.sav"));
        EXPECT_EQ(d.read("SURVEY.SAV"), before);
    }
}

// Each case spoils one file of an otherwise good data set and exports without --data, so the set
// is found through PROG/TALYX.DEF. Removing that file therefore leaves the exporter with no
// target.
TEST(StatExportBadInput, UnreadableDataSets) {
    struct Damage {
        const char* name;
        const char* file;
        std::string bytes;  // the file's new content; empty: removed
        const char* message;
    };
    // The pointer file is read from a copy of its own, because the table of damages is built
    // before the directories of the single cases exist.
    TempDir probe;
    fresh_survey(probe);
    std::string pointers = probe.read("SURVEY.EPS");
    pointers[8] = 1;  // the entry of ID 3 points at byte 1, no record start
    // An entry is four bytes, low byte first. That of ID 3 starts at (3 - 1) * 4 = 8, so the bytes
    // 1, 0, 0, 0 make the offset 1.
    pointers[9] = pointers[10] = pointers[11] = 0;
    const Damage damages[] = {
        {"no target", "PROG/TALYX.DEF", "", "対象が設定されていません。"},
        {"damaged definition", "SURVEY.EDF", "SURVEY\r\nsix\r\n", "作業に失敗しました。C:\\SURVEY.EDF は扱えません。"},
        {"record at no record start", "SURVEY.EPS", pointers,
         "C:\\SURVEY.EPS と C:\\SURVEY.RSD の関係が変です。 (ID 3)"},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        TempDir d;
        fresh_survey(d);
        // Empty bytes mean removal, so this table cannot describe a file that exists but is empty;
        // the test after this one writes such files itself.
        if (damage.bytes.empty()) std::filesystem::remove(d.path / damage.file);
        else d.write(damage.file, damage.bytes);
        const ExportRun r = run_export(d.path, {"o.sav"});
        EXPECT_EQ(r.status, 3);
        EXPECT_NE(r.err.find(damage.message), std::string::npos) << r.err;
        EXPECT_FALSE(d.exists("o.sav"));
    }
}

TEST(StatExportBadInput, NoRecordsGiveTheDictionaryWithoutCases) {
    TempDir d;
    fresh_survey(d);
    // Both files stay in place with no bytes in them, which is a set without records and succeeds,
    // unlike a set whose files are missing.
    d.write("SURVEY.RSD", "");
    d.write("SURVEY.EPS", "");
    const ExportRun r = run_export(d.path, {"empty.csv"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(d.read("empty.csv"), "RECID,ID,Q2,Q3,Q4,Q5,Q6\r\n");
    EXPECT_EQ(run_export(d.path, {"empty.sav"}).status, 0);
    // The skip comes after the checks that need no PSPP, so those run everywhere. The header line
    // PSPP writes ends in LF, the exporter's own in CRLF.
    if (!have_pspp()) GTEST_SKIP() << "PSPP is not installed";
    ASSERT_EQ(run_command({"/usr/bin/pspp-convert", "empty.sav", "values.csv"}, d.path).status, 0);
    EXPECT_EQ(d.read("values.csv"), "RECID,ID,Q2,Q3,Q4,Q5,Q6\n");
}

TEST(StatExportBadInput, NamesFile) {
    struct NamesCase {
        const char* name;
        const char* file;
        int status;
        const char* message;
    };
    // The accepted file carries a byte order mark, a heading line, blanks around a name and an
    // empty last line, none of which may count as an error. AGE against age and recid against
    // RECID show that names are compared without regard to case.
    const NamesCase cases[] = {
        {"named", "\xEF\xBB\xBFitem,name\r\n2,sex\r\n3, age \r\n\r\n", 0, ""},
        {"invalid", "2,9lives\n", 2, "--names line 1: \"9lives\" is no valid name here"},
        {"reserved", "2,with\n", 2, "\"with\" is no valid name here"},
        {"unknown item", "9,extra\n", 2, "--names line 1: there is no item 9"},
        {"colliding", "2,AGE\n3,age\n", 2, "--names line 2: \"age\" is already given to item 2"},
        {"RECID", "2,recid\n", 2, "\"recid\" is already given to RECID"},
        {"item twice", "2,a\n2,b\n", 2, "item 2 is named twice"},
        {"no name", "2\n", 2, "--names line 1: \"2\" is no item,name line"},
    };
    for (const NamesCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir d;
        fresh_survey(d);
        d.write("names.csv", c.file);
        // With --plan the names can be read from standard output, with no data file to decode.
        const ExportRun r = run_export(d.path, {"o.sav", "--names", "names.csv", "--plan"});
        EXPECT_EQ(r.status, c.status) << r.err;
        // The accepted case has an empty message, which is found in any text, so this line holds
        // for it too.
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        if (c.status == 0) {
            EXPECT_NE(r.out.find("sex\t2\t-\tnumeric\tF1.0\t性別\nage\t3\t-\tstring"), std::string::npos) << r.out;
        }
    }
}

}  // namespace
}  // namespace talyx::test
