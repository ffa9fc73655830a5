// The streaming reader alone on the survey data set (bench/survey_records.h): one pass over every ID
// with the fields of a few items wanted, as a tally reads them, and with every field wanted, as an
// export reads them. The caller's thread is what the figure measures; the scan-ahead workers run as in
// the program. TALYX_BENCH_RECORDS sets the record count (default 1,000,000).
#include <benchmark/benchmark.h>

#include "survey_runs.h"

namespace {

void BM_ReaderOnly_Items_24_25(benchmark::State& s) { bench::reader_only_case(s, {{24, 25}}); }
void BM_ReaderOnly_EveryItem(benchmark::State& s) { bench::reader_only_case(s, {{}}); }

BENCHMARK(BM_ReaderOnly_Items_24_25)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReaderOnly_EveryItem)->Unit(benchmark::kMillisecond);

}  // namespace
