// Main-menu items D) and E) in the running program: the child programs of TALYX.INI run in the current
// directory of drive C:, their flags (a key waited for, parameters asked for), the commands that cannot
// run, the interactive interpreter, the list's limit, and the usage screen.
#include <filesystem>

#include <gtest/gtest.h>

#include "support/host_files.h"
#include "support/run_talyx.h"
#include "support/snapshots.h"

namespace talyx {
namespace {

// A child list of label and command pairs between two "CHILDMENU%" lines.
std::string child_list(const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::string ini = "CHILDMENU%\r\n";
    for (const auto& [label, command] : pairs) ini += label + "\r\n" + command + "\r\n";
    return ini + "CHILDMENU%\r\n";
}

// A run with C: in the folder c below the run's current directory, TALYX.INI as given.
struct DosRun {
    test::TempDir dir;
    test::RunResult r;
    std::vector<std::string> rows(std::size_t snap) const { return test::snap_rows(r.snaps.at(snap)); }
    void run(const std::string& ini, const std::string& keys,
             const std::vector<std::pair<std::string, std::string>>& env = {}) {
        std::filesystem::create_directories(dir.path / "c" / "PROG");
        if (!ini.empty()) dir.write("c/PROG/TALYX.INI", ini);
        test::RunOptions o = test::on_drive_c(dir.path / "c");
        o.cwd = dir.path;
        o.env.emplace_back("SHELL", "/bin/sh");
        for (const auto& e : env) o.env.push_back(e);
        o.keys = keys;
        r = test::run_talyx(o);
    }
};

const std::string cannot_run = "         作業に失敗しました。コマンドがみつからないか、実行できません。";

TEST(DosCommand, ChildProgramsRunOnDriveCWithTheirFlags) {
    DosRun d;
    d.dir.write("c/TOOL.EXE", "#!/bin/sh\necho \"$@\" > ARGS.TXT\n");
    std::filesystem::permissions(d.dir.path / "c" / "TOOL.EXE", std::filesystem::perms::owner_all);
    d.run(child_list({{"List", "echo made > LIST.TXT"},
                      {"Wait", "exit 3@"},
                      {"None", "no-such-command"},
                      {"Ask", "echo hi >%"},
                      {"Kept back", "echo no > NO.TXT %"},
                      {"Tool", "C:\\TOOL.EXE %"}}),
          "D<SNAP><RET><SNAP>"                                      // 1, 2: the menu; back on the main menu
          "D<DOWN><RET><SNAP>x<SNAP>"                               // 3, 4: the key wait; no message after it
          "D<DOWN><DOWN><SNAPWAIT><RET>"                            // 5: the command that cannot run
          "D<DOWN><DOWN><DOWN><RET><SNAP>P.TXT<RET>"                // 6: the parameters asked
          "D<DOWN><DOWN><DOWN><DOWN><RET><ESC>"                     // nothing run
          "D<DOWN><DOWN><DOWN><DOWN><DOWN><RET><SNAP>one two<RET>"  // 7: a program on C:
          "DO<SNAP>Qy");                                            // 8: the interpreter and back
    EXPECT_EQ(d.r.status, 0) << d.r.err;
    ASSERT_EQ(d.r.snaps.size(), 8u) << d.r.snap_file;
    const auto menu = d.rows(0);
    EXPECT_EQ(menu[2], "     MS-DOS ｺﾏﾝﾄﾞ");
    EXPECT_EQ(menu[3], "     List");
    EXPECT_EQ(menu[9], "     O) ＭＳ-ＤＯＳ");
    EXPECT_EQ(d.rows(1)[5], "          1) データ   入力/編集");
    EXPECT_EQ(test::read_host_file(d.dir.path / "c" / "LIST.TXT"), "made\n");
    EXPECT_FALSE(std::filesystem::exists(d.dir.path / "LIST.TXT"));
    EXPECT_EQ(d.rows(2)[2], "--- Hit Any Key ---");
    EXPECT_EQ(d.rows(3)[22], "");
    EXPECT_EQ(d.rows(4)[22], cannot_run);
    // The window over the menu, whose labels stay in columns 1-11.
    EXPECT_EQ(d.rows(5)[6].substr(11), " ﾊﾟﾗﾒｰﾀ");
    EXPECT_EQ(d.rows(5)[8].substr(12), "echo hi >");
    EXPECT_EQ(test::read_host_file(d.dir.path / "c" / "P.TXT"), "hi\n");
    EXPECT_FALSE(std::filesystem::exists(d.dir.path / "c" / "NO.TXT"));
    EXPECT_EQ(d.rows(6)[8].substr(12), "C:\\TOOL.EXE");
    EXPECT_EQ(test::read_host_file(d.dir.path / "c" / "ARGS.TXT"), "one two\n");
    EXPECT_EQ(d.rows(7)[5], "          1) データ   入力/編集");
}

TEST(DosCommand, AMissingInterpreterIsToldBeforeTheScreenIsHandedOver) {
    DosRun d;
    d.run(child_list({{"List", "echo made > LIST.TXT"}}), "D<SNAPWAIT><RET><SNAP>Qy", {{"COMSPEC", "/no/such/sh"}});
    EXPECT_EQ(d.r.status, 0) << d.r.err;
    ASSERT_EQ(d.r.snaps.size(), 2u) << d.r.snap_file;
    EXPECT_EQ(d.rows(0)[22], "         ファイル /no/such/sh がみつかりません。");
    EXPECT_EQ(d.rows(1)[2], "   対象 :");  // back on the main menu after the notice
    EXPECT_FALSE(std::filesystem::exists(d.dir.path / "c" / "LIST.TXT"));
}

TEST(DosCommand, TheListOffersFifteenProgramsAndTheInterpreter) {
    std::vector<std::pair<std::string, std::string>> pairs;
    for (int i = 1; i <= 17; ++i) pairs.emplace_back("Program " + std::to_string(i), "true");
    struct Case {
        const char* name;
        std::string ini;
        std::vector<std::string> rows;  // from row 4 to the first blank one
    };
    std::vector<std::string> fifteen;
    for (int i = 1; i <= 15; ++i) fifteen.push_back("     Program " + std::to_string(i));
    fifteen.push_back("     O) ＭＳ-ＤＯＳ");
    const std::vector<Case> cases = {{"17 pairs", child_list(pairs), fifteen},
                                     {"no TALYX.INI", "", {"     O) ＭＳ-ＤＯＳ"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DosRun d;
        d.run(c.ini, "D<SNAP><ESC>Qy");
        EXPECT_EQ(d.r.status, 0) << d.r.err;
        ASSERT_EQ(d.r.snaps.size(), 1u);
        const auto rows = d.rows(0);
        for (std::size_t i = 0; i < c.rows.size(); ++i) EXPECT_EQ(rows[3 + i], c.rows[i]);
        EXPECT_EQ(rows[3 + c.rows.size()], "");
    }
}

TEST(DosCommand, ALongCommandLeavesTheFieldTenColumns) {
    DosRun d;
    d.run(child_list({{"Long", "echo " + std::string(70, 'x') + " %"}}), "D<RET>abcdefghij<SNAP><ESC>Qy");
    EXPECT_EQ(d.r.status, 0) << d.r.err;
    ASSERT_EQ(d.r.snaps.size(), 1u);
    EXPECT_EQ(d.rows(0)[8], "            " + std::string(55, 'x') + " abcdefghij");
}

TEST(UsageScreen, ShowsItsLinesInTheViewer) {
    for (const int lines : {25, 20}) {
        SCOPED_TRACE(lines);
        DosRun d;
        d.run(lines == 20 ? "LINE0=20\r\n" : "", "E<SNAP><ESC>Qy");
        EXPECT_EQ(d.r.status, 0) << d.r.err;
        ASSERT_EQ(d.r.snaps.size(), 1u);
        const auto rows = d.rows(0);
        const std::size_t top = lines == 20 ? 7 : 10;
        EXPECT_EQ(rows[top - 2], "            使 用 説 明");
        EXPECT_EQ(rows[top], "             ＴＡＬＹＸ には、ドキュメントファイルを読む機能はありません。");
        EXPECT_EQ(rows[top + 6], "             （同じ作者の姉妹プログラムにはヘルプ機能がありませんが、");
        EXPECT_EQ(rows[top + 7], "               そのかわりドキュメントファイルを読む機能がついています。）");
        EXPECT_EQ(rows[top + 9], "                                   ......[ESC] でメインメニューに戻ります");
    }
}

}  // namespace
}  // namespace talyx
