// Reading a data file through the DOS file services: byte by byte (the record reader's inner loop)
// and line by line, over a file of 4 MiB of 100-byte lines.
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include <benchmark/benchmark.h>

#include "dos/dos_files.h"

namespace {

struct Fixture {
    std::string root;
    Fixture() {
        // A writable array, since mkdtemp puts the generated name over the X's in place.
        char tmpl[] = "/tmp/talyx_bench_XXXXXX";
        root = ::mkdtemp(tmpl);
        std::ofstream out(root + "/DATA.RSD", std::ios::binary);
        std::string line(98, 'x');
        line += "\r\n";
        for (int i = 0; i < 4 * 1024 * 1024 / 100; ++i) out << line;
        talyx::set_drive_map({{'C', root, false}});
    }
    ~Fixture() { std::filesystem::remove_all(root); }
};

Fixture& fixture() {
    // Built on the first call, ahead of the timed loops, and destroyed at normal process exit,
    // which removes the directory.
    static Fixture f;
    return f;
}

void BM_ReadByte(benchmark::State& state) {
    fixture();
    for (auto _ : state) {
        talyx::DosFile f;
        if (talyx::file_open(f, "C:\\DATA.RSD", talyx::OpenMode::read) != talyx::io::ok)
            state.SkipWithError("no data file");
        std::uint8_t b;
        std::size_t n = 0;
        while (talyx::file_read_byte(f, b) == talyx::io::ok) n += b;
        benchmark::DoNotOptimize(n);
        talyx::close_quietly(f);
    }
    // Integer division first: 4,194,304 / 100 gives 41,943 whole lines, hence 4,194,300 bytes,
    // exactly what the fixture wrote.
    state.SetBytesProcessed(state.iterations() * (4 * 1024 * 1024 / 100 * 100));
}
BENCHMARK(BM_ReadByte);

void BM_ReadLine(benchmark::State& state) {
    fixture();
    for (auto _ : state) {
        talyx::DosFile f;
        if (talyx::file_open(f, "C:\\DATA.RSD", talyx::OpenMode::read) != talyx::io::ok)
            state.SkipWithError("no data file");
        std::string line;
        std::size_t n = 0;
        while (talyx::file_read_line(f, line) == talyx::io::ok) n += line.size();
        benchmark::DoNotOptimize(n);
        talyx::close_quietly(f);
    }
    state.SetBytesProcessed(state.iterations() * (4 * 1024 * 1024 / 100 * 100));
}
BENCHMARK(BM_ReadLine);

void BM_WriteLine(benchmark::State& state) {
    fixture();
    std::string text(98, 'y');
    for (auto _ : state) {
        talyx::DosFile f;
        if (talyx::file_create(f, "C:\\OUT.TXT") != talyx::io::ok) state.SkipWithError("cannot create");
        for (int i = 0; i < 10000; ++i) talyx::ignore_status(talyx::file_write_line(f, text));
        talyx::close_quietly(f);
    }
    // Each line counts as 100 bytes: 98 of text and 2 for its line end.
    state.SetBytesProcessed(state.iterations() * 10000 * 100);
}
BENCHMARK(BM_WriteLine);

}  // namespace
