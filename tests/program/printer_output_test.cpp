// Shift-JIS text to the printer: JIS codes with the configured switches, byte for byte at the sink.
#include "program/printer_output.h"

#include <gtest/gtest.h>

#include "program/program_state.h"
#include "program/site_config.h"
#include "support/printer_sink.h"
#include "text/sjis.h"

namespace talyx {
namespace {

struct PrinterOutput : ::testing::Test {
    test::PrinterSink sink;

    void SetUp() override { reset_site_config(); }
    std::string printed() { return sink.printed(); }
};

TEST_F(PrinterOutput, MixedTextSwitchesModesInsideOneCall) {
    // あ 82A0 is JIS 2422, 漢 8ABF is JIS 3441, ｱ (single byte B1h) stays single-byte, ー 815B is 213C,
    // 表 955C (a 5Ch second byte) is 493D, 亜 889F is 3021, 腕 9872 is 4F53, E0A0 is 6022 and
    // 堯 EA9F is 7421.
    print_text(sj("Aあ漢ｱー") + "\r\n" + sj("表亜腕") + "\xE0\xA0" + sj("堯"));
    const std::string want =
        "A"
        "\x1b"
        "K"
        "\x24\x22"
        "\x34\x41"
        "\x1b"
        "E"
        "\xb1"
        "\x1b"
        "K"
        "\x21\x3c"
        "\x1b"
        "E"
        "\r\n"
        "\x1b"
        "K"
        "\x49\x3d"
        "\x30\x21"
        "\x4f\x53"
        "\x60\x22"
        "\x74\x21"
        "\x1b"
        "E";
    EXPECT_EQ(printed(), want);  // a text that ends in double-width mode switches back at its end
}

TEST_F(PrinterOutput, EveryCallStartsAndEndsSingleByteAndUsesTheConfiguredCodes) {
    program().site.pcode[1] = "<K>";
    program().site.pcode[2] = "<E>";
    print_text(sj("あ"));
    print_text(sj("い") + "x");
    print_text("plain");
    send_to_printer(std::string("\x0c\x00", 2));
    EXPECT_EQ(printed(), std::string("<K>\x24\x22<E><K>\x24\x24<E>xplain\x0c\x00", 24));
}

}  // namespace
}  // namespace talyx
