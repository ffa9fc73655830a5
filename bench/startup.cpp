// The program's start to the main menu and its end there (ESC, then y), headless in a child process, with
// a small survey as the target: what every run pays before and after its work.
#include <benchmark/benchmark.h>

#include "survey_runs.h"

namespace {

void BM_Program_StartAndQuit(benchmark::State& s) { bench::program_case(s, "<ESC>y"); }

BENCHMARK(BM_Program_StartAndQuit)->Arg(1'000)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
