// The entry screen's writes on a data set of 512 items (the most a definition holds) with values of 1
// to 6 bytes: a record rewritten in place, one that no longer fits and moves to the end, a new record,
// and the f2 step without the key loop (the save of the changed record, then the read of the next).
// The argument is the record count: the times must not grow with it.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_records.h"
#include "datastore/data_file.h"
#include "datastore/item_tables.h"
#include "datastore/store_state.h"
#include "dos/dos_files.h"
#include "entry/entry_record_io.h"
#include "machine/memory_budget.h"
#include "program/file_utils.h"
#include "program/program_state.h"

namespace {

using namespace talyx;

constexpr int items = 512;

struct BenchDataSet {
    std::filesystem::path dir;
    std::vector<std::int32_t> lengths;  // index id: the record's length up to its CR
};

// A data set of records records with pseudo-random values of 1 to 6 digits and a cushion of 5.
BenchDataSet make_data_set(int records) {
    BenchDataSet set;
    set.dir = std::filesystem::temp_directory_path() / ("talyx_entry_bench_" + std::to_string(::getpid()));
    std::filesystem::remove_all(set.dir);
    std::filesystem::create_directories(set.dir);
    std::string data, pointers, record;
    bench::RecordMaker maker{4711};
    set.lengths.assign(static_cast<std::size_t>(records) + 1, 0);
    for (int id = 1; id <= records; ++id) {
        maker.make(record, items);
        const auto p = static_cast<std::uint32_t>(data.size());
        for (int b = 0; b < 4; ++b) pointers += static_cast<char>(p >> (8 * b) & 0xFF);
        data += record;
        set.lengths[static_cast<std::size_t>(id)] = static_cast<std::int32_t>(record.size() - 1);
    }
    std::ofstream(set.dir / "BENCH.RSD", std::ios::binary) << data;
    std::ofstream(set.dir / "BENCH.EPS", std::ios::binary) << pointers;

    set_drive_map({{'C', set.dir.string(), false}});
    set_memory_budget(64 << 20);
    program().current_target = "C:\\BENCH.EDF";
    program().env.separator = ',';
    program().env.cushion_length = 5;
    program().data_drive_free = 0;
    store().definition.item_count = items;
    store().definition.data_file_path = "C:\\BENCH.RSD";
    store().definition.pointer_file_path = "C:\\BENCH.EPS";
    count_records();
    return set;
}

void finish(benchmark::State& state, const BenchDataSet& set) {
    state.counters["saves/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    release_table(store().record_values);
    std::filesystem::remove_all(set.dir);
}

// Reads record id into the value table (its length into the set).
bool read_into_table(BenchDataSet& set, std::int32_t id) {
    std::int32_t length = 0;
    if (!load_record(store().record_values, id, length)) return false;
    set.lengths[static_cast<std::size_t>(id)] = length;
    return true;
}

// Saves the value table as record id with the length it has (0 for a new one) and holds its new length.
// read_follows: the next record is read at once, as f2 reads it.
bool save_id(benchmark::State& state, BenchDataSet& set, std::int32_t id, bool read_follows = false) {
    const auto at = static_cast<std::size_t>(id);
    if (at >= set.lengths.size()) set.lengths.resize(at + 1, 0);
    const RecordSave saved = save_record(store().record_values, id, set.lengths[at], read_follows);
    if (!saved.ok) {
        state.SkipWithError("a save failed");
        return false;
    }
    set.lengths[at] = saved.length;
    return true;
}

// The same values written back over a record: always in place, the cushion unchanged.
void save_in_place(benchmark::State& state) {
    BenchDataSet set = make_data_set(static_cast<int>(state.range(0)));
    const auto records = static_cast<std::int32_t>(state.range(0));
    std::int32_t id = records / 2;
    if (!read_into_table(set, id)) state.SkipWithError("cannot read the record");
    for (auto _ : state) {
        if (!save_id(state, set, id)) break;
    }
    finish(state, set);
}

// Each save makes the record 6 bytes longer than its place (one value grows): it moves to the end and
// its old copy is marked. The IDs are taken in turn, so every save moves a different record.
void save_moved(benchmark::State& state) {
    BenchDataSet set = make_data_set(static_cast<int>(state.range(0)));
    const auto records = static_cast<std::int32_t>(state.range(0));
    for (int i = 1; i <= items; ++i)
        if (!store_text(store().record_values, i, "123456")) state.SkipWithError("no memory for the values");
    std::int32_t id = 0;
    std::string grown = "123456";  // 512 values of 6 bytes: longer than any record of the data set
    const std::int32_t size_before = file_size(store().definition.data_file_path);
    for (auto _ : state) {
        id = id % records + 1;
        if (id == 1) grown += "456789";  // a new round: the values outgrow the copies of the last one
        if (grown.size() > 250) grown = "123456";
        if (!store_text(store().record_values, 1, grown)) break;
        if (!save_id(state, set, id)) break;
    }
    // Bytes appended per save: a whole record each time shows that every save moved.
    state.counters["appended/save"] = static_cast<double>(file_size(store().definition.data_file_path) - size_before) /
                                      static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    finish(state, set);
}

// A new record after the last one, as typed on the screen's new record.
void save_new(benchmark::State& state) {
    BenchDataSet set = make_data_set(static_cast<int>(state.range(0)));
    for (int i = 1; i <= items; ++i)
        if (!store_text(store().record_values, i, "12")) state.SkipWithError("no memory for the values");
    for (auto _ : state) {
        if (!save_id(state, set, store().record_count + 1)) break;
    }
    finish(state, set);
}

// f2 on a changed record: its save (in place: one value one byte shorter, then back), then the read
// of the next ID, with the "データ読み込み中" window.
void next_id_step(benchmark::State& state) {
    BenchDataSet set = make_data_set(static_cast<int>(state.range(0)));
    const auto records = static_cast<std::int32_t>(state.range(0));
    std::int32_t id = 1;
    if (!read_into_table(set, id)) state.SkipWithError("cannot read the record");
    for (auto _ : state) {
        const std::string value = fetch_text(store().record_values, 1);
        if (!store_text(store().record_values, 1, value.size() > 1 ? value.substr(1) : value + "0")) break;
        if (!save_id(state, set, id, true)) break;
        id = id % records + 1;
        if (!read_into_table(set, id)) {
            state.SkipWithError("a read failed");
            break;
        }
    }
    finish(state, set);
}

}  // namespace

BENCHMARK(save_in_place)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(save_moved)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(save_new)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(next_id_step)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
