// The printing job in-process: the definition print and the listing into a printer file of the test's
// own, byte for byte, with the configured control strings as readable markers.
#include "entry/printing.h"

#include <stdlib.h>

#include <gtest/gtest.h>

#include "datastore/data_file.h"
#include "datastore/record_stream.h"
#include "entry_survey.h"
#include "machine/machine_services.h"
#include "program/printer_output.h"
#include "program/program_state.h"
#include "support/dos_fixture.h"
#include "support/printer_sink.h"
#include "support/session.h"
#include "text/sjis.h"
#include "ui/ui_state.h"

namespace talyx {
namespace {

class PrintingTest : public DosDriveTest {
protected:
    test::PrinterSink sink;

    void SetUp() override {
        DosDriveTest::SetUp();
        start();
    }
    void start() {
        test::start_screen_session();
        program().current_target = "C:\\DATA\\SURVEY.EDF";
        program().site.printer_width = 136;
        program().site.pcode[0] = "<0>";
        program().site.pcode[1] = "<K>";
        program().site.pcode[2] = "<E>";
        program().site.pcode[9] = "<9>";
    }
    // The job on the keys: true when it returned.
    static bool run(const std::string& keys) {
        test::push_keys(keys);
        return test::run_until_keys_run_out([] { run_printing(); });
    }
    // Lines as the printer receives them, each with its CR LF.
    static std::string lines(const std::vector<std::string>& sjis) {
        std::string out;
        for (const std::string& l : sjis) append_printer_text(out, l + "\r\n");
        return out;
    }
};

// Four items (name column 4) with each input mode, sound, allowed characters and a jump; a title ending in kanji.
std::string definition_file() {
    const std::string attrs[] = {
        "\x01"
        "B\x02N\x06\x07\x08\x09",
        "\x01 \x02R\x06"
        "0123\x07\x08\x09",
        "\x01 \x02K\x06\x07\x08"
        "1:3\x09",
        "\x01"
        "B\x02h\x06"
        "ab\x07\x08\x09"};
    std::string edf = sj("調査票") + "\r\n4\r\nQ1\r\nQ2\r\nQ3\r\nQ4\r\n";
    for (const std::string& a : attrs) edf += a + "\r\n";
    return edf + "4\r\n25\r\n5\r\n,\r\n\r\n\r\n";
}

TEST_F(PrintingTest, TheDefinitionPrintShowsModesSoundsAndBothLists) {
    put("DATA/SURVEY.EDF", definition_file());
    put("DATA/SURVEY.RSD", "");
    put("DATA/SURVEY.EPS", "");
    ASSERT_TRUE(run("1yx<ESC>"));
    const std::string want =
        "<0>" +
        lines({sj("ファイル名 = C:\\DATA\\SURVEY.EDF"), sj("タイトル   = 調査票"),
               sj("   1] Q1･･ ") + std::string(12, ' ') + "Sound On ",
               sj("   2] Q2･･ ﾛｰﾏ字→漢字 ") + std::string(9, ' '), sj("   3] Q3･･ かな →漢字 ") + std::string(9, ' '),
               sj("   4] Q4･･ ﾛｰﾏ字→ｶﾀｶﾅ ") + "Sound On ", "", sj("入力制限付き項目  "), sj("     2] Q2･･ 0123"),
               sj("     4] Q4･･ ab"), "", sj("条件分岐設定項目  "), sj("     3] Q3･･ 1:3")}) +
        "<9>";
    EXPECT_EQ(sink.printed(), want);
    // Any answer but y, and ESC at the printer prompt, print nothing; ESC per item still ends the page.
    for (const char* keys : {"1n<ESC>", "1y<ESC><ESC>"}) {
        SCOPED_TRACE(keys);
        test::PrinterSink quiet;
        start();
        ASSERT_TRUE(run(keys));
        EXPECT_EQ(quiet.printed(), "");
    }
}

TEST_F(PrintingTest, EmptyListsPrintNone) {
    std::string edf = "T\r\n1\r\nQ1\r\n\x01 \x02N\x06\x07\x08\x09\r\n3\r\n25\r\n5\r\n,\r\n\r\n\r\n";
    put("DATA/SURVEY.EDF", edf);
    ASSERT_TRUE(run("1yx<ESC>"));
    const std::string printed = sink.printed();
    EXPECT_NE(printed.find(lines({"", sj("入力制限付き項目  なし"), "", sj("条件分岐設定項目  なし")}) + "<9>"),
              std::string::npos)
        << printed;
}

// The listing's records: item 1 exactly 7 bytes, item 2 one more, item 3 ending in a double-width
// character that fits, item 4 one whose lead byte stands at the cut, item 5 one split by it.
std::string listing_record(int id) {
    std::string r = std::to_string(id) + "23456a,12345678," + sj("ab漢字") + "," + "abcdef" + sj("漢") + ",abcde" +
                    sj("漢字") + ",";
    for (int i = 6; i <= 30; ++i) r += "v" + std::to_string(i) + ",";
    return r + "*****\r\n";
}

TEST_F(PrintingTest, TheListingCutsValuesAndSplitsTheItemsIntoGroups) {
    test::SurveyFiles f = test::survey_files(25, 0);
    std::vector<std::int32_t> offsets;
    for (int id = 1; id <= 3; ++id) {
        offsets.push_back(static_cast<std::int32_t>(f.rsd.size()));
        f.rsd += listing_record(id);
    }
    put("DATA/SURVEY.EDF", f.edf);
    put("DATA/SURVEY.RSD", f.rsd);
    put("DATA/SURVEY.EPS", test::pointer_file(offsets));
    auto heading = [](int from, int to) {
        std::string h(10, ' ');
        for (int k = from; k <= to; ++k) {
            std::string name = "Q" + std::to_string(k);
            h += name + std::string(8 - name.size(), ' ');
        }
        return h;
    };
    auto row = [](int id, int from, int to) {
        std::string r = std::string(7, ' ') + std::to_string(id) + "] ";
        const std::string first[] = {std::to_string(id) + "23456a", "123456<", sj("ab漢字") + "  ", "abcdef<",
                                     "abcde_<"};
        for (int k = from; k <= to; ++k) {
            const std::string v = k <= 5 ? first[k - 1] : "v" + std::to_string(k);
            r += v + std::string(8 - v.size(), ' ');
        }
        return r;
    };
    ASSERT_TRUE(run("2<RET><RET><RET><RET>x<ESC>"));
    const std::string want = "<0>" +
                             lines({heading(1, 15), row(1, 1, 15), row(2, 1, 15), row(3, 1, 15), "", heading(16, 30),
                                    row(1, 16, 30), row(2, 16, 30), row(3, 16, 30), ""}) +
                             "<9>";
    EXPECT_EQ(sink.printed(), want);
    EXPECT_EQ(heading(1, 15).size(), 130u);
    {  // the same lines from the reader's workers, the double-width characters converted there
        test::PrinterSink ahead;
        start();
        set_scan_ahead({3, 64, 64});
        ASSERT_TRUE(run("2<RET><RET><RET><RET>x<ESC>"));
        set_scan_ahead({});
        EXPECT_EQ(ahead.printed(), want);
    }

    struct Case {
        const char* name;
        std::string keys;  // from the menu
        std::string printed;
    };
    const Case cases[] = {
        {"first ID beyond the count: headings only", "2<DEL>9<RET><DEL>9<RET><RET><RET>x<ESC>",
         "<0>" + lines({heading(1, 15), "", heading(16, 30), ""}) + "<9>"},
        {"last ID lowered to the count", "2<DEL>3<RET><DEL>99<RET><RET><RET>x<ESC>",
         "<0>" + lines({heading(1, 15), row(3, 1, 15), "", heading(16, 30), row(3, 16, 30), ""}) + "<9>"},
        {"last below first", "2<DEL>3<RET><DEL>2<RET><RET><RET><ESC>", ""},
        {"printer width 18: no column", "2<RET><RET><RET><DEL><DEL><DEL>18<RET><ESC>", ""},
        {"ESC at a prompt", "2<RET><ESC><ESC>", ""},
        {"ESC at the printer prompt", "2<RET><RET><RET><RET><ESC><ESC>", ""},
        {"ESC while printing still ends the page", "2<RET><RET><RET><RET>x<AHEAD><ESC><ESC>", "<0><9>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::PrinterSink other;
        start();
        ASSERT_TRUE(run(c.keys));
        EXPECT_EQ(other.printed(), c.printed);
    }
    // Printer width 19 leaves one column a group.
    test::PrinterSink narrow;
    start();
    ASSERT_TRUE(run("2<DEL>3<RET><RET><RET><DEL><DEL><DEL>19<RET>x<ESC>"));
    const std::string printed = narrow.printed();
    EXPECT_EQ(printed.substr(0, 3 + 20), "<0>" + std::string(10, ' ') + "Q1      \r\n");
    EXPECT_EQ(printed.substr(printed.size() - 3), "<9>");
}

TEST_F(PrintingTest, FailuresAreToldAndEndTheJob) {
    test::SurveyFiles f = test::survey_files(25, 2);
    put("DATA/SURVEY.EDF", f.edf);
    put("DATA/SURVEY.RSD", f.rsd);
    struct Case {
        const char* name;
        std::string eps;
        std::string keys;
        std::string message;
        std::string printed;
    };
    const Case cases[] = {
        {"no records", "", "<SNAPWAIT>2<ESC>", "データファイルが空っぽです。", ""},
        {"an entry at no record start", test::pointer_file({0, 3}), "2<RET><RET><RET><RET>x<SNAP><RET><ESC>",
         " の関係が変です。", "<0>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::PrinterSink other;
        start();
        put("DATA/SURVEY.EPS", c.eps);
        const int before = test::snapshot_count();
        ASSERT_TRUE(run(c.keys));
        ASSERT_EQ(test::snapshot_count(), before + 1);
        EXPECT_NE(test::snapshot(before + 1).find(sjis_to_utf8(sj(c.message))), std::string::npos);
        const std::string printed = other.printed();
        EXPECT_EQ(printed.substr(0, c.printed.size()), c.printed);
        if (!c.printed.empty()) {
            EXPECT_EQ(printed.substr(printed.size() - 3), "<9>");
        }
    }
}

TEST_F(PrintingTest, APrinterThatTakesNothingEndsTheJobWithItsName) {
    test::SurveyFiles f = test::survey_files(25, 2);
    put("DATA/SURVEY.EDF", f.edf);
    put("DATA/SURVEY.RSD", f.rsd);
    put("DATA/SURVEY.EPS", f.eps);
    const std::string missing = root + "/missing/P.OUT";
    ::setenv("TALYX_PRINTER", missing.c_str(), 1);
    printer_close();
    for (const char* keys : {"1yx<SNAP><RET><ESC>", "2<RET><RET><RET><RET>x<SNAP><RET><ESC>"}) {
        SCOPED_TRACE(keys);
        start();
        ASSERT_TRUE(run(keys));
        ASSERT_EQ(test::snapshot_count(), 1);
        EXPECT_NE(test::snapshot(1).find(missing + sjis_to_utf8(sj(" の書き込みに失敗しました。"))), std::string::npos)
            << test::snapshot(1);
    }
}

}  // namespace
}  // namespace talyx
