// The design change's conversion on the generated survey (40 items, ","): one item inserted, one
// deleted, the separator "," changed to TAB. The build of the new data and pointer files against the
// clean-up's copy of the same records (copy_live_records alone), the commit of the three new files
// (kept old files included) against three copy_file calls of the same files, and the peak memory of the
// build at each size.
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "datastore/file_set.h"
#include "design/record_conversion.h"
#include "jobkit/live_records.h"
#include "program/file_utils.h"
#include "survey_set.h"

namespace {

using namespace talyx;

const LiveRecordFiles work{"C:\\SURVEY.RSD", "C:\\SURVEY.EPS", "C:\\W.$$3", "C:\\W.$$2"};

// New item 10 is inserted (no old data); old item 30 is deleted; every other item keeps its data.
ConversionPlan plan() {
    ConversionPlan p;
    p.old_count = ::bench::survey_items;
    p.old_separator = ',';
    p.new_count = ::bench::survey_items;
    p.new_separator = '\t';
    p.cushion_length = 5;
    for (int n = 1; n <= p.new_count; ++n) {
        const int old = n < 10 ? n : n == 10 ? 0 : n <= 30 ? n - 1 : n;
        p.map[static_cast<std::size_t>(n)] = static_cast<std::uint16_t>(old);
    }
    return p;
}

bool run_build() {
    std::int32_t at = 0;
    return build_converted_records(plan(), work, {}, at) == conversion::done;
}

bool run_cleanup() {
    return copy_live_records({"C:\\SURVEY.RSD", "C:\\SURVEY.EPS", "C:\\CLEAN.$$$", "C:\\CLEAN.$$P"},
                             {::bench::survey_items, ',', 5}, nullptr) == live_copy::done;
}

// The three work files of a conversion (the new definition a copy of the old), built once per size.
void make_work_files(const ::bench::SurveySet& set) {
    if (!std::filesystem::exists(set.dir / "W.$$$"))
        std::filesystem::copy_file(set.dir / "SURVEY.EDF", set.dir / "W.$$$");
    if (!std::filesystem::exists(set.dir / "W.$$3") && !run_build()) std::abort();
}

bool run_commit() {
    const std::vector<FileSetCopy> set = {{"C:\\W.$$$", "C:\\OUT.EDF", "C:\\OUT.BKF"},
                                          {"C:\\W.$$3", "C:\\OUT.RSD", "C:\\OUT.BKQ"},
                                          {"C:\\W.$$2", "C:\\OUT.EPS", "C:\\OUT.BKS"}};
    return replace_file_set(set, "C:\\OUT.$$N").ok;
}

bool run_copies() {
    return copy_file("C:\\W.$$$", "C:\\CPY.EDF") && copy_file("C:\\W.$$3", "C:\\CPY.RSD") &&
           copy_file("C:\\W.$$2", "C:\\CPY.EPS");
}

void design_build(benchmark::State& state) {
    const auto records = static_cast<std::int32_t>(state.range(0));
    const auto set = ::bench::use_survey(records, "talyx_design_");
    for (auto _ : state)
        if (!run_build()) state.SkipWithError("the build failed");
    ::bench::report(state, set, records, run_build);
    // What a child that does nothing holds at the same moment (the parent's resident pages it starts with).
    state.counters["idle_KiB"] = static_cast<double>(::bench::child_peak_kib([] { return true; }));
}

void clean_up(benchmark::State& state) {
    const auto records = static_cast<std::int32_t>(state.range(0));
    const auto set = ::bench::use_survey(records, "talyx_design_");
    for (auto _ : state)
        if (!run_cleanup()) state.SkipWithError("the clean-up failed");
    ::bench::report(state, set, records, run_cleanup);
}

// The commit puts the new files over a set that exists (the first, untimed, commit makes it).
void design_commit(benchmark::State& state) {
    const auto records = static_cast<std::int32_t>(state.range(0));
    const auto set = ::bench::use_survey(records, "talyx_design_");
    make_work_files(set);
    if (!run_commit()) state.SkipWithError("the first commit failed");
    for (auto _ : state)
        if (!run_commit()) state.SkipWithError("the commit failed");
    state.counters["MB"] = static_cast<double>(set.data_bytes) / 1e6;
}

void three_copies(benchmark::State& state) {
    const auto records = static_cast<std::int32_t>(state.range(0));
    const auto set = ::bench::use_survey(records, "talyx_design_");
    make_work_files(set);
    if (!run_copies()) state.SkipWithError("the first copies failed");
    for (auto _ : state)
        if (!run_copies()) state.SkipWithError("a copy failed");
    state.counters["MB"] = static_cast<double>(set.data_bytes) / 1e6;
}

}  // namespace

// Argument: the number of records (about 127 bytes each).
BENCHMARK(clean_up)->Arg(100000)->Arg(1000000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(design_build)->Arg(100000)->Arg(1000000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(three_copies)->Arg(100000)->Arg(1000000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(design_commit)->Arg(100000)->Arg(1000000)->UseRealTime()->Unit(benchmark::kMillisecond);
