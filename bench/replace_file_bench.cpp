// The cost of durability: a whole-file replacement with its two syncs (replace_file: the file before the
// rename, the directory after) against the same write and rename without them, and a record save,
// which is not synced. Files of 1 KiB and 64 KiB in a directory of the system's temporary directory
// (on the build machine an ext4 file system on a virtual disk).
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "dos/dos_files.h"
#include "program/file_utils.h"

namespace {

using namespace talyx;

struct Drive {
    std::filesystem::path dir;
    Drive() {
        dir = std::filesystem::temp_directory_path() / ("talyx_bench_replace_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        set_drive_map({{'C', dir.string(), false}});
    }
    ~Drive() { std::filesystem::remove_all(dir); }
};

bool write_spare(const std::string& bytes) {
    DosFile f;
    if (file_create(f, "C:\\SPARE.$$$") != io::ok) return false;
    const bool written = file_write(f, bytes) == io::ok;
    return file_close(f) == io::ok && written;
}

void BM_ReplaceFileSynced(benchmark::State& state) {
    Drive drive;
    const std::string bytes(static_cast<std::size_t>(state.range(0)), 'x');
    for (auto _ : state) {
        if (!write_spare(bytes) || replace_file("C:\\SPARE.$$$", "C:\\TARGET.DAT") != io::ok)
            state.SkipWithError("replace failed");
    }
}
BENCHMARK(BM_ReplaceFileSynced)->Arg(1024)->Arg(65536)->Unit(benchmark::kMicrosecond);

void BM_ReplaceFileUnsynced(benchmark::State& state) {
    Drive drive;
    const std::string bytes(static_cast<std::size_t>(state.range(0)), 'x');
    const std::string from = (drive.dir / "SPARE.$$$").string(), to = (drive.dir / "TARGET.DAT").string();
    for (auto _ : state) {
        if (!write_spare(bytes) || std::rename(from.c_str(), to.c_str()) != 0) state.SkipWithError("replace failed");
    }
}
BENCHMARK(BM_ReplaceFileUnsynced)->Arg(1024)->Arg(65536)->Unit(benchmark::kMicrosecond);

// A record-sized write in place, flushed to the host as the record writer does, without a sync.
void BM_RecordSizedWriteUnsynced(benchmark::State& state) {
    Drive drive;
    const std::string record(180, 'r');
    {
        DosFile f;
        if (file_create(f, "C:\\DATA.RSD") != io::ok || file_write(f, std::string(100 * 180, 'r')) != io::ok ||
            file_close(f) != io::ok)
            state.SkipWithError("no data file");
    }
    for (auto _ : state) {
        DosFile f;
        if (file_open(f, "C:\\DATA.RSD", OpenMode::read_write) != io::ok || file_seek(f, 50 * 180) != io::ok ||
            file_write(f, record) != io::ok || file_flush(f) != io::ok || file_close(f) != io::ok)
            state.SkipWithError("write failed");
    }
}
BENCHMARK(BM_RecordSizedWriteUnsynced)->Unit(benchmark::kMicrosecond);

}  // namespace
