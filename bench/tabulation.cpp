// The simple tabulation on the survey data set (bench/survey_records.h): one case per method in-process,
// `wc -l` of the same file for scale, and the whole job through the program (main-menu S from the key
// that starts it to the main menu again) in a child process, whose peak resident memory comes from
// wait4. TALYX_BENCH_RECORDS sets the record count (default 1,000,000).
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "survey_runs.h"
#include "tabulation/simple_tally.h"

namespace {

using namespace talyx;
using bench::SurveySet;

void run_method(benchmark::State& state, TallyMethod method, const std::vector<int>& items, double step = 0) {
    const SurveySet& d = bench::survey_set(bench::record_total());
    bench::start_headless(d);
    for (auto _ : state) {
        SimpleTally job;
        job.method = method;
        job.selected.assign(bench::survey_items + 1, 0);
        for (int i : items) job.selected[static_cast<std::size_t>(i)] = 1;
        job.step = step;
        job.out.first_id = 1;
        job.out.last_id = static_cast<std::int32_t>(d.records);
        job.out.mode = 3;
        job.out.result_file = "C:\\RESULT.TXT";
        run_simple_tally(job);
    }
    bench::count_rates(state, d);
}

void BM_AsIs_2_3_12_24_26(benchmark::State& s) { run_method(s, TallyMethod::as_is, {2, 3, 12, 24, 26}); }
// The same five items as five jobs of one item: what separate passes would cost.
void BM_AsIs_FivePassesOfOneItem(benchmark::State& state) {
    const SurveySet& d = bench::survey_set(bench::record_total());
    bench::start_headless(d);
    for (auto _ : state) {
        for (int item : {2, 3, 12, 24, 26}) {
            SimpleTally job;
            job.method = TallyMethod::as_is;
            job.selected.assign(bench::survey_items + 1, 0);
            job.selected[static_cast<std::size_t>(item)] = 1;
            job.out = TabOutput{1, static_cast<std::int32_t>(d.records), 3, "C:\\RESULT.TXT", false};
            run_simple_tally(job);
        }
    }
    state.SetBytesProcessed(state.iterations() * d.bytes * 5);
}
void BM_SumMean_24_25(benchmark::State& s) { run_method(s, TallyMethod::sums, {24, 25}); }
void BM_Decomposition_12_then_Rank_20(benchmark::State& state) {
    const SurveySet& d = bench::survey_set(bench::record_total());
    bench::start_headless(d);
    for (auto _ : state) {
        for (const auto& [method, item] :
             {std::pair{TallyMethod::decomposition, 12}, std::pair{TallyMethod::rank, 20}}) {
            SimpleTally job;
            job.method = method;
            job.selected.assign(bench::survey_items + 1, 0);
            job.selected[static_cast<std::size_t>(item)] = 1;
            job.out = TabOutput{1, static_cast<std::int32_t>(d.records), 3, "C:\\RESULT.TXT", false};
            run_simple_tally(job);
        }
    }
    bench::count_rates(state, d);
}
void BM_ClassIntervals_24(benchmark::State& s) { run_method(s, TallyMethod::classes, {24}, 10); }

void BM_WcL(benchmark::State& s) { bench::wc_l_case(s); }

// The reader alone on the same slots, without counting (bench::reader_only_case): what a tally case
// takes beyond it is the tally's own work.
void BM_ReaderOnly_2_3_12_24_26(benchmark::State& s) { bench::reader_only_case(s, {{2, 3, 12, 24, 26}}); }
void BM_ReaderOnly_24_25(benchmark::State& s) { bench::reader_only_case(s, {{24, 25}}); }
void BM_ReaderOnly_12_then_20(benchmark::State& s) { bench::reader_only_case(s, {{12}, {20}}); }
void BM_ReaderOnly_24(benchmark::State& s) { bench::reader_only_case(s, {{24}}); }

// The program itself: main-menu S, as-is of items 2, 3, 12, 24 and 26 into RESULT.TXT, back to the main
// menu and out.
void BM_Program_AsIs5(benchmark::State& state) {
    std::string keys = "S3<RET><RET>3<RET>";
    for (int item = 1; item <= bench::survey_items; ++item)
        keys += (item == 2 || item == 3 || item == 12 || item == 24 || item == 26) ? "<F1>" : "<DOWN>";
    bench::program_case(state, keys + "<F10>x<ESC>y");
}

// The program runs first, while this process is still small: a forked child starts with the parent's
// resident pages, and they would count in its peak.
BENCHMARK(BM_Program_AsIs5)->Arg(100'000)->Arg(1'000'000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AsIs_2_3_12_24_26)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AsIs_FivePassesOfOneItem)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SumMean_24_25)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decomposition_12_then_Rank_20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClassIntervals_24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WcL)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReaderOnly_2_3_12_24_26)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReaderOnly_24_25)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReaderOnly_12_then_20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReaderOnly_24)->Unit(benchmark::kMillisecond);

}  // namespace
