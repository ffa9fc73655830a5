// Reads 100,000 records of 40 items by ID in order, the inner loop of every tabulation and export.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_records.h"
#include "datastore/data_file.h"
#include "datastore/definition.h"
#include "datastore/item_tables.h"
#include "datastore/store_state.h"
#include "dos/dos_files.h"
#include "program/environment.h"
#include "program/program_state.h"

namespace {

using namespace talyx;

constexpr int record_total = 100000;
constexpr int items = 40;

// A data set of record_total records with values of 1 to 6 bytes. With moved_every > 0 every such
// record has been rewritten longer: its old copy is marked and the live copy lies at the end of the
// data file, so the reader follows pointers that jump back and forth.
std::filesystem::path make_data_set(int moved_every) {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("talyx_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string data;
    std::string pointers;
    std::string moved;
    bench::RecordMaker maker{12345};
    std::vector<std::int64_t> offsets(record_total);
    std::string record;
    for (int id = 0; id < record_total; ++id) {
        maker.make(record, items);
        if (moved_every > 0 && id % moved_every == moved_every - 1) {
            offsets[static_cast<std::size_t>(id)] = -1 - static_cast<std::int64_t>(moved.size());
            moved += record;
            data += "\xBA\xDE\xD0\x24" + record.substr(4);
        } else {
            offsets[static_cast<std::size_t>(id)] = static_cast<std::int64_t>(data.size());
            data += record;
        }
    }
    const auto base = static_cast<std::int64_t>(data.size());
    data += moved;
    for (std::int64_t off : offsets) {
        const auto p = static_cast<std::uint32_t>(off < 0 ? base + (-1 - off) : off);
        for (int b = 0; b < 4; ++b) pointers += static_cast<char>(p >> (8 * b) & 0xFF);
    }
    std::ofstream(dir / "BENCH.RSD", std::ios::binary) << data;
    std::ofstream(dir / "BENCH.EPS", std::ios::binary) << pointers;
    return dir;
}

void read_records_by_id(benchmark::State& state) {
    const std::filesystem::path dir = make_data_set(static_cast<int>(state.range(0)));
    set_drive_map({{'C', dir.string(), false}});
    program().current_target = "C:\\BENCH.EDF";
    store().definition.item_count = items;
    store().definition.data_file_path = "C:\\BENCH.RSD";
    store().definition.pointer_file_path = "C:\\BENCH.EPS";
    program().env.separator = ',';
    program().env.cushion_length = 5;
    std::int64_t bytes = 0;
    for (auto _ : state) {
        bool ok = open_data_set();
        if (!ok) {
            state.SkipWithError("cannot open the data set");
            break;
        }
        for (std::int32_t id = 1; id <= record_total; ++id) {
            std::int32_t length = 0;
            int status = 0;
            read_record(store().record_values, id, length, status);
            if (status != 0) {
                state.SkipWithError("a record did not read");
                break;
            }
            bytes += length + 1;
        }
        benchmark::DoNotOptimize(fetch_text(store().record_values, items));
        close_data_set();
    }
    state.SetItemsProcessed(state.iterations() * record_total);
    state.SetBytesProcessed(bytes);
    state.counters["records/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * record_total, benchmark::Counter::kIsRate);
    release_table(store().record_values);
    std::filesystem::remove_all(dir);
}

}  // namespace

// Argument: every how many records one was moved (0: none, the file in ID order).
BENCHMARK(read_records_by_id)->Arg(0)->Arg(100)->Arg(10)->Unit(benchmark::kMillisecond);
