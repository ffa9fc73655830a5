// The probe's answers taken out of the terminal's input, in any split and order, with the keys typed
// meanwhile left as they came; the encoders of the pictures on small known images.
#include <string>

#include <gtest/gtest.h>

#include "terminal/term_graphics.h"
#include "terminal/term_probe.h"

namespace talyx {
namespace {

// The bytes through the filter in reads cut at the given points, then flushed.
std::string filtered(ProbeFilter& f, const std::string& bytes, std::size_t cut1, std::size_t cut2) {
    std::string out = filter_probe_answers(f, bytes.substr(0, cut1));
    out += filter_probe_answers(f, bytes.substr(cut1, cut2 - cut1));
    out += filter_probe_answers(f, bytes.substr(cut2));
    return out + flush_probe_filter(f);
}

TEST(TerminalProbe, AnswersAreTakenOutInAnySplitAndOrder) {
    const std::string cpr = "\x1B[1;2R", kitty = "\x1B_Gi=31;OK\x1B\\", size = "\x1B[6;20;10t", da = "\x1B[?62;4;22c";
    const struct {
        const char* what;
        std::string bytes;
        bool position_first;  // the probe is still on: any cursor report is the answer
        std::string keys;     // what is left for the decoder
        ProbeAnswers want;
    } cases[] = {
        {"every answer, a key before and after",
         "q" + cpr + kitty + size + da + "\x1B[A",
         true,
         "q\x1B[A",
         {1, true, true, 10, 20, true}},
        {"another order, a refused kitty query",
         da + "\x1B_Gi=31;ENOTSUPPORTED:no\x1B\\" + "\x1B[5;3R",
         true,
         "",
         {2, false, true, 0, 0, true}},
        {"no sixel among the attributes", "\x1B[?1;2c", false, "", {0, false, false, 0, 0, true}},
        {"late: a cursor report elsewhere is SHIFT+f3",
         "\x1B[1;2R\x1B[4;5R",
         false,
         "\x1B[4;5R",
         {1, false, false, 0, 0, false}},
        {"a string command of any kind is no key", "a\x1BPq#0;2;0;0;0\x1B\\b", false, "ab", {}},
        {"keys that only begin like answers", "\x1B[1;5A\x1B_", false, "\x1B[1;5A\x1B_", {}},
    };
    for (const auto& c : cases)
        for (std::size_t cut1 = 0; cut1 <= c.bytes.size(); ++cut1)
            for (std::size_t cut2 = cut1; cut2 <= c.bytes.size(); ++cut2) {
                ProbeFilter f;
                f.graphics = true;
                f.any_position = c.position_first;
                EXPECT_EQ(filtered(f, c.bytes, cut1, cut2), c.keys) << c.what << " cut " << cut1 << "," << cut2;
                const ProbeAnswers& a = f.answers;
                EXPECT_EQ(a.width, c.want.width) << c.what;
                EXPECT_EQ(a.kitty, c.want.kitty) << c.what;
                EXPECT_EQ(a.sixel, c.want.sixel) << c.what;
                EXPECT_EQ(a.cell_w, c.want.cell_w) << c.what;
                EXPECT_EQ(a.cell_h, c.want.cell_h) << c.what;
                EXPECT_EQ(a.attributes, c.want.attributes) << c.what;
            }
}

TEST(TerminalProbe, TheGraphicsChosen) {
    ProbeAnswers kitty, sixel, sixel_no_size, none;
    kitty.kitty = true;
    sixel.sixel = true;
    sixel.cell_w = 10;
    sixel.cell_h = 20;
    sixel_no_size.sixel = true;
    EXPECT_EQ(choose_graphics("", kitty), TermGraphics::kitty);
    EXPECT_EQ(choose_graphics("", sixel), TermGraphics::sixel);
    EXPECT_EQ(choose_graphics("", sixel_no_size), TermGraphics::cells);
    EXPECT_EQ(choose_graphics("", none), TermGraphics::cells);
    EXPECT_EQ(choose_graphics("off", kitty), TermGraphics::off);
    EXPECT_EQ(choose_graphics("cells", kitty), TermGraphics::cells);
    EXPECT_EQ(choose_graphics("sixel", none), TermGraphics::sixel);
    EXPECT_EQ(choose_graphics("kitty", none), TermGraphics::kitty);
    EXPECT_FALSE(graphics_may_be_asked("linux"));
    EXPECT_FALSE(graphics_may_be_asked("screen-256color"));
    EXPECT_FALSE(graphics_may_be_asked("tmux-256color"));
    EXPECT_TRUE(graphics_may_be_asked("xterm-kitty"));
    EXPECT_TRUE(graphics_may_be_asked(""));
}

// A 16 x 2 image: the left cell red over blue, the right cell white.
RgbImage small_image() {
    RgbImage image{16, 2, std::vector<std::uint8_t>(16 * 2 * 3, 0)};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 16; ++x) {
            std::uint8_t* p = &image.rgb[static_cast<std::size_t>((y * 16 + x) * 3)];
            if (x >= 8) p[0] = p[1] = p[2] = 0xFF;
            else if (y == 0) p[0] = 0xFF;
            else p[2] = 0xFF;
        }
    return image;
}

TEST(TerminalPictures, KittyImagesAndTheirChunks) {
    EXPECT_EQ(base64("TALYX"), "VEFMWVg=");
    EXPECT_EQ(base64("ab"), "YWI=");
    const RgbImage image = small_image();
    EXPECT_EQ(kitty_image(image, {8, 0, 8, 1}, 7, 1, 1),
              "\x1B_Ga=T,f=24,s=8,v=1,i=7,c=1,r=1,C=1,z=-1,q=2,m=0;" + base64(std::string(24, '\xFF')) + "\x1B\\");
    // A picture longer than one command's payload goes in chunks, all but the last with m=1.
    RgbImage wide{640, 16, std::vector<std::uint8_t>(640 * 16 * 3, 0x77)};
    const std::string out = kitty_image(wide, {0, 0, 640, 16}, 100, 80, 1);
    EXPECT_EQ(out.rfind("\x1B_Ga=T,f=24,s=640,v=16,i=100,c=80,r=1,C=1,z=-1,q=2,m=1;", 0), 0u);
    EXPECT_NE(out.find("\x1B_Gm=0;"), std::string::npos);
    EXPECT_EQ(kitty_delete(100), "\x1B_Ga=d,d=I,i=100,q=2\x1B\\");
    if (kitty_can_compress()) {  // deflated: the flat row in one short command
        const std::string deflated = kitty_image(wide, {0, 0, 640, 16}, 100, 80, 1, true);
        EXPECT_EQ(deflated.rfind("\x1B_Ga=T,f=24,s=640,v=16,i=100,c=80,r=1,C=1,z=-1,q=2,o=z,m=0;", 0), 0u);
        EXPECT_LT(deflated.size(), 400u);  // of 41,000 bytes unpacked
    }
}

TEST(TerminalPictures, SixelScaledToTheCellSize) {
    const RgbImage image = small_image();
    // Cells of 8 x 2 pixels drawn as cells of 4 x 1: the left cell's two rows become one (red), the
    // right one white; colours in the order met.
    EXPECT_EQ(sixel_image(image, {0, 0, 16, 2}, 2, 4, 1),
              "\x1BP0;1;0q\"1;1;8;1#0;2;100;0;0#1;2;100;100;100#0!4@!4?$#1!4?!4@\x1B\\");
    EXPECT_EQ(sixel_image(image, {0, 0, 0, 2}, 2, 4, 1), "");
}

}  // namespace
}  // namespace talyx
