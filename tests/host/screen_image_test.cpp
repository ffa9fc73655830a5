// The compositor: whole images against reference PNGs made once by it and looked at (the main screen of
// the program, one glyph of each kind, each attribute, the 20-line mode, the cursor shapes), a few pixels
// against values worked out by hand, and the image drawn cell by cell equal to one drawn at once.
#include "host/screen_image.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "host/palette.h"
#include "host/png_file.h"
#include "machine/machine.h"
#include "machine/text_display.h"
#include "support/host_files.h"
#include "support/run_talyx.h"
#include "support/session.h"

namespace talyx {
namespace {

const std::string reference_dir = std::string(TALYX_SOURCE_DIR) + "/tests/host/reference/";

// Why the reference images cannot be compared here (the build's libraries, the fonts installed differ
// from those the references were made with), or empty.
std::string reference_refusal() {
    if (const char* missing = png_missing()) return missing;
    if (const char* missing = pcf_font_missing()) return missing;
    std::string error;
    if (shared_screen_fonts(error) == nullptr) return error;
    std::string command = "cd '" + screen_font_dir() + "' && sha256sum";
    for (const char* file : screen_font_files) command += std::string(" ") + file;
    std::string sums;
    if (std::FILE* p = popen((command + " 2>/dev/null").c_str(), "r")) {
        char buf[512];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) sums.append(buf, n);
        pclose(p);
    }
    if (sums != test::read_host_file(reference_dir + "fonts.sha256"))
        return "other font files are installed than the references were made with (tests/host/reference/fonts.sha256)";
    return "";
}

#define SKIP_WITHOUT_REFERENCES()                                      \
    do {                                                               \
        const std::string why = reference_refusal();                   \
        if (!why.empty()) GTEST_SKIP() << "reference images: " << why; \
    } while (0)

// The image equals tests/host/reference/<name>; TALYX_WRITE_REFERENCES=1 writes it there instead (once,
// to be looked at before it is committed). A differing image is left beside the build for a look.
void expect_reference(const std::string& name, const RgbImage& image) {
    std::string error;
    const char* write = std::getenv("TALYX_WRITE_REFERENCES");
    if (write != nullptr && std::string(write) == "1") {
        ASSERT_TRUE(write_png_file(reference_dir + name, image, error)) << error;
        return;
    }
    RgbImage want;
    ASSERT_TRUE(read_png_file(reference_dir + name, want, error)) << name << ": " << error;
    ASSERT_EQ(want.width, image.width);
    ASSERT_EQ(want.height, image.height);
    if (want.rgb == image.rgb) return;
    std::size_t at = 0;
    while (want.rgb[at] == image.rgb[at]) ++at;
    const std::string actual = (std::filesystem::temp_directory_path() / ("actual-" + name)).string();
    ASSERT_TRUE(write_png_file(actual, image, error)) << error;
    ADD_FAILURE() << name << " differs first at pixel (" << at / 3 % screen_width << ", " << at / 3 / screen_width
                  << "); the image made is " << actual;
}

void put(int col, int row, std::uint16_t code, std::uint8_t attr) {
    TextPage& page = pc98().text.page[0];
    page.code[static_cast<std::size_t>(cell_index(col, row))] = code;
    page.attr[static_cast<std::size_t>(cell_index(col, row))] = attr;
    text_touched();
}

// A double-width Shift-JIS character at (col, row) and (col + 1, row).
void put_pair(int col, int row, std::uint8_t lead, std::uint8_t trail, std::uint8_t attr) {
    const std::uint16_t left = sjis_pair_to_cell(lead, trail);
    put(col, row, left, attr);
    put(col + 1, row, static_cast<std::uint16_t>(left + 0x8000), attr);
}

// The plane: black with a green band under columns 25-39 and a dark blue one under rows 12-13.
void paint_plane() {
    GraphicsPlane& g = pc98().gfx;
    for (int y = 0; y < gfx_height; ++y)
        for (int x = 0; x < gfx_width; ++x)
            g.pixel[static_cast<std::size_t>(y * gfx_width + x)] =
                x >= 200 && x < 320 ? 4 : (y >= 176 && y < 208 ? 9 : 0);
    ++g.generation;
}

constexpr std::uint8_t white = 0xE1;

// One glyph of each kind on row 2 (half-width, half-width katakana, full-width, a line piece, one from
// the font of every character, a user-defined one, a character of the 85h row, a lone lead byte), each
// attribute once on row 4 over the green band, the colours on row 6, the full-width blank on row 12.
void paint_cells() {
    test::start_session();
    TextPage& page = pc98().text.page[0];
    page.code.fill(0x20);
    page.attr.fill(white);
    paint_plane();
    put(2, 2, 'A', white);
    put(4, 2, 0xB1, white);                 // ｱ
    put_pair(6, 2, 0x8A, 0xBF, white);      // 漢
    put_pair(9, 2, 0x84, 0x9F, white);      // ─
    put_pair(12, 2, 0x87, 0x40, white);     // ①
    put_pair(15, 2, 0xF0, 0x40, white);     // user-defined: 〓
    put_pair(18, 2, 0x85, 0x60, white);     // A of the 85h row
    put(21, 2, 0xFD, white);                // ▒
    put(23, 2, 0x81, white);                // a lone lead byte
    put(26, 4, 'R', white | attr_reverse);  // reverse over the green band
    put(27, 4, ' ', white | attr_reverse);
    put(29, 4, 'U', white | attr_underline);
    put(31, 4, 'V', white | attr_vline);
    put(32, 4, ' ', white | attr_vline);
    put(34, 4, 'B', white | attr_blink);
    put(36, 4, 'S', 0xE0);  // secret
    for (int c = 0; c < 8; ++c) put(2 + 2 * c, 6, '#', static_cast<std::uint8_t>(c << 5 | 1));
    put_pair(4, 12, 0x81, 0x40, white | attr_reverse);  // the full-width blank: reverse, so its fill shows
    put_pair(8, 12, 0x81, 0x40, white);                 // not reversed: the plane shows through
    pc98().text.cursor_type = 0;
}

RgbImage compose_now(const ComposeOptions& options = {}) {
    std::string error;
    ScreenFonts* fonts = shared_screen_fonts(error);
    EXPECT_NE(fonts, nullptr) << error;
    ScreenImage s;
    if (fonts != nullptr) compose_screen(s, pc98(), *fonts, options);
    return s.image;
}

Rgb pixel_at(const RgbImage& image, int x, int y) {
    const std::size_t at = static_cast<std::size_t>((y * image.width + x) * 3);
    return {image.rgb[at], image.rgb[at + 1], image.rgb[at + 2]};
}

const Rgb rgb_white{0xFF, 0xFF, 0xFF}, rgb_black{0, 0, 0}, rgb_green{0, 0xFF, 0};

TEST(ScreenImage, GlyphsAndAttributesAsTheReference) {
    SKIP_WITHOUT_REFERENCES();
    paint_cells();
    const RgbImage image = compose_now();
    expect_reference("cells.png", image);
    // Worked out by hand: "A" of the 8 x 16 font at cell (2, 2), its rows 3 and 9.
    const char* row3 = "..#.#...";
    const char* row9 = ".#####..";
    for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(pixel_at(image, 8 + x, 16 + 3), row3[x] == '#' ? rgb_white : rgb_black) << x;
        EXPECT_EQ(pixel_at(image, 8 + x, 16 + 9), row9[x] == '#' ? rgb_white : rgb_black) << x;
    }
    // Reverse (cell 26, 4 over the green band): the glyph's pixels show the plane, the rest the colour;
    // a reversed blank is all colour.
    EXPECT_EQ(pixel_at(image, 25 * 8 + 0, 48 + 0), rgb_white);  // "R" sets no pixel in its top row
    EXPECT_EQ(pixel_at(image, 25 * 8 + 0, 48 + 4), rgb_green);  // its stem
    EXPECT_EQ(pixel_at(image, 26 * 8 + 4, 48 + 8), rgb_white);
    // Underline: the bottom pixel row; the vertical line: the left pixel column, also on a blank.
    for (int x = 0; x < 8; ++x) EXPECT_EQ(pixel_at(image, 28 * 8 + x, 48 + 15), rgb_white);
    EXPECT_EQ(pixel_at(image, 28 * 8 + 3, 48 + 14), rgb_green);
    for (int y = 0; y < 16; ++y) EXPECT_EQ(pixel_at(image, 31 * 8, 48 + y), rgb_white);
    EXPECT_EQ(pixel_at(image, 31 * 8 + 1, 48 + 1), rgb_green);
    // A secret cell shows the plane alone.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(pixel_at(image, 35 * 8 + x, 48 + y), rgb_green);
}

