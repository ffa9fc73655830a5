// The streaming reader alone on the survey data set (bench/survey_records.h): one pass over every ID
// with the fields of a few items wanted, as a tally reads them, and with every field wanted, as an
// export reads them. The caller's thread is what the figure measures; the scan-ahead workers run as in
// the program. TALYX_BENCH_RECORDS sets the record count (default 1,000,000).
#include <benchmark/benchmark.h>

#include "datastore/record_stream.h"
#include "survey_runs.h"

namespace {

using namespace talyx;

void read_pass(benchmark::State& state, const std::vector<int>& slots) {
    const bench::SurveySet& d = bench::survey_set(bench::record_total());
    bench::start_headless(d);
    for (auto _ : state) {
        RecordStream s;
        if (!open_record_stream(s)) {
            state.SkipWithError("the data set does not open");
            break;
        }
        if (!slots.empty()) stream_only_fields(s, slots);
        std::size_t bytes = 0;
        for (std::int32_t id = 1; id <= d.records; ++id) {
            std::int32_t length = 0;
            if (stream_record(s, id, length) != 0) {
                state.SkipWithError("a record did not read");
                break;
            }
            bytes += stream_field(s, slots.empty() ? 2 : slots.front()).size();
        }
        benchmark::DoNotOptimize(bytes);
        close_record_stream(s);
    }
    bench::count_rates(state, d);
}

void BM_ReaderOnly_Items_24_25(benchmark::State& s) { read_pass(s, {24, 25}); }
void BM_ReaderOnly_EveryItem(benchmark::State& s) { read_pass(s, {}); }

BENCHMARK(BM_ReaderOnly_Items_24_25)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReaderOnly_EveryItem)->Unit(benchmark::kMillisecond);

}  // namespace
