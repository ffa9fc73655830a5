// The terminal host's work per frame and per read: composing the 80 x 25 cells with the backdrop,
// sending a frame in which every cell changed, sending a frame in which one cell (the clock) changed,
// sampling the graphics plane, and decoding a burst of typed keys and text.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "host/backdrop.h"
#include "machine/graphics_plane.h"
#include "machine/text_display.h"
#include "terminal/term_input_decoder.h"
#include "terminal/term_renderer.h"

namespace {

using namespace talyx;

// A page full of kanji and kana with frame attributes, over the checker backdrop.
void fill_screen(TextPage& page, GraphicsPlane& gfx, int variant) {
    // Cells go in pairs: the second repeats the first's code with bit 15 set. Writing i + 1
    // without a check relies on text_cells being even. Variants 0 and 1 give 0x4114 and 0x4115, so
    // switching between them changes the code in every cell.
    for (int i = 0; i < text_cells; i += 2) {
        page.code[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(0x4114 + variant % 3);
        page.code[static_cast<std::size_t>(i + 1)] = static_cast<std::uint16_t>((0x4114 + variant % 3) | 0x8000);
        // Since i is even, the underline falls on cells 0, 14, 28 and so on, and only on the first
        // cell of a pair.
        page.attr[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(0xE1 | (i % 7 == 0 ? attr_underline : 0));
        page.attr[static_cast<std::size_t>(i + 1)] = 0xE1;
    }
    for (int y = 0; y < gfx_height; ++y)
        for (int x = 0; x < gfx_width; ++x) gfx.pixel[static_cast<std::size_t>(y * gfx_width + x)] = (x + y) % 2;
}

void BM_ComposeFrame(benchmark::State& state) {
    TextPage page;
    GraphicsPlane gfx;
    fill_screen(page, gfx, 0);
    std::vector<CellBackdrop> backdrop;
    // Sampled once before the loop, so that the timing covers composition alone; BM_SampleBackdrop
    // times this step.
    sample_backdrop(gfx, 25, backdrop);
    std::vector<TermCell> cells;
    for (auto _ : state) {
        compose_frame(page, 25, backdrop, false, cells);
        benchmark::DoNotOptimize(cells.data());
    }
}
BENCHMARK(BM_ComposeFrame);

void BM_SampleBackdrop(benchmark::State& state) {
    TextPage page;
    GraphicsPlane gfx;
    fill_screen(page, gfx, 0);
    std::vector<CellBackdrop> backdrop;
    for (auto _ : state) {
        sample_backdrop(gfx, 25, backdrop);
        benchmark::DoNotOptimize(backdrop.data());
    }
}
BENCHMARK(BM_SampleBackdrop);

void BM_WriteWholeFrame(benchmark::State& state) {
    TextPage page;
    GraphicsPlane gfx;
    std::vector<CellBackdrop> backdrop;
    std::vector<TermCell> a, b;
    fill_screen(page, gfx, 0);
    sample_backdrop(gfx, 25, backdrop);
    compose_frame(page, 25, backdrop, false, a);
    // Only the text differs between variants, not the pixels, so the backdrop sampled above serves
    // frame b too.
    fill_screen(page, gfx, 1);
    compose_frame(page, 25, backdrop, false, b);
    TermShown shown;
    std::string out;
    // Puts frame a into shown before timing starts. The loop must therefore begin with b, which is
    // why flip starts false; starting with a would send an unchanged frame.
    write_frame(shown, a, 25, out);
    bool flip = false;
    for (auto _ : state) {
        out.clear();
        write_frame(shown, flip ? a : b, 25, out);
        flip = !flip;
        benchmark::DoNotOptimize(out.data());
    }
    // out is cleared before each write, so its size here is that of the last frame alone, and that
    // size is counted for every iteration.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(out.size()));
}
BENCHMARK(BM_WriteWholeFrame);

void BM_WriteClockChange(benchmark::State& state) {
    TextPage page;
    GraphicsPlane gfx;
    std::vector<CellBackdrop> backdrop;
    fill_screen(page, gfx, 0);
    sample_backdrop(gfx, 25, backdrop);
    std::vector<TermCell> cells;
    compose_frame(page, 25, backdrop, false, cells);
    TermShown shown;
    std::string out;
    write_frame(shown, cells, 25, out);
    int second = 0;
    for (auto _ : state) {
        // Two neighbouring cells get the same digit, which differs from the previous iteration's
        // even at the wrap from 9 to 0. Composing the page again is part of the measured time.
        page.code[static_cast<std::size_t>(cell_index(79, 1))] = static_cast<std::uint16_t>('0' + second % 10);
        page.code[static_cast<std::size_t>(cell_index(80, 1))] = static_cast<std::uint16_t>('0' + second % 10);
        ++second;
        compose_frame(page, 25, backdrop, false, cells);
        out.clear();
        write_frame(shown, cells, 25, out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_WriteClockChange);

void BM_DecodeInput(benchmark::State& state) {
    std::string chunk;
    // Whole 24-byte groups are appended, so no escape sequence or UTF-8 character is cut at the
    // end: 171 groups make 4104 bytes.
    while (chunk.size() < 4096)
        chunk +=
            "abc\x1B[A\x1B[1;2P\r\x1B[6~"
            "\xE6\xBC\xA2\xE5\xAD\x97"
            "\x03";
    std::vector<TermKey> keys;
    for (auto _ : state) {
        // A new decoder per iteration keeps state from one pass out of the next.
        InputDecoder d;
        keys.clear();
        decode_input(d, chunk, keys);
        benchmark::DoNotOptimize(keys.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(chunk.size()));
}
BENCHMARK(BM_DecodeInput);

}  // namespace