TEST(ScreenImage, BlinkingTextHidesInItsOtherPhase) {
    SKIP_WITHOUT_REFERENCES();
    paint_cells();
    const RgbImage shown = compose_now();
    const RgbImage hidden = compose_now(ComposeOptions{true, false});
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(pixel_at(hidden, 33 * 8 + x, 48 + y), rgb_green);
    // Nothing else changes.
    for (int y = 0; y < screen_height; ++y)
        for (int x = 0; x < screen_width; ++x)
            if (x / 8 != 33 || y / 16 != 3) {
                ASSERT_EQ(pixel_at(hidden, x, y), pixel_at(shown, x, y)) << x << "," << y;
            }
}

TEST(ScreenImage, TwentyRowsAndTheCursorShapesAsTheReference) {
    SKIP_WITHOUT_REFERENCES();
    paint_cells();
    pc98().text.display_rows = 20;
    // The four shapes at cells 44, 46, 48 and 50 of row 2: one image each, the cursor's cell taken over.
    RgbImage image;
    for (int type = 1; type <= 4; ++type) {
        pc98().text.cursor_type = type;
        pc98().text.cursor_col = 42 + 2 * type;
        pc98().text.cursor_row = 2;
        const RgbImage one = compose_now();
        if (type == 1) image = one;
        for (int y = 20; y < 40; ++y) {
            const std::size_t at = static_cast<std::size_t>((y * screen_width + (41 + 2 * type) * 8) * 3);
            std::copy(one.rgb.begin() + static_cast<std::ptrdiff_t>(at),
                      one.rgb.begin() + static_cast<std::ptrdiff_t>(at + 24),
                      image.rgb.begin() + static_cast<std::ptrdiff_t>(at));
        }
    }
    expect_reference("rows20_cursors.png", image);
    // 20 pixels a row, the glyph at the top: "A" at cell (2, 2) starts at y 20; the underline is the
    // cell's bottom row 39; the normal cursor inverts rows 38-39.
    EXPECT_EQ(pixel_at(image, 8 + 3, 20 + 1), rgb_white);
    for (int x = 0; x < 8; ++x) EXPECT_EQ(pixel_at(image, 28 * 8 + x, 3 * 20 + 19), rgb_white);
    EXPECT_EQ(pixel_at(image, 43 * 8 + 2, 39), rgb_white);
    EXPECT_EQ(pixel_at(image, 43 * 8 + 2, 37), rgb_black);
}

