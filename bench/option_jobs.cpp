// The option jobs' file work on the generated survey (bench/survey_records.h), as ratios to a baseline
// timed in the same iterations: the pointer rebuild and the two filters against a copy_file of the data
// file, the removals with their copy back too, and the CSV conversion of the exported records against the
// CSV import of the same file in place. Argument 1: the records; argument 2: 1 for the data file with a
// garbage copy before every 10th line and a trailing 1Ah. Peak memory per case from a forked child.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <benchmark/benchmark.h>

#include "child_peak.h"
#include "interchange_runs.h"
#include "maintenance/option_files.h"
#include "program/file_utils.h"
#include "survey_set.h"

namespace {

using namespace talyx;

// The survey's data file with a garbage copy (the marker over its first four bytes) before every 10th
// line and a 1Ah at the end.
void add_garbage_and_end_mark(const std::filesystem::path& file) {
    const std::filesystem::path edited = file.string() + ".new";
    {
        std::ifstream in(file, std::ios::binary);
        std::ofstream out(edited, std::ios::binary);
        std::string line;
        for (std::int64_t n = 0; std::getline(in, line); ++n) {
            line += '\n';
            if (n % 10 == 9 && line.size() > 4) out << "\xBA\xDE\xD0\x24" << line.substr(4);
            out << line;
        }
        out << '\x1A';
    }
    std::filesystem::rename(edited, file);
}

// The generated survey as the current target on drive C: (made once per size and shape).
::bench::SurveySet use_survey(std::int32_t records, bool garbage) {
    ::bench::SurveySet set = ::bench::use_survey(records, garbage ? "talyx_options_g_" : "talyx_options_");
    const std::filesystem::path data = set.dir / "SURVEY.RSD";
    std::ifstream end(data, std::ios::binary | std::ios::ate);
    end.seekg(-1, std::ios::end);
    if (garbage && end.get() != '\x1A') {
        end.close();
        add_garbage_and_end_mark(data);
        set.data_bytes = static_cast<std::int64_t>(std::filesystem::file_size(data));
    }
    return set;
}

double seconds_of(const std::function<bool()>& run, benchmark::State& state) {
    const auto start = std::chrono::steady_clock::now();
    if (!run()) state.SkipWithError("the run failed");
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Outputs of the last iteration go before the timing: a file replaced on a file system mounted with
// discard waits for the device while its old blocks are freed.
void remove_outputs(const ::bench::SurveySet& set) {
    std::error_code ec;
    for (const char* name : {"COPY.RSD", "BENCH.EPS", "WORK.$$$", "BACK.RSD", "CONV.RSD"})
        std::filesystem::remove(set.dir / name, ec);
}

bool copy_data_file() { return copy_file("C:\\SURVEY.RSD", "C:\\COPY.RSD"); }

bool rebuild() {
    PointerRebuild found;
    return rebuild_pointer_file("C:\\SURVEY.RSD", "C:\\BENCH.EPS", found) == option_file::done;
}

bool filter(DataFilter kind) {
    return filter_data_file("C:\\SURVEY.RSD", "C:\\WORK.$$$", kind, ',') == option_file::done;
}

// A whole removal job: the filtered copy, then the copy back (here beside the data file, so that every
// iteration starts from the same data file).
bool filter_and_copy_back(DataFilter kind) { return filter(kind) && copy_file("C:\\WORK.$$$", "C:\\BACK.RSD"); }

// Each iteration times the baseline and the job; the job's time is the benchmark's, the ratio a counter.
void against_copy(benchmark::State& state, const std::function<bool()>& job) {
    const auto records = static_cast<std::int32_t>(state.range(0));
    const ::bench::SurveySet set = use_survey(records, state.range(1) != 0);
    double copies = 0, jobs = 0;
    for (auto _ : state) {
        remove_outputs(set);
        copies += seconds_of(copy_data_file, state);
        remove_outputs(set);
        const double t = seconds_of(job, state);
        jobs += t;
        state.SetIterationTime(t);
    }
    state.SetBytesProcessed(state.iterations() * set.data_bytes);
    state.counters["x_copy_file"] = jobs / copies;
    state.counters["MB"] = static_cast<double>(set.data_bytes) / 1e6;
    state.counters["peak_KiB"] = static_cast<double>(::bench::child_peak_kib(job));
}

void pointer_rebuild(benchmark::State& state) { against_copy(state, rebuild); }
void end_mark_filter(benchmark::State& state) {
    against_copy(state, [] { return filter(DataFilter::end_marks); });
}
void blank_filter(benchmark::State& state) {
    against_copy(state, [] { return filter(DataFilter::blanks); });
}
void end_mark_job(benchmark::State& state) {
    against_copy(state, [] { return filter_and_copy_back(DataFilter::end_marks); });
}
void blank_job(benchmark::State& state) {
    against_copy(state, [] { return filter_and_copy_back(DataFilter::blanks); });
}

bool export_csv(std::int32_t records) { return ::bench::run_export(records, true, "C:\\BENCH.CSV"); }

// The CSV import of all items in place, the baseline of the conversion.
bool import_in_place(std::int32_t records) { return ::bench::run_import(records); }

bool convert() {
    CsvConversion result;
    return convert_csv_file("C:\\BENCH.CSV", "C:\\CONV.RSD", ',', result) == option_file::done;
}

void csv_conversion(benchmark::State& state) {
    const auto records = static_cast<std::int32_t>(state.range(0));
    const ::bench::SurveySet set = use_survey(records, false);
    if (!export_csv(records)) state.SkipWithError("no CSV to convert");
    double imports = 0, conversions = 0;
    for (auto _ : state) {
        remove_outputs(set);
        imports += seconds_of([records] { return import_in_place(records); }, state);
        const double t = seconds_of(convert, state);
        conversions += t;
        state.SetIterationTime(t);
    }
    const auto csv_bytes = static_cast<std::int64_t>(std::filesystem::file_size(set.dir / "BENCH.CSV"));
    state.SetBytesProcessed(state.iterations() * csv_bytes);
    state.counters["x_import"] = conversions / imports;
    state.counters["MB"] = static_cast<double>(csv_bytes) / 1e6;
    state.counters["peak_KiB"] = static_cast<double>(::bench::child_peak_kib(convert));
}

void shapes(benchmark::internal::Benchmark* b) {
    for (const int records : {100000, 1000000})
        for (const int garbage : {0, 1}) b->Args({records, garbage});
    b->UseManualTime()->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(pointer_rebuild)->Apply(shapes);
BENCHMARK(end_mark_filter)->Apply(shapes);
BENCHMARK(blank_filter)->Apply(shapes);
BENCHMARK(end_mark_job)->Apply(shapes);
BENCHMARK(blank_job)->Apply(shapes);
BENCHMARK(csv_conversion)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);
