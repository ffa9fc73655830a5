// The environment file TALYX.DEF, the settings screen and the target selection.
#include "program/environment.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "program/program_state.h"
#include "support/drive_fixture.h"
#include "support/session.h"
#include "support/shell_session.h"
#include "support/snapshots.h"
#include "text/sjis.h"
#include "ui/screen.h"

namespace talyx {
namespace {

using test::DriveFixture;
using test::shows;

// Drive A: holds PROG, where the program looks for TALYX.DEF, and no test starts with that file.
// The program state is global, so the target and its title are cleared by hand. Tests either call
// read_environment and write_environment directly or drive the settings screen through keys.
struct EnvironmentFile : ::testing::Test {
    DriveFixture drives;
    std::filesystem::path def_file;

    void SetUp() override {
        test::start_shell_session();
        std::filesystem::create_directories(drives.a / "PROG");
        def_file = drives.a / "PROG" / "TALYX.DEF";
        program().current_target.clear();
        program().target_title.clear();
    }
    void TearDown() override { program().current_target.clear(); }

    // Runs the settings screen on the keys and returns the snapshots it took.
    std::vector<std::string> settings(const std::string& keys) {
        // The keys must also close the screen, normally with a last <ESC>, "M" or <F10>. The
        // screen reads the file when it opens, so values changed only in memory before the call
        // are lost.
        return test::snapshots_of_run(
            keys, [] { run_environment_settings(); }, "the screen");
    }
};

TEST_F(EnvironmentFile, DefaultsWithoutAFileAndOnTheSettingsScreen) {
    // A target left from before must disappear, which shows that the read also clears what the
    // missing file does not supply.
    program().current_target = "A:\\OLD.EDF";
    read_environment();
    EXPECT_EQ(program().env.data_dir, "A:\\");
    EXPECT_EQ(program().current_target, "");
    EXPECT_EQ(program().env.cushion_length, 5);
    EXPECT_EQ(program().env.work_file, "A:\\PROG\\TEMPFILE.$$$");
    EXPECT_EQ(program().env.entry_background, 1);
    EXPECT_EQ(program().env.separator, ',');

    const auto snaps = settings("<SNAP><ESC>");
    ASSERT_EQ(snaps.size(), 1u);
    for (const char* line : {"1) データディレクトリ : A:\\", "2) 項目間 分離記号    :[,]", "3) クッション項目長さ : 5",
                             "4) 一時作業用ファイル : A:\\PROG\\TEMPFILE.$$$", "5) データ入力 背景    : 1",
                             "M)  決  定 ( 環境ﾌｧｲﾙ = A:\\PROG\\TALYX.DEF )", "環 境 設 定"})
        EXPECT_TRUE(shows(snaps[0], line)) << line << "\n" << snaps[0];
    // Opening the screen must not create the file either, although it shows defaults that are
    // stored nowhere yet.
    EXPECT_FALSE(std::filesystem::exists(def_file));  // ESC writes nothing
}

TEST_F(EnvironmentFile, WrittenAndReadBack) {
    read_environment();
    program().env.data_dir = "A:\\DATA\\";
    program().current_target = "A:\\DATA\\SURVEY.EDF";
    program().env.cushion_length = -3;
    program().env.work_file = "B:\\TEMP.$$$";
    program().env.entry_background = 0;
    // The hardest separator to store, as it is also the first byte of a line end: the sixth line
    // becomes 0Dh, 0Dh, 0Ah and still has to be read back as 0Dh.
    program().env.separator = 0x0D;
    write_environment();
    EXPECT_EQ(test::read_host_file(def_file),
              "A:\\DATA\\\r\nA:\\DATA\\SURVEY.EDF\r\n-3\r\nB:\\TEMP.$$$\r\n0\r\n\r\r\n");
    // No temporary file from the save may stay beside the result.
    EXPECT_EQ(test::host_names(drives.a / "PROG"), std::vector<std::string>{"TALYX.DEF"});
    // Puts the values back to a fresh Environment, so those checked below can only come from the
    // file.
    program().env = Environment{};
    program().current_target.clear();
    read_environment();
    EXPECT_EQ(program().env.data_dir, "A:\\DATA\\");
    EXPECT_EQ(program().current_target, "A:\\DATA\\SURVEY.EDF");
    EXPECT_EQ(program().env.cushion_length, -3);
    EXPECT_EQ(program().env.work_file, "B:\\TEMP.$$$");
    EXPECT_EQ(program().env.entry_background, 0);
    EXPECT_EQ(program().env.separator, 0x0D);
}

// Each line is judged by itself: a bad number gives the default for that line, while the lines
// after it still count.
TEST_F(EnvironmentFile, DamagedLinesFallBackOneByOne) {
    struct Case {
        std::string file;
        std::string data_dir, target;
        int cushion;
        std::string work;
        int background;
        std::uint8_t separator;
    };
    // Numbers are read up to the first character that does not fit: " 12 stars" gives 12 and "0
    // off" gives 0. "abc" and 99999 fall back to 5, and a background of 7 falls back to 1. A sixth
    // line that is there but empty gives 0Dh, its own line end, whereas a missing one gives the
    // comma.
    const std::vector<Case> cases{
        {"", "A:\\", "", 5, "A:\\PROG\\TEMPFILE.$$$", 1, ','},
        {"A:\\D\r\n", "A:\\D\\", "", 5, "A:\\PROG\\TEMPFILE.$$$", 1, ','},  // one line; "\" added
        {"A:\\\r\nA:\\S.EDF\r\nabc\r\nA:\\W.$$$\r\n7\r\n;\r\n", "A:\\", "A:\\S.EDF", 5, "A:\\W.$$$", 1, ';'},
        {"A:\\\r\n\r\n 12 stars\r\n\r\n0 off\r\n\t\r\n", "A:\\", "", 12, "A:\\PROG\\TEMPFILE.$$$", 0, '\t'},
        {"A:\\\r\n\r\n99999\r\n", "A:\\", "", 5, "A:\\PROG\\TEMPFILE.$$$", 1, ','},
        {"A:\\\r\n\r\n-40\r\nA:\\W\r\n1\r\n\r\n", "A:\\", "", -40, "A:\\W", 1, 0x0D},
        {std::string("\xFF\xFE\x00\x01garbage", 11), "A:\\", "", 5, "A:\\PROG\\TEMPFILE.$$$", 1, ','},
    };
    for (const Case& c : cases) {
        test::write_host_file(def_file, c.file);
        read_environment();
        SCOPED_TRACE(c.file);
        // Only the garbage case is 11 bytes long, with its length given explicitly because of the
        // zero byte inside. Its first line is not compared; the other values must still be the
        // defaults.
        if (c.file.size() != 11) {
            EXPECT_EQ(program().env.data_dir, c.data_dir);
        }
        EXPECT_EQ(program().current_target, c.target);
        EXPECT_EQ(program().env.cushion_length, c.cushion);
        EXPECT_EQ(program().env.work_file, c.work);
        EXPECT_EQ(program().env.entry_background, c.background);
        EXPECT_EQ(program().env.separator, c.separator);
    }
}

// Tries three ways for a save to fail: no room, a write error and a read-only file. Each must show
// a message and leave the previous bytes, so the file is compared again after each attempt.
TEST_F(EnvironmentFile, NotWrittenWhenTheProgramDriveIsFull) {
    test::write_host_file(def_file, "A:\\OLD\\\r\n");
    read_environment();
    program().env.cushion_length = 9;
    // The limit lies between this value and the next: 255 free bytes are refused and 256 are
    // enough.
    set_free_space_override('A', 255);
    test::push_keys("<SNAP>x");
    write_environment();
    EXPECT_NE(test::snapshot(1).find(" ドライブの容量が足りないので、DEFﾌｧｲﾙを保存できません。"), std::string::npos);
    EXPECT_EQ(test::read_host_file(def_file), "A:\\OLD\\\r\n");
    set_free_space_override('A', 256);
    write_environment();
    // 14 bytes reach through the third line: 9 for the directory with its line end, 2 for the
    // empty target and 3 for the cushion length.
    EXPECT_EQ(test::read_host_file(def_file).substr(0, 14), "A:\\OLD\\\r\n\r\n9\r\n");

    // A write that fails keeps the old file whole.
    program().env.cushion_length = 4;
    // The third write fails, when part of the new contents has already gone out. A save straight
    // into TALYX.DEF would leave it cut short.
    inject_fault(FaultOp::write, 3, io::disk_write_error);
    test::push_keys("<SNAP>x");
    write_environment();
    clear_faults();
    EXPECT_NE(test::snapshot(2).find("ファイル A:\\PROG\\TALYX.DEF の書き込みに失敗しました。"), std::string::npos)
        << test::snapshot(2);
    // Still 9, although 4 is in memory.
    EXPECT_EQ(test::read_host_file(def_file).substr(0, 14), "A:\\OLD\\\r\n\r\n9\r\n");
    EXPECT_EQ(test::host_names(drives.a / "PROG"), std::vector<std::string>{"TALYX.DEF"});

    // A read-only file is not written over: the same message, the file as it was.
    ASSERT_EQ(dos_set_attr("A:\\PROG\\TALYX.DEF", dos_attr::read_only), io::ok);
    test::push_keys("<SNAP>x");
    write_environment();
    EXPECT_NE(test::snapshot(3).find("ファイル A:\\PROG\\TALYX.DEF の書き込みに失敗しました。"), std::string::npos)
        << test::snapshot(3);
    EXPECT_EQ(test::read_host_file(def_file).substr(0, 14), "A:\\OLD\\\r\n\r\n9\r\n");
    EXPECT_EQ(test::host_names(drives.a / "PROG"), std::vector<std::string>{"TALYX.DEF"});
    std::uint8_t attr = 0;
    ASSERT_EQ(dos_get_attr("A:\\PROG\\TALYX.DEF", attr), io::ok);
    // The failed save must not have taken the attribute off. It is cleared afterwards so that the
    // file is an ordinary one again.
    EXPECT_NE(attr & dos_attr::read_only, 0);
    ignore_status(dos_set_attr("A:\\PROG\\TALYX.DEF", 0));
}

// One key is both the answer and its end, so even return and tab are stored as separators; only
// <ESC> keeps the old one.
TEST_F(EnvironmentFile, SeparatorPromptTakesAnyKey) {
    struct Case {
        std::string key;
        std::string shown;
        std::uint8_t stored;
    };
    // Bytes 20h to 5Fh, 61h to 7Eh and A1h to DFh are shown as themselves, the others as # and the
    // decimal value. The backquote, 60h, is among those others and appears as #96.
    const std::vector<Case> cases{{"<RET>", "[#13]", 0x0D},
                                  {"<TAB>", "[#9]", 0x09},
                                  {"`", "[#96]", 0x60},
                                  {";", "[;]", ';'},
                                  {"ｱ", "[ｱ]", 0xB1},
                                  {"<ESC>", "[,]", ','},
                                  // the edges of the bytes shown as themselves
                                  {"<X 1F>", "[#31]", 0x1F},
                                  {"<SPC>", "[ ]", 0x20},
                                  {"_", "[_]", 0x5F},
                                  {"a", "[a]", 0x61},
                                  {"~", "[~]", 0x7E},
                                  {"<X 7F>", "[#127]", 0x7F},
                                  {"<X A0>", "[#160]", 0xA0},
                                  {"<X A1>", "[｡]", 0xA1},
                                  {"<X DF>", "[ﾟ]", 0xDF},
                                  {"<X E0>", "[#224]", 0xE0},
                                  {"<X FF>", "[#255]", 0xFF}};
    for (const Case& c : cases) {
        // No file exists during the loop, so each case starts from the comma again.
        read_environment();
        const auto snaps = settings("2" + c.key + "<SNAP><ESC>");
        ASSERT_EQ(snaps.size(), 1u);
        EXPECT_TRUE(shows(snaps[0], "2) 項目間 分離記号    :" + c.shown)) << c.key << "\n" << snaps[0];
        EXPECT_EQ(program().env.separator, c.stored) << c.key;
    }
    // Saved with "M)": the sixth line holds 0Dh and then CR LF.
    read_environment();
    settings("2<RET>M");
    const std::string saved = test::read_host_file(def_file);
    // A shorter string would make size() - 3 wrap round in the next line.
    ASSERT_GE(saved.size(), 3u);
    EXPECT_EQ(saved.substr(saved.size() - 3), "\r\r\n");
}

TEST_F(EnvironmentFile, CushionLengthBackgroundAndWorkFile) {
    read_environment();
    // The delete removes the default 5. The letters then give 0, unlike "abc" in the file, which
    // gives the default.
    settings("3<DEL>abc<RET><ESC>");
    EXPECT_EQ(program().env.cushion_length, 0);
    settings("3<DEL>-3<RET>3<DEL>7<ESC><ESC>");  // ESC in the field keeps the value
    EXPECT_EQ(program().env.cushion_length, -3);
    // Unsaved changes stay in effect until the screen opens again, which reads the file.
    settings("<ESC>");
    EXPECT_EQ(program().env.cushion_length, 5);

    settings("50<ESC>");
    EXPECT_EQ(program().env.entry_background, 0);
    // The keys are read in pairs: 5 and 0 set the background to 0, then 5 and x leave it there.
    settings("505x<ESC>");  // any key but 0 and 1 leaves it
    EXPECT_EQ(program().env.entry_background, 0);
    // Goes through 0 first, because the default is already 1 and a key without effect would look
    // the same.
    settings("5051<ESC>");
    EXPECT_EQ(program().env.entry_background, 1);

    // A drive that is not there is refused for the work file; a write-protected one is taken.
    settings(
        "4<DEL><DEL><DEL><DEL><DEL><DEL><DEL><DEL><DEL><DEL><DEL><DEL><DEL><DEL><DEL><DEL><DEL><DEL><DEL><DEL>"
        "Q:\\T.$$$<RET><ESC>");
    // The default path is 20 characters long, hence the row of deletes before the new name. A
    // single <ESC> closes the screen after the refusal, whereas the data directory field stays
    // open and needs two.
    EXPECT_EQ(program().env.work_file, "A:\\PROG\\TEMPFILE.$$$");
    settings(
        "4<DEL><DEL><DEL><DEL><DEL><DEL><DEL><DEL><DEL><DEL><DEL><DEL><DEL><DEL><DEL><DEL><DEL><DEL><DEL><DEL>"
        "b:\\t.$$$<RET><ESC>");
    // Typed in small letters and stored in capitals.
    EXPECT_EQ(program().env.work_file, "B:\\T.$$$");
}

TEST_F(EnvironmentFile, DataDirectoryGetsItsBackslashAndMissingOnesAreOffered) {
    std::filesystem::create_directories(drives.a / "DATA");
    read_environment();
    settings("1<DEL><DEL><DEL>A:\\DATA<RET><ESC>");
    EXPECT_EQ(program().env.data_dir, "A:\\DATA\\");

    // Declined: nothing is created and the field stays open until ESC.
    const auto declined = settings("1<DEL><DEL><DEL>A:\\NEW\\SUB<RET><SNAP>n<ESC><ESC>");
    ASSERT_EQ(declined.size(), 1u);
    EXPECT_TRUE(shows(declined[0], "ディレクトリ A:\\NEW\\SUB\\ がありません。新規作成 ? (y/n)")) << declined[0];
    EXPECT_FALSE(std::filesystem::exists(drives.a / "NEW"));
    EXPECT_EQ(program().env.data_dir, "A:\\");

    // Accepted: every missing level is made and the directory is taken; f10 saves it from the menu.
    settings("1<DEL><DEL><DEL>A:\\NEW\\SUB<RET>y<F10>");
    EXPECT_TRUE(std::filesystem::is_directory(drives.a / "NEW" / "SUB"));
    EXPECT_EQ(program().env.data_dir, "A:\\NEW\\SUB\\");
    // 15 bytes: 11 for the directory, 2 for its line end and 2 for the empty target line.
    EXPECT_EQ(test::read_host_file(def_file).substr(0, 15), "A:\\NEW\\SUB\\\r\n\r\n");

    // A drive that is not there is refused and the field stays open.
    settings("1<DEL><DEL><DEL><DEL><DEL><DEL><DEL><DEL><DEL><DEL><DEL><DEL>Q:\\<RET><ESC><ESC>");
    EXPECT_EQ(program().env.data_dir, "A:\\NEW\\SUB\\");
}

// A choice is saved without a visit to the settings screen, and the whole environment goes with
// it: the data directory set only in memory here lands in the file too, beside the defaults for
// the other lines.
TEST_F(EnvironmentFile, ChoosingATargetRewritesTheFileAtOnce) {
    std::filesystem::create_directories(drives.a / "DATA" / "OLD");
    // The first line of the definition, in Shift JIS, is what becomes the target's title.
    test::write_host_file(drives.a / "DATA" / "SURVEY.EDF", sj("顧客満足度調査") + "\r\n3\r\n");
    test::write_host_file(drives.a / "DATA" / "NOTES.TXT", "x");
    read_environment();
    program().env.data_dir = "A:\\DATA\\";
    // ".." and the directory OLD come first, then the only definition file.
    test::push_keys("<SNAP><DOWN><DOWN><RET>");
    ASSERT_TRUE(test::run_until_keys_run_out([] { run_select_target(); }));
    EXPECT_NE(test::snapshot(1).find("SURVEY  .EDF"), std::string::npos) << test::snapshot(1);
    // The text file is in the same directory but must not be offered.
    EXPECT_EQ(test::snapshot(1).find("NOTES"), std::string::npos);
    EXPECT_EQ(program().current_target, "A:\\DATA\\SURVEY.EDF");
    EXPECT_EQ(sjis_to_utf8(program().target_title), "顧客満足度調査");
    EXPECT_EQ(test::read_host_file(def_file),
              "A:\\DATA\\\r\nA:\\DATA\\SURVEY.EDF\r\n5\r\nA:\\PROG\\TEMPFILE.$$$\r\n1\r\n,\r\n");

    // ESC changes nothing.
    std::filesystem::remove(def_file);
    test::push_keys("<ESC>");
    ASSERT_TRUE(test::run_until_keys_run_out([] { run_select_target(); }));
    EXPECT_EQ(program().current_target, "A:\\DATA\\SURVEY.EDF");
    EXPECT_FALSE(std::filesystem::exists(def_file));
}

}  // namespace
}  // namespace talyx