TEST(ScreenImage, TheMainScreenAsTheReference) {
    SKIP_WITHOUT_REFERENCES();
    test::TempDir dir;
    test::RunOptions o;
    o.keys = "<SNAP>";
    o.env.emplace_back("TALYX_SNAP_PNG", (dir.path / "shot").string());
    const test::RunResult r = test::run_talyx(o);
    EXPECT_EQ(r.status, 124) << r.err;
    RgbImage image;
    std::string error;
    ASSERT_TRUE(read_png_file((dir.path / "shot-1.png").string(), image, error)) << error;
    expect_reference("main.png", image);
}

// Drawn cell by cell as things change, the image is the one drawn at once, and the rectangles reported
// hold every changed pixel.
TEST(ScreenImage, OnlyChangedCellsAreDrawnAndTheyMakeTheWholeImage) {
    std::string error;
    ScreenFonts* fonts = shared_screen_fonts(error);
    if (fonts == nullptr) GTEST_SKIP() << error;
    paint_cells();
    ScreenImage s;
    std::vector<ImageRect> rects;
    compose_screen(s, pc98(), *fonts, {}, &rects);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0], (ImageRect{0, 0, screen_width, screen_height}));
    const struct {
        const char* what;
        void (*change)();
        ImageRect rect;
    } cases[] = {
        {"one cell", [] { put(50, 10, 'x', white); }, {49 * 8, 9 * 16, 8, 16}},
        {"a pair's left half overwritten", [] { put(6, 2, 'y', white); }, {5 * 8, 16, 16, 16}},
        {"the cursor",
         [] {
             pc98().text.cursor_type = 1;
             pc98().text.cursor_col = 70;
             pc98().text.cursor_row = 20;
         },
         {69 * 8, 19 * 16, 8, 16}},
        {"plane pixels under two rows",
         [] {
             pc98().gfx.pixel[static_cast<std::size_t>(100 * gfx_width + 604)] = 2;
             pc98().gfx.pixel[static_cast<std::size_t>(120 * gfx_width + 604)] = 2;
             ++pc98().gfx.generation;
         },
         {75 * 8, 6 * 16, 8, 32}},
        {"nothing", [] {}, {}},
    };
    for (const auto& c : cases) {
        c.change();
        compose_screen(s, pc98(), *fonts, {}, &rects);
        if (c.rect.w == 0) {
            EXPECT_TRUE(rects.empty()) << c.what;
        } else {
            EXPECT_EQ(rects, std::vector<ImageRect>{c.rect}) << c.what;
        }
        ScreenImage fresh;
        compose_screen(fresh, pc98(), *fonts, {});
        EXPECT_TRUE(fresh.image.rgb == s.image.rgb) << c.what;
    }
    pc98().text.display_rows = 20;  // another cell height: everything again
    compose_screen(s, pc98(), *fonts, {}, &rects);
    EXPECT_EQ(rects, std::vector<ImageRect>{(ImageRect{0, 0, screen_width, screen_height})});
}

