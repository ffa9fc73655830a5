// HELP on a help file of 100 full pages (99 lines of 70 bytes each, the most the tool writes): the index
// found and read, the page read, split and drawn, ESC, the window closed. The argument is the page: the
// time must not grow with it.
#include "program/help_viewer.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>

#include "dos/dos_files.h"
#include "host/host_headless.h"
#include "machine/host_interface.h"
#include "machine/machine.h"
#include "program/program_state.h"
#include "ui/screen.h"
#include "ui/ui_state.h"

namespace {

using namespace talyx;

void pad(std::string& bytes) { bytes.append((80 - bytes.size() % 80) % 80, ' '); }

std::string help_file(int pages) {
    std::string body;
    for (int l = 1; l <= 99; ++l) body += std::string(70, static_cast<char>('A' + l % 26)) + "\r\n";
    body += "/P\r\n";
    pad(body);
    const int records = static_cast<int>(body.size() / 80);
    std::string numbers;
    for (int p = 0; p <= pages; ++p) numbers += (p % 16 == 0 ? "\r\n" : " ") + std::to_string(8 + p * records);
    std::string file = std::to_string(pages) + numbers + "\r\n";
    file.resize(8 * 80, ' ');
    for (int p = 0; p < pages; ++p) file += body;
    return file;
}

void BM_HelpPage(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() / ("talyx_help_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "TALYX.HLP", std::ios::binary) << help_file(100);
    set_drive_map({{'C', dir.string(), false}});
    reset_pc98();
    reset_ui_state();
    set_default_colours(0xE1);
    headless_reset();
    set_host(headless_host());
    program().program_dir = program().home_dir = "C:\\";
    program().program_name = "TALYX";
    const int page = static_cast<int>(state.range(0));
    std::string error;
    for (auto _ : state) {
        if (!headless_add_script("<ESC>", error)) state.SkipWithError(error.c_str());
        show_help(page);
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_HelpPage)->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
