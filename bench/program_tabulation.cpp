// Main-menu S through the program itself for each goal the tabulation is held to, from the key that
// starts the job to the main menu again (plus the program's start and end): the same survey file as the
// peers (peers.cpp) in the same run. The as-is case of five items is BM_Program_AsIs5 in tabulation.cpp.
#include <string>

#include <benchmark/benchmark.h>

#include "survey_runs.h"

namespace {

// The item selection: F1 on each marked item, the cursor moved down between them, F10 to start.
std::string marks(std::initializer_list<int> items) {
    std::string keys;
    for (int item = 1; item <= bench::survey_items; ++item) {
        bool marked = false;
        for (int i : items) marked = marked || i == item;
        keys += marked ? "<F1>" : "<DOWN>";
    }
    return keys + "<F10>x";
}

// Sum and mean of items 24 and 25 (empty values not counted), into RESULT.TXT.
void BM_Program_SumMean_24_25(benchmark::State& s) {
    bench::program_case(s, "S51<RET><RET>3<RET>" + marks({24, 25}) + "<ESC>y");
}
// Decomposition of item 12, then rank of item 20: two jobs in one run.
void BM_Program_Decomposition_12_then_Rank_20(benchmark::State& s) {
    bench::program_case(s, "S1<RET><RET>3<RET>" + marks({12}) + "S2<RET><RET>3<RET>" + marks({20}) + "<ESC>y");
}

BENCHMARK(BM_Program_SumMean_24_25)->Arg(100'000)->Arg(1'000'000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Program_Decomposition_12_then_Rank_20)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
