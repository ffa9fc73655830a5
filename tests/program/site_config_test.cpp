// The site configuration's line format, read from small fixtures.
#include "program/site_config.h"

#include <gtest/gtest.h>

#include "machine/machine.h"
#include "program/program_state.h"
#include "support/dos_fixture.h"
#include "text/sjis.h"
#include "ui/line_editor.h"
#include "ui/screen.h"
#include "ui/ui_state.h"

namespace talyx {
namespace {

using Values = std::array<std::uint16_t, 10>;

// Parses text straight from memory, with no drive or file involved. SetUp fixes the machine, the
// program name and the start-up attribute before the defaults are loaded, since the expected
// results depend on all three.
class SiteConfigText : public ::testing::Test {
protected:
    void SetUp() override {
        reset_pc98();
        // The name is part of a key: CHILDTALYX sets the child marker, while CHILDOTHER is passed
        // over.
        program().program_name = "TALYX";
        // Must come before the reset, which takes COLOR(0) from it.
        program().startup_attr = 0xE1;
        reset_site_config();
    }
    // Resets first, so a test can call it repeatedly without settings leaking from one text to the
    // next. The graphics mode survives the reset.
    static void read(std::string_view text) {
        reset_site_config();
        read_site_config_text(text);
    }
};

TEST_F(SiteConfigText, DefaultsWithoutAnyFile) {
    EXPECT_EQ(program().site.line, (std::array<int, 4>{25, 25, 25, 25}));
    EXPECT_EQ(program().site.printer, "PCPR80B");
    EXPECT_EQ(program().site.printer_width, 96);
    // The literals are split because a hex escape swallows every hex digit after it: "\x1bE" would
    // be the one character 1BEh.
    EXPECT_EQ(program().site.pcode[0],
              "\x1b"
              "E"
              "\x1c"
              "C");
    EXPECT_EQ(program().site.pcode[1],
              "\x1b"
              "K");
    EXPECT_EQ(program().site.pcode[2],
              "\x1b"
              "E");
    EXPECT_EQ(program().site.pcode[9], "\x0c");
    EXPECT_EQ(program().site.pcode[3], "");
    EXPECT_EQ(program().site.child_marker, "CHILDMENU%");
    EXPECT_EQ(ui().front_end_interrupt, 0);
    EXPECT_EQ(COLOR(0), 0xE1);
    EXPECT_EQ(COLOR(6), 0xE5);
}

TEST_F(SiteConfigText, LineFormat) {
    read(
        "colora=7\r\n"
        "PWIDTH=136 ; wide carriage\r\n"
        ";COLOR0=21\r\n"
        "  COLOR1 = 45  \r\n"
        "COLOR5\r\n"                 // no "=": ignored
        "COLOR3=XY\r\n"              // not hexadecimal: FFh
        "COLORE=41\r\nCOLOR=41\r\n"  // outside the table, no index: ignored
        "LINE0=20\nLINE2=abc\rPRINTER=esc/p printer model\r\n"
        "fepname=atok\r\n"
        "PCODE3=\"abc\"#0d\r\n"
        "PCODE4=#1B\"K\" x\r\n"             // stray character: ignored
        "PCODE5=#1\r\n"                     // incomplete byte: ignored
        "PCODE6=\"0123456789ABCDEFG\"\r\n"  // 17 bytes: ignored
        "PCODE7= #1B \"@\" \r\n"
        "PCODEA=#0C\r\n");
    // The index in the key is a hex digit, so COLORA is entry 10, and keys match in either case.
    EXPECT_EQ(COLOR(10), 7);
    EXPECT_EQ(program().site.printer_width, 136);
    EXPECT_EQ(COLOR(0), 0xE1);
    EXPECT_EQ(COLOR(1), 0x45);
    EXPECT_EQ(COLOR(5), 0xE1);
    EXPECT_EQ(COLOR(3), 0xFF);
    // LINE0 ends in a bare LF and LINE2 in a bare CR, and both count as line ends. "abc" reads as
    // 0, which entry 2 keeps, while entry 0 would fall back to 25.
    EXPECT_EQ(program().site.line, (std::array<int, 4>{20, 25, 0, 25}));
    // Upper-cased and cut at 16 bytes: "ESC/P " is 6, "PRINTER " makes 14, and "MO" fills the
    // rest.
    EXPECT_EQ(program().site.printer, "ESC/P PRINTER MO");
    EXPECT_EQ(program().site.fep_name, "ATOK");
    EXPECT_EQ(program().site.pcode[3], "ABC\r");
    // One bad element drops the whole value; the valid ESC K before the stray x is not kept.
    EXPECT_EQ(program().site.pcode[4], "");
    EXPECT_EQ(program().site.pcode[5], "");
    // A code that is too long is refused whole, unlike the printer name, which is cut.
    EXPECT_EQ(program().site.pcode[6], "");
    EXPECT_EQ(program().site.pcode[7], "\x1b@");
    EXPECT_EQ(program().site.pcode[9], "\x0c");
}

TEST_F(SiteConfigText, LineModeOutsideTheFourFallsBackTo25) {
    for (const char* text : {"LINE0=21", "LINE0=x", "LINE0="}) {
        read(std::string(text) + "\r\n");
        EXPECT_EQ(program().site.line[0], 25) << text;
    }
    read("LINE0=19\r\n");
    EXPECT_EQ(program().site.line[0], 19);
}

TEST_F(SiteConfigText, GraphicsColoursModulo8InEightColourMode) {
    // Set before the read, because colours are reduced while the text is parsed.
    pc98().gfx.mode = 0;
    read("COLOR8=9\r\nCOLOR9=F\r\nCOLORA=A\r\nCOLORB=E5\r\nCOLORC=C\r\nCOLORD=D\r\nCOLOR0=C1\r\n");
    EXPECT_EQ(COLOR(8), 1);
    EXPECT_EQ(COLOR(9), 7);
    EXPECT_EQ(COLOR(10), 2);
    // Not reduced: E5h modulo 8 would be 5. COLOR0 keeps its full attribute as well.
    EXPECT_EQ(COLOR(11), 0xE5);
    EXPECT_EQ(COLOR(12), 4);
    EXPECT_EQ(COLOR(13), 5);
    EXPECT_EQ(COLOR(0), 0xC1);
    pc98().gfx.mode = 1;
    read("COLOR8=9\r\n");
    EXPECT_EQ(COLOR(8), 9);
}

TEST_F(SiteConfigText, FrontEndModes) {
    read(
        "FEPINT=dc\r\n"
        "FEPMODE1=1234/FFFF/5678\r\n"
        "FEPMODE2=12//34\r\n"
        "FEPMODE3=1/2/3/4/5/6/7/8/9/A/B/C\r\n"
        "FEPMODE4=7/\r\n"
        "FEPMODE6=99\r\n");
    EXPECT_EQ(ui().front_end_interrupt, 0xDC);
    EXPECT_EQ(ui().input_mode_values[1], (Values{0x1234, 0xFFFF, 0x5678}));
    // An empty field between slashes becomes FFFFh, whereas the unused tail of the array stays 0.
    EXPECT_EQ(ui().input_mode_values[2], (Values{0x12, 0xFFFF, 0x34}));
    // Ten values fit; the B and C at the end are dropped.
    EXPECT_EQ(ui().input_mode_values[3], (Values{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    // A trailing slash does not count as an empty field, so no FFFFh follows the 7.
    EXPECT_EQ(ui().input_mode_values[4], (Values{7}));
    EXPECT_EQ(ui().input_mode_values[0], Values{});
    read("FEPINT=xyz\r\n");
    EXPECT_EQ(ui().front_end_interrupt, 0);
}

TEST_F(SiteConfigText, ChildListBetweenRawMarkerLines) {
    read(
        "CHILDOTHER=%X%\r\n"
        "childtalyx=%menu%\r\n"
        "%MENU% \r\n"  // trailing blank: no marker
        "not a label\r\n"
        "%MENU%\r\n"
        "Editor\r\n"
        "  EDIT.EXE A:\\X.TXT  \r\n"
        "PWIDTH=80 label\r\n"  // read as a key as well
        "RUN.BAT\r\n"
        "%MENU%\r\n"
        "outside\r\nCMD\r\n");
    EXPECT_EQ(program().site.child_marker, "%MENU%");
    // The marker with a trailing blank opens nothing, so "not a label" stays outside. The four
    // lines between the exact markers make two pairs, and the lines after the closing marker are
    // ignored.
    ASSERT_EQ(program().site.children.size(), 2u);
    EXPECT_EQ(program().site.children[0], (std::pair<std::string, std::string>{"Editor", "EDIT.EXE A:\\X.TXT"}));
    EXPECT_EQ(program().site.children[1].first, "PWIDTH=80 label");
    // The label line also replaced the default width of 96.
    EXPECT_EQ(program().site.printer_width, 0);  // "80 LABEL" is no number
}

TEST_F(SiteConfigText, AtMostFifteenChildPairs) {
    std::string text = "CHILDMENU%\r\n";
    for (int i = 1; i <= 17; ++i) text += "L" + std::to_string(i) + "\r\nC" + std::to_string(i) + "\r\n";
    text += "L18\r\nCHILDMENU%\r\n";
    read(text);
    // The first fifteen pairs are kept; L16, L17 and the commandless L18 are dropped.
    ASSERT_EQ(program().site.children.size(), 15u);
    EXPECT_EQ(program().site.children[14].second, "C15");

    const std::string long_label(80, 'x');
    read("CHILDMENU%\r\n" + long_label + "\r\nCMD\r\nCHILDMENU%\r\n");
    ASSERT_EQ(program().site.children.size(), 1u);
    EXPECT_EQ(program().site.children[0].first.size(), 78u);
}

TEST_F(SiteConfigText, ShiftJisValuesStayWhole) {
    // The name is cut at 16 bytes without splitting a character, and no second byte is upper-cased.
    read(sj("FEPNAME=abcdefghijklmnoあ") + "\r\n" + sj("PRINTER=ｱいa") + "\r\n");
    // Fifteen letters leave one byte of the sixteen, too little for the two-byte あ, so it is
    // dropped whole.
    EXPECT_EQ(program().site.fep_name, "ABCDEFGHIJKLMNO");
    // ｱ takes one byte and い two, so upper-casing has to step by character width to reach the
    // final a.
    EXPECT_EQ(program().site.printer, sj("ｱいA"));
}

// Runs the file lookup on a mapped drive, with separate program and home directories. SetUp loads
// no defaults; read_site_config does that itself.
struct SiteConfigFile : DosDriveTest {
    void SetUp() override {
        DosDriveTest::SetUp();
        reset_pc98();
        program().startup_attr = 0xE1;
        program().program_name = "TALYX";
        program().program_dir = "C:\\PROG\\";
        program().home_dir = "C:\\HOME\\";
        mkdir("PROG");
        mkdir("HOME");
    }
};

TEST_F(SiteConfigFile, ProgramFileFirstThenSharedFile) {
    // False means neither file was found, yet the defaults are in place afterwards.
    EXPECT_FALSE(read_site_config());
    EXPECT_EQ(program().site.printer_width, 96);

    put("HOME/DEVEVA.INI", "PWIDTH=80\r\nCOLOR0=C1\r\n");
    EXPECT_TRUE(read_site_config());
    EXPECT_EQ(program().site.printer_width, 80);
    EXPECT_EQ(COLOR(0), 0xC1);

    // The program's own file wins, and nothing of the shared file is read then.
    put("PROG/TALYX.INI", "PWIDTH=136\r\n");
    EXPECT_TRUE(read_site_config());
    EXPECT_EQ(program().site.printer_width, 136);
    // Back to the default from C1h: a new read starts afresh instead of adding to the previous
    // one.
    EXPECT_EQ(COLOR(0), 0xE1);
}

TEST_F(SiteConfigFile, HostLineEndsAndTheEndOfFileMark) {
    // The last line before the Ctrl+Z has no line end and still counts. The literal is split there
    // so that the C of COLOR1 does not join the hex escape.
    put("PROG/TALYX.INI",
        "LINE0=20\nPWIDTH=120\rCOLOR0=41\x1a"
        "COLOR1=21\r\n");
    EXPECT_TRUE(read_site_config());
    EXPECT_EQ(program().site.line[0], 20);
    EXPECT_EQ(program().site.printer_width, 120);
    EXPECT_EQ(COLOR(0), 0x41);
    EXPECT_EQ(COLOR(1), 0xED);  // after the Ctrl+Z: not read
}

// The DOS command reads the list afresh on every visit: the file's list as it is now, under the marker
// the file sets, and no other setting touched.
TEST_F(SiteConfigFile, TheChildListIsReadAgainAlone) {
    put("PROG/TALYX.INI", "CHILDTALYX=[LIST]\r\n[LIST]\r\nOld\r\nold.exe\r\n[LIST]\r\n");
    EXPECT_TRUE(read_site_config());
    put("PROG/TALYX.INI", "COLOR0=41\r\nCHILDTALYX=[NEW]\r\n[NEW]\r\nEditor\r\n edit.exe %\r\n[NEW]\r\n");
    read_child_programs();
    ASSERT_EQ(program().site.children.size(), 1u);
    // Found under [NEW], the marker in the file as it is now, although the stored marker remains
    // [LIST].
    EXPECT_EQ(program().site.children[0], (std::pair<std::string, std::string>{"Editor", "edit.exe %"}));
    EXPECT_EQ(program().site.child_marker, "[LIST]");
    EXPECT_EQ(COLOR(0), 0xE1);
    std::filesystem::remove(root + "/PROG/TALYX.INI");
    read_child_programs();
    // With the file gone the list is emptied, not left at its last contents.
    EXPECT_TRUE(program().site.children.empty());
}

TEST_F(SiteConfigFile, TheShippedExampleReads) {
    std::string text = test::read_host_file(std::string(TALYX_SOURCE_DIR) + "/config/TALYX.INI");
    // Stops here if the example cannot be read, before its absence shows up as wrong settings
    // below.
    ASSERT_FALSE(text.empty());
    put("PROG/TALYX.INI", text);
    EXPECT_TRUE(read_site_config());
    // These expectations mirror config/TALYX.INI, so a change to those settings there needs the
    // same change here.
    EXPECT_EQ(program().site.line[0], 25);
    EXPECT_EQ(COLOR(1), 0xAD);
    EXPECT_EQ(COLOR(8), 1);
    EXPECT_EQ(program().site.pcode[1],
              "\x1b"
              "K");
    EXPECT_EQ(ui().front_end_interrupt, 0);
    EXPECT_TRUE(program().site.children.empty());
}

}  // namespace
}  // namespace talyx
