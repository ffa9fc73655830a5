// The program as a user starts it: the command line, the main screen and menu, the refused data jobs,
// the quit question and the menu reopening on the last job.
#include <gtest/gtest.h>

#include "support/run_talyx.h"

namespace talyx {
namespace {

const std::string no_target = "         対象が設定されていません。[4)新規設計]または[6)対象選択]をどうぞ。";
const std::string quit_question = "         終了しますか ? (y/n)";
const std::string not_yet = "         この機能はまだありません";

struct CommandLineCase {
    std::vector<std::string> args;
    std::string out;
};

TEST(MainProgram, CommandLineHelpAndRefusalGoToStandardOutputAndEndWithZero) {
    const std::string help = "パラメータ    /?   It's me.\n              /Bn  終了時背景  0:クリア 2:背景色を残す\n";
    const std::string refused = "パラメータ指定誤り   Use /?\n";
    const std::vector<CommandLineCase> cases = {
        {{"/?"}, help},   {{"-?"}, help},    {{"/B2", "/?"}, refused}, {{"/B2/C"}, refused},
        {{"?"}, refused}, {{"/X"}, refused}, {{"B2"}, refused},
    };
    for (const CommandLineCase& c : cases) {
        SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
        test::RunOptions o;
        o.args = c.args;
        o.keys = "<SNAP>";  // the console is never taken: no snapshot, no key
        test::RunResult r = test::run_talyx(o);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
        EXPECT_TRUE(r.snaps.empty());
    }
}

TEST(MainProgram, ExitModeOptionsStartTheProgram) {
    for (const char* arg : {"/b2", "-B2", "/B", "/Bx", "/B1"}) {
        SCOPED_TRACE(arg);
        test::RunOptions o;
        o.args = {arg};
        o.keys = "<SNAP><ESC>y";
        test::RunResult r = test::run_talyx(o);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.snaps.size(), 1u);
    }
}

// The main-menu item the bar stands on (the row whose column 10 has the bar colour), 0 for none.
int bar_item(const test::AttrSnap& s) {
    for (int row = 6; row <= 19; ++row)
        if (s.attr(10, row) == "E5" || s.attr(10, row) == "ED") return row - 5;
    return 0;
}

// Runs a key script without a target and gives its snapshots (with attributes); the run must end well.
std::vector<test::AttrSnap> run_menu_script(const std::string& keys) {
    test::RunOptions o;
    o.keys = keys;
    o.snap_attrs = true;
    test::RunResult r = test::run_talyx(o);
    EXPECT_EQ(r.status, 0) << r.err;
    return test::attr_snaps(r.snaps);
}

TEST(MainProgram, MainScreenShowsTheTitleWindowTheTargetLineAndTheMenu) {
    std::vector<test::AttrSnap> snaps = run_menu_script("<SNAP><ESC>y");
    ASSERT_EQ(snaps.size(), 1u);
    const test::AttrSnap& s = snaps[0];
    ASSERT_EQ(s.lines.size(), 50u);
    const std::vector<std::string> want = {
        "   対象 :",
        "",
        "          メインメニュー",
        "          1) データ   入力/編集",
        "          2) 印    刷                         zidodudiv ver.３",
        "          3) ﾃﾞｰﾀﾌｧｲﾙ 保守/管理",
        "          4) ﾃﾞｰﾀﾌｧｲﾙ 新規 設計",
        "          5) ﾃﾞｰﾀﾌｧｲﾙ 設計 変更",
        "          6) 対象ﾃﾞｰﾀﾌｧｲﾙ 選 択               for PC9801 / PC286 series",
        "          7) 分担入力 設定/統合",
        "          8) 環 境 設 定",
        "          S) 集 計 ( 単 純  )",
        "          C) 集 計 ( クロス )",
        "          O) オ プ シ ョ ン",
        "          D) MS-DOS コマンド",
        "          E) 使 用 説 明",
        "          Q) 終    了",
    };
    for (int row = 3; row <= 19; ++row) EXPECT_EQ(s.text(row), want[static_cast<std::size_t>(row - 3)]) << row;
    EXPECT_EQ(s.text(23), no_target);  // the start-up check, left open over the first menu
    EXPECT_EQ(s.text(25), "    ----------------- questionaire analyzer ver3.40 1993.04 -----------------");
    EXPECT_EQ(bar_item(s), 1);
}

TEST(MainProgram, QuitQuestionReturnsToTheSameItemOnAnyKeyButY) {
    std::vector<test::AttrSnap> s = run_menu_script("<DOWN><DOWN><ESC><SNAP>n<SNAP>q<SNAP><ESC><SNAP><UP><ESC>Y");
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s[0].text(23), quit_question);
    EXPECT_EQ(s[1].text(23), "");
    EXPECT_EQ(bar_item(s[1]), 3);             // "n": back on the item of the ESC
    EXPECT_EQ(s[2].text(23), quit_question);  // the hot key Q asks the same
    EXPECT_EQ(s[3].text(23), "");
    EXPECT_EQ(bar_item(s[3]), 14);  // ESC answers no
}

TEST(MainProgram, DataJobsAreRefusedWithoutATargetAndTheMenuStays) {
    // By cursor and RETURN, then by every hot key of a job that needs a data set.
    std::vector<test::AttrSnap> s =
        run_menu_script("<DOWN><RET><SNAP>1<SNAP>3<SNAP>5<SNAP>7<SNAP>s<SNAP>C<SNAP><ESC>y");
    ASSERT_EQ(s.size(), 7u);
    const int items[] = {2, 1, 3, 5, 7, 9, 10};
    for (std::size_t i = 0; i < s.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s[i].text(23), no_target);
        EXPECT_EQ(bar_item(s[i]), items[i]);
    }
}

