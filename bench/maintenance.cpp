// The maintenance walks on the generated survey: CSV and text export of all items, the clean-up copy,
// and the CSV import of all items in place; and the peak memory of each, measured per size in a child.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "datastore/data_file.h"
#include "datastore/item_tables.h"
#include "datastore/record_stream.h"
#include "datastore/store_state.h"
#include "dos/dos_files.h"
#include "interchange_runs.h"
#include "jobkit/csv_format.h"
#include "jobkit/live_records.h"
#include "maintenance/interchange_walk.h"
#include "maintenance/item_selection.h"
#include "program/program_state.h"
#include "survey_set.h"

namespace {

using namespace talyx;

using ::bench::report;
using ::bench::SurveySet;

SurveySet use_survey(std::int32_t records) { return ::bench::use_survey(records, "talyx_maint_"); }

using ::bench::all_items;
using ::bench::run_export;
using ::bench::run_import;

// The streaming reader alone, every record of the export's walk and every value looked at: the share of
// the exports that is the reader's.
bool run_stream_only(std::int32_t records) {
    RecordStream stream;
    if (!open_record_stream(stream)) return false;
    std::size_t bytes = 0;
    bool ok = true;
    for (std::int32_t id = 1; id <= records && ok; ++id) {
        std::int32_t length = 0;
        ok = stream_record(stream, id, length) == record_status::read;
        for (int i = 1; i <= ::bench::survey_items; ++i) bytes += stream_field(stream, i).size();
    }
    close_record_stream(stream);
    benchmark::DoNotOptimize(bytes);
    return ok;
}

// The import job's first reading of every record (its statuses before anything is written): through
// check_records, or ID by ID through read_record as it was done before.
bool run_pre_read(std::int32_t records, bool by_read_record) {
    count_records();
    if (!open_data_set()) return false;
    int status = 0;
    std::int32_t at = 0;
    if (by_read_record) {
        for (std::int32_t id = 1; id <= records && status == 0; ++id) {
            std::int32_t length = 0;
            read_record(store().record_values, id, length, status);
        }
    } else {
        status = check_records(1, records, at);
    }
    close_data_set();
    release_table(store().record_values);
    return status == 0;
}

bool run_cleanup() {
    const LiveRecordFiles files{"C:\\SURVEY.RSD", "C:\\SURVEY.EPS", "C:\\WORK.$$$", "C:\\WORK.$$P"};
    return copy_live_records(files, {::bench::survey_items, ',', 5}, nullptr) == live_copy::done;
}

// The last run's output file goes outside the timing: an export over an old file first truncates it,
// and on a file system mounted with discard that waits for the device (about 20 ms for 127 MB here),
// whatever the program does.
void remove_untimed(benchmark::State& state, const std::filesystem::path& file) {
    state.PauseTiming();
    std::error_code ec;
    std::filesystem::remove(file, ec);
    state.ResumeTiming();
}

void csv_export(benchmark::State& state) {
    const auto records = static_cast<std::int32_t>(state.range(0));
    const auto set = use_survey(records);
    for (auto _ : state) {
        remove_untimed(state, set.dir / "BENCH.CSV");
        if (!run_export(records, true, "C:\\BENCH.CSV")) state.SkipWithError("the export failed");
    }
    report(state, set, records, [records] { return run_export(records, true, "C:\\BENCH.CSV"); });
}

void text_export(benchmark::State& state) {
    const auto records = static_cast<std::int32_t>(state.range(0));
    const auto set = use_survey(records);
    for (auto _ : state) {
        remove_untimed(state, set.dir / "BENCH.TXT");
        if (!run_export(records, false, "C:\\BENCH.TXT")) state.SkipWithError("the export failed");
    }
    report(state, set, records, [records] { return run_export(records, false, "C:\\BENCH.TXT"); });
}

void stream_only(benchmark::State& state) {
    const auto records = static_cast<std::int32_t>(state.range(0));
    const auto set = use_survey(records);
    for (auto _ : state)
        if (!run_stream_only(records)) state.SkipWithError("the stream failed");
    report(state, set, records, [records] { return run_stream_only(records); });
}

void import_pre_read(benchmark::State& state) {
    const auto records = static_cast<std::int32_t>(state.range(0));
    const bool by_read_record = state.range(1) != 0;
    const auto set = use_survey(records);
    for (auto _ : state)
        if (!run_pre_read(records, by_read_record)) state.SkipWithError("a record could not be read");
    report(state, set, records, [records, by_read_record] { return run_pre_read(records, by_read_record); });
}

void clean_up(benchmark::State& state) {
    const auto records = static_cast<std::int32_t>(state.range(0));
    const auto set = use_survey(records);
    for (auto _ : state)
        if (!run_cleanup()) state.SkipWithError("the clean-up failed");
    report(state, set, records, run_cleanup);
}

// The import's file check: the shape of the CSV of every record (lines, commas outside quotes).
void csv_shape(benchmark::State& state) {
    const auto records = static_cast<std::int32_t>(state.range(0));
    const auto set = use_survey(records);
    if (!run_export(records, true, "C:\\BENCH.CSV")) state.SkipWithError("no CSV to check");
    auto check = [records] {
        DosFile f;
        if (file_open(f, "C:\\BENCH.CSV", OpenMode::read) != io::ok) return false;
        CsvSource source;
        source.file = &f;
        const CsvShape shape = check_csv_shape(source);
        close_quietly(f);
        return shape.error == 0 && shape.lines == records && shape.uniform;
    };
    for (auto _ : state)
        if (!check()) state.SkipWithError("the shape is not the export's");
    report(state, set, records, check);
}

void csv_import(benchmark::State& state) {
    const auto records = static_cast<std::int32_t>(state.range(0));
    const auto set = use_survey(records);
    if (!run_export(records, true, "C:\\BENCH.CSV")) state.SkipWithError("no CSV to import");
    for (auto _ : state)
        if (!run_import(records)) state.SkipWithError("the import failed");
    report(state, set, records, [records] { return run_import(records); });
    std::filesystem::remove_all(set.dir);
}

}  // namespace

// Argument: the number of records (about 95 bytes each). The export and clean-up cases run before the
// import of the same size, which removes the data set at its end.
BENCHMARK(stream_only)->Arg(100000)->Arg(1000000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(csv_export)->Arg(100000)->Arg(1000000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(text_export)->Arg(100000)->Arg(1000000)->UseRealTime()->Unit(benchmark::kMillisecond);
// Second argument 1: ID by ID through read_record (the first reading as it was), 0: check_records.
BENCHMARK(import_pre_read)
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Args({1000000, 0})
    ->Args({1000000, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(clean_up)->Arg(100000)->Arg(1000000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(csv_shape)->Arg(100000)->Arg(1000000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(csv_import)->Arg(100000)->Arg(1000000)->UseRealTime()->Unit(benchmark::kMillisecond);