// Without glyphs (the terminal's picture under its own characters): the plane, the reverse fills and the
// lines; no characters, no cursor.
TEST(ScreenImage, WithoutGlyphsThePlaneTheFillsAndTheLines) {
    std::string error;
    ScreenFonts* fonts = shared_screen_fonts(error);
    if (fonts == nullptr) GTEST_SKIP() << error;
    paint_cells();
    pc98().text.cursor_type = 4;
    ScreenImage s;
    compose_screen(s, pc98(), *fonts, ComposeOptions{false, true});
    EXPECT_EQ(pixel_at(s.image, 8 + 3, 16 + 3), rgb_black);           // no "A"
    EXPECT_EQ(pixel_at(s.image, 25 * 8 + 1, 48 + 4), rgb_white);      // the reverse cell all colour
    EXPECT_EQ(pixel_at(s.image, 28 * 8 + 3, 48 + 15), rgb_white);     // the underline
    EXPECT_EQ(pixel_at(s.image, 31 * 8, 48 + 3), rgb_white);          // the vertical line
    EXPECT_EQ(pixel_at(s.image, 35 * 8 + 1, 48 + 4), rgb_green);      // nothing of the secret cell
    EXPECT_EQ(pixel_at(s.image, 0, 15), rgb_black);                   // no cursor
    EXPECT_EQ(pixel_at(s.image, 3 * 8 + 3, 11 * 16 + 3), rgb_white);  // the reversed full-width blank
}

}  // namespace
}  // namespace talyx