TEST(MainProgram, OtherJobsRunWithoutATargetAndTheMenuReopensOnTheirItem) {
    // Item 4 opens the design menu; given up with ESC and "y", it returns to the main menu on item 4.
    // Item O) opens the options menu until ESC; item E) shows the usage screen until ESC.
    std::vector<test::AttrSnap> s =
        run_menu_script("<DOWN><DOWN><DOWN><RET><SNAP><ESC>y<SNAP>o<SNAP><ESC><SNAP>E<SNAP><ESC><SNAP><ESC>y");
    ASSERT_EQ(s.size(), 6u);
    EXPECT_EQ(s[0].text(2), "    [ 新 規 設 計 ]");
    EXPECT_EQ(s[1].text(23), "");
    EXPECT_EQ(bar_item(s[1]), 4);
    EXPECT_EQ(s[2].text(3), "      オプションジョブ");
    EXPECT_EQ(s[3].text(23), "");
    EXPECT_EQ(bar_item(s[3]), 11);
    EXPECT_EQ(s[4].text(11), "             ＴＡＬＹＸ には、ドキュメントファイルを読む機能はありません。");
    EXPECT_EQ(bar_item(s[5]), 13);
}

// An environment file naming target, on a C: drive in dir/c and a write-protected A: in dir/a.
test::RunOptions with_target(const test::TempDir& dir, const std::string& target) {
    dir.write("c/PROG/TALYX.DEF", "C:\\DATA\\\r\n" + target + "\r\n5\r\nC:\\PROG\\TEMPFILE.$$$\r\n1\r\n,\r\n");
    test::RunOptions o = test::on_drive_c(dir.path / "c", ";A=" + (dir.path / "a").string() + ":ro");
    o.cwd = dir.path;
    return o;
}

TEST(MainProgram, TargetProblemsAreToldWhenADataJobIsChosen) {
    struct TargetCase {
        const char* name;
        std::string target;
        std::string message;
    };
    const std::vector<TargetCase> cases = {
        {"missing file", "C:\\DATA\\GONE.EDF", "         ファイル C:\\DATA\\GONE.EDF がみつかりません。"},
        {"write-protected drive", "A:\\SURVEY.EDF", "         ドライブ A ：書き込み禁止になっています。"},
        {"unmapped drive", "Q:\\SURVEY.EDF", "         ドライブ Q ：未準備or未接続です。"},
    };
    for (const TargetCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        dir.write("a/SURVEY.EDF", "Survey\r\n");
        test::RunOptions o = with_target(dir, c.target);
        o.keys = "<SNAPWAIT>1<SNAP><ESC>y";
        test::RunResult r = test::run_talyx(o);
        EXPECT_EQ(r.status, 0) << r.err;
        ASSERT_EQ(r.snaps.size(), 2u) << r.snap_file;
        EXPECT_EQ(test::snap_rows(r.snaps[0])[22], c.message);  // on choosing 1)
        EXPECT_EQ(test::snap_rows(r.snaps[1])[22], "");         // a notice: gone after a second
        // Two notices: the one at start-up (which also measured a second) and this one.
        EXPECT_EQ(test::snap_rows(r.snaps[1])[0].substr(71), "12:00:03");
    }
}

TEST(MainProgram, AReadableTargetIsNamedWithItsTitleAndItsJobsStart) {
    test::TempDir dir;
    dir.write("c/DATA/SURVEY.EDF", "Survey of 1993\r\n1\r\nQ1\r\n\x01 \x02N\x06\x07\x08\x09\r\n3\r\n25\r\n5\r\n,\r\n");
    test::RunOptions o = with_target(dir, "C:\\DATA\\SURVEY.EDF");
    o.keys = "<SNAP>1<SNAP><ESC><SNAP><ESC>y";  // item 1: the entry screen, left with ESC
    test::RunResult r = test::run_talyx(o);
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.snaps.size(), 3u) << r.snap_file;
    EXPECT_EQ(test::snap_rows(r.snaps[0])[2], "   対象 : C:\\DATA\\SURVEY.EDF  Survey of 1993");
    EXPECT_EQ(test::snap_rows(r.snaps[0])[22], "");
    EXPECT_EQ(test::snap_rows(r.snaps[1])[1].substr(0, 35), "  データ入力/編集 [ ID = 1 ]");
    EXPECT_EQ(test::snap_rows(r.snaps[2])[2], "   対象 : C:\\DATA\\SURVEY.EDF  Survey of 1993");
}

TEST(MainProgram, ItemThreeOpensTheMaintenanceMenuOfTheTargetAndEscapeComesBack) {
    test::TempDir dir;
    dir.write("c/DATA/SURVEY.EDF", "Survey of 1993\r\n0\r\n0\r\n25\r\n5\r\n,\r\n");
    test::RunOptions o = with_target(dir, "C:\\DATA\\SURVEY.EDF");
    o.keys = "3<SNAP><ESC><SNAP><ESC>y";
    o.snap_attrs = true;
    test::RunResult r = test::run_talyx(o);
    EXPECT_EQ(r.status, 0) << r.err;
    const std::vector<test::AttrSnap> s = test::attr_snaps(r.snaps);
    ASSERT_EQ(s.size(), 2u) << r.snap_file;
    EXPECT_EQ(s[0].text(3), "      データファイル保守/管理");
    EXPECT_TRUE(s[0].text(5).starts_with("      1) データファイルのバックアップ (現ﾌｧｲﾙ対象)")) << s[0].text(5);
    EXPECT_NE(s[0].text(23), not_yet);
    EXPECT_EQ(s[1].text(5), "          メインメニュー");
    EXPECT_EQ(bar_item(s[1]), 3);
}

}  // namespace
}  // namespace talyx
