// The screen image's redraws: composing the whole 640 x 400 image when every cell changed and when one
// cell changed (the compositor alone), and the same in the window host on SDL's dummy drivers at scale 1
// (composed, uploaded to the texture and shown), where the build has SDL2.
#include <cstdlib>
#include <string>

#include <benchmark/benchmark.h>

#include "host/screen_image.h"
#include "machine/machine.h"
#include "machine/text_display.h"
#include "window/host_window.h"

namespace {

using namespace talyx;

// Every cell of the page: kanji pairs with some underlines, a variant of them each time, over the
// checker backdrop.
void fill_page(int variant) {
    TextPage& page = pc98().text.page[0];
    for (int i = 0; i < text_cells; i += 2) {
        const auto code = static_cast<std::uint16_t>(0x4114 + variant % 3);
        page.code[static_cast<std::size_t>(i)] = code;
        page.code[static_cast<std::size_t>(i + 1)] = static_cast<std::uint16_t>(code | 0x8000);
        page.attr[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(0xE1 | (i % 7 == 0 ? attr_underline : 0));
        page.attr[static_cast<std::size_t>(i + 1)] = 0xE1;
    }
    text_touched();
}

void fill_plane() {
    GraphicsPlane& g = pc98().gfx;
    for (int y = 0; y < gfx_height; ++y)
        for (int x = 0; x < gfx_width; ++x) g.pixel[static_cast<std::size_t>(y * gfx_width + x)] = (x + y) % 2 ? 9 : 8;
    ++g.generation;
}

// One cell: the clock's last digit.
void change_one_cell(int variant) {
    pc98().text.page[0].code[static_cast<std::size_t>(cell_index(79, 1))] =
        static_cast<std::uint16_t>('0' + variant % 10);
    text_touched();
}

ScreenFonts* fonts_or_skip(benchmark::State& state) {
    std::string error;
    ScreenFonts* fonts = shared_screen_fonts(error);
    if (fonts == nullptr) state.SkipWithError(error.c_str());
    return fonts;
}

void BM_ComposeEveryCell(benchmark::State& state) {
    ScreenFonts* fonts = fonts_or_skip(state);
    if (fonts == nullptr) return;
    reset_pc98();
    fill_plane();
    ScreenImage s;
    int variant = 0;
    for (auto _ : state) {
        fill_page(++variant);
        compose_screen(s, pc98(), *fonts, {});
        benchmark::DoNotOptimize(s.image.rgb.data());
    }
}
BENCHMARK(BM_ComposeEveryCell)->Unit(benchmark::kMillisecond);

void BM_ComposeOneCell(benchmark::State& state) {
    ScreenFonts* fonts = fonts_or_skip(state);
    if (fonts == nullptr) return;
    reset_pc98();
    fill_plane();
    fill_page(0);
    ScreenImage s;
    compose_screen(s, pc98(), *fonts, {});
    int variant = 0;
    for (auto _ : state) {
        change_one_cell(++variant);
        compose_screen(s, pc98(), *fonts, {});
        benchmark::DoNotOptimize(s.image.rgb.data());
    }
}
BENCHMARK(BM_ComposeOneCell)->Unit(benchmark::kMicrosecond);

// The window host taken on the dummy drivers; nullptr (the benchmark skipped) where it cannot run.
const Host* dummy_window(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("TALYX_WINDOW_SCALE", "1", 1);
    std::string reason;
    const Host* h = window_host(reason);
    if (h == nullptr) {
        state.SkipWithError(reason.c_str());
        return nullptr;
    }
    reset_pc98();
    fill_plane();
    fill_page(0);
    pc98().text.cursor_type = 0;
    h->take();
    h->present();
    return h;
}

void BM_WindowEveryCell(benchmark::State& state) {
    const Host* h = dummy_window(state);
    if (h == nullptr) return;
    int variant = 0;
    for (auto _ : state) {
        fill_page(++variant);
        h->present();
    }
    h->give_back();
}
BENCHMARK(BM_WindowEveryCell)->Unit(benchmark::kMillisecond);

void BM_WindowOneCell(benchmark::State& state) {
    const Host* h = dummy_window(state);
    if (h == nullptr) return;
    int variant = 0;
    for (auto _ : state) {
        change_one_cell(++variant);
        h->present();
    }
    h->give_back();
}
BENCHMARK(BM_WindowOneCell)->Unit(benchmark::kMicrosecond);

}  // namespace
