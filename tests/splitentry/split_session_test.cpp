// Split entry in-process, with disks changed between two keys: several disks filled and merged, a disk
// taken out and put back, the names a disk's field refuses and the drives the distribution refuses.
#include "splitentry/split_session.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dos/dos_files.h"
#include "program/program_state.h"
#include "splitentry/distribution.h"
#include "splitentry/merge_screen.h"
#include "splitentry/split_menu.h"
#include "support/snapshots.h"

namespace talyx {
namespace {

using test::KeyStage;

const std::string clear_name = "<DEL><DEL><DEL><DEL><DEL><DEL><DEL><DEL>";

class SplitEntrySession : public test::SplitSession {};

TEST_F(SplitEntrySession, FillsThreeDisksWithATypedNameOnTheSecondOnly) {
    const std::string pages = run_stages(
        {
            {[&] { put_disk(1); },
             "A<RET>x"
             "x" +
                 clear_name + "MINE<RET>"},
            {[&] { put_disk(2); },
             "x"
             "x"
             "<RET>"},
            {[&] { put_disk(0); }, "x"},  // the third disk is not in the drive yet: its message waits
            {[&] { put_disk(3); }, "x<SNAP><ESC>"},
        },
        run_distribution);
    for (const auto& [n, name] :
         std::vector<std::pair<int, std::string>>{{1, "SURVE001"}, {2, "MINE"}, {3, "SURVE003"}}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(test::host_names(disk(n)), (std::vector<std::string>{name + ".EDF", name + ".EPS", name + ".RSD",
                                                                       "TALYX", "TALYX.DEF", "TALYX.INI"}));
        EXPECT_EQ(on_disk(n, name + ".EDF"), test::survey_definition());
        EXPECT_EQ(on_disk(n, "TALYX.DEF"), "\\\r\n\\" + name + ".EDF\r\n5\r\n\\TEMPFILE.$$$\r\n1\r\n,\r\n");
    }
    EXPECT_TRUE(test::shows(pages, "A:\\SURVE003(.EDF/.EPS/.RSD) を作成しました。")) << pages;
    EXPECT_EQ(program().current_target, "C:\\SURVEY.EDF");
    EXPECT_EQ(get("PROG/TALYX.DEF"), test::program_environment);
}

TEST_F(SplitEntrySession, MergesTwoDisksAfterTheLastIdWithTheDiskOutInBetween) {
    const test::DataFiles first = test::part_records(10), second = test::part_records(5);
    put_part(1, "SURVE001", first, test::survey_definition());
    put_part(2, "SURVE002", second, test::survey_definition());
    run_stages(
        {
            {[&] { put_disk(1); }, "Ax<RET>x"},
            {[&] { put_disk(0); }, "x"},  // not ready: the disk is asked for again
            {[&] { put_disk(2); }, "x<RET><ESC>"},
        },
        run_merge);
    // IDs 101-110 from the first disk, 111-115 from the second.
    test::DataFiles after_first{target.rsd + test::part_live_records(10), test::merged_pointers(target, 10)};
    EXPECT_EQ(get("SURVEY.RSD"), after_first.rsd + test::part_live_records(5));
    EXPECT_EQ(get("SURVEY.EPS"), test::merged_pointers(after_first, 5));
    EXPECT_EQ(on_disk(1, "SURVE001.BKQ"), first.rsd);
    EXPECT_EQ(on_disk(2, "SURVE002.BKS"), second.eps);
    EXPECT_FALSE(host_exists("SURVEY.$$M"));
}

TEST_F(SplitEntrySession, ANameThatIsNoBaseNameIsAskedForAgain) {
    for (const std::string typed : {"", "A:X", "X.EDF", "\\X", "X Y"}) {
        SCOPED_TRACE(typed);
        const std::string pages =
            run_stages({{nullptr, "A" + clear_name + typed + "<SNAPWAIT><RET><SNAP><ESC>"}}, run_distribution);
        EXPECT_TRUE(test::shows(pages, "ﾄﾞﾗｲﾌﾞ･ﾃﾞｨﾚｸﾄﾘ名･拡張子を含むことはできません")) << pages;
        EXPECT_TRUE(test::host_names(disk(1)).empty());
    }
}

TEST_F(SplitEntrySession, RefusesTheProgramsDriveAndDirectoryUnderAnyLetter) {
    // B: is the program's directory, D: the root of its drive, each under another letter.
    put_disk(1, {{'B', root + "/PROG", false}, {'D', root, false}});
    for (const char letter : {'C', 'B', 'D'}) {
        SCOPED_TRACE(letter);
        const std::string pages =
            run_stages({{nullptr, std::string("<SNAPWAIT>") + letter + "<ESC>"}}, run_distribution);
        EXPECT_TRUE(test::shows(pages, "TALYXｼｽﾃﾑﾄﾞﾗｲﾌﾞ は不適当です。")) << pages;
    }
    EXPECT_EQ(test::host_names(std::filesystem::path(root) / "PROG"),
              (std::vector<std::string>{"TALYX", "TALYX.DEF", "TALYX.INI"}));
}

TEST_F(SplitEntrySession, AProgramDirectoryOfSettingsOnlySendsTheRunningProgram) {
    // As under make run or for an installed program: C:\PROG\ holds no program, the executable lies
    // in a folder no drive holds.
    std::filesystem::remove(std::filesystem::path(root) / "PROG" / "TALYX");
    const std::filesystem::path bin = test::make_temp_dir("talyx_bin");
    test::write_host_file(bin / "talyx", "the running program");
    set_executable_path((bin / "talyx").string());
    run_stages({{nullptr, "A<RET>x<ESC>"}}, run_distribution);
    set_executable_path("");
    EXPECT_EQ(on_disk(1, "TALYX"), "the running program");
    std::filesystem::remove_all(bin);
}

TEST_F(SplitEntrySession, TheMenuRunsBothJobsAndLeavesOnEsc) {
    const std::string pages = run_stages({{nullptr, "<SNAP>1<ESC>2<ESC><ESC>"}}, run_split_entry);
    const auto rows = test::snap_rows(test::snapshot(test::snapshot_count()));
    EXPECT_EQ(rows[2], "      分担入力  設定/統合");
    EXPECT_EQ(rows[4], "      1) 手分けして入力するための設定");
    EXPECT_EQ(rows[6], "      2) 手分けして入力したデータの統合");
    EXPECT_EQ(test::host_names(disk(1)).size(), 0u);
    (void)pages;
}

}  // namespace
}  // namespace talyx
