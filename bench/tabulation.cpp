// The simple tabulation on the survey data set (bench/survey_records.h): one case per method in-process,
// `wc -l` of the same file for scale, and the whole job through the program (main-menu S from the key
// that starts it to the main menu again) in a child process, whose peak resident memory comes from
// wait4. TALYX_BENCH_RECORDS sets the record count (default 1,000,000).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "datastore/definition.h"
#include "datastore/store_state.h"
#include "dos/dos_files.h"
#include "host/host_headless.h"
#include "machine/host_interface.h"
#include "machine/machine.h"
#include "program/program_state.h"
#include "survey_records.h"
#include "tabulation/simple_tally.h"
#include "ui/ui_state.h"

namespace {

using namespace talyx;

std::int64_t record_total() {
    const char* v = std::getenv("TALYX_BENCH_RECORDS");
    return v != nullptr && std::atoll(v) > 0 ? std::atoll(v) : 1'000'000;
}

struct DataSet {
    std::filesystem::path dir;
    std::int64_t records = 0;
    std::int64_t bytes = 0;
};

// The data sets made so far, removed when the benchmarks end.
struct DataSets {
    std::vector<DataSet*> made;
    ~DataSets() {
        for (DataSet* d : made) {
            std::error_code ec;
            std::filesystem::remove_all(d->dir, ec);
            delete d;
        }
    }
};

const DataSet& data_set(std::int64_t records) {
    static DataSets sets;
    std::vector<DataSet*>& made = sets.made;
    for (DataSet* d : made)
        if (d->records == records) return *d;
    auto* d = new DataSet;
    d->records = records;
    d->dir = std::filesystem::temp_directory_path() / ("talyx_tab_bench_" + std::to_string(::getpid()) + "_" +
                                                       std::to_string(records));
    d->bytes = bench::write_survey(d->dir, records);
    std::filesystem::create_directories(d->dir / "PROG");
    std::ofstream(d->dir / "PROG" / "TALYX.DEF", std::ios::binary)
        << "C:\\\r\nC:\\SURVEY.EDF\r\n5\r\nC:\\PROG\\TEMPFILE.$$$\r\n1\r\n,\r\n";
    made.push_back(d);
    return *d;
}

void start_headless(const DataSet& d) {
    reset_pc98();
    headless_reset();
    std::string error;
    (void)headless_add_script("", error);
    set_host(headless_host());
    reset_ui_state();
    reset_program_state();
    reset_store_state();
    set_drive_map({{'C', d.dir.string(), false}});
    program().current_target = "C:\\SURVEY.EDF";
    program().env.data_dir = "C:\\";
    program().env.work_file = "C:\\TEMPFILE.$$$";
    load_definition();
}

void run_method(benchmark::State& state, TallyMethod method, const std::vector<int>& items, double step = 0) {
    const DataSet& d = data_set(record_total());
    start_headless(d);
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
    state.SetBytesProcessed(state.iterations() * d.bytes);
    state.counters["records/s"] = benchmark::Counter(static_cast<double>(state.iterations() * d.records),
                                                     benchmark::Counter::kIsRate);
}

void BM_AsIs_2_3_12_24_26(benchmark::State& s) { run_method(s, TallyMethod::as_is, {2, 3, 12, 24, 26}); }
void BM_SumMean_24_25(benchmark::State& s) { run_method(s, TallyMethod::sums, {24, 25}); }
void BM_Decomposition_12_then_Rank_20(benchmark::State& state) {
    const DataSet& d = data_set(record_total());
    start_headless(d);
    for (auto _ : state) {
        for (const auto& [method, item] : {std::pair{TallyMethod::decomposition, 12}, std::pair{TallyMethod::rank, 20}}) {
            SimpleTally job;
            job.method = method;
            job.selected.assign(bench::survey_items + 1, 0);
            job.selected[static_cast<std::size_t>(item)] = 1;
            job.out = TabOutput{1, static_cast<std::int32_t>(d.records), 3, "C:\\RESULT.TXT", false};
            run_simple_tally(job);
        }
    }
    state.SetBytesProcessed(state.iterations() * d.bytes);
    state.counters["records/s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * d.records), benchmark::Counter::kIsRate);
}
void BM_ClassIntervals_24(benchmark::State& s) { run_method(s, TallyMethod::classes, {24}, 10); }

void BM_WcL(benchmark::State& state) {
    const DataSet& d = data_set(record_total());
    const std::string command = "wc -l < '" + (d.dir / "SURVEY.RSD").string() + "' > /dev/null";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("wc failed");
    state.SetBytesProcessed(state.iterations() * d.bytes);
}

// The program itself, headless in a child process: main-menu S, as-is of items 2, 3, 12, 24 and 26
// into RESULT.TXT, back to the main menu and out. Wall time per run; peak RSS of the child.
void BM_Program_AsIs5(benchmark::State& state) {
    const DataSet& d = data_set(state.range(0));
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    const std::string program = (self.parent_path() / "talyx").string();
    std::string keys = "S3<RET><RET>3<RET>";
    for (int item = 1; item <= bench::survey_items; ++item)
        keys += (item == 2 || item == 3 || item == 12 || item == 24 || item == 26) ? "<F1>" : "<DOWN>";
    keys += "<F10>x<ESC>y";
    const std::filesystem::path key_file = d.dir / "keys.txt";
    std::ofstream(key_file, std::ios::binary) << keys;
    long peak_kb = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const pid_t pid = fork();
        if (pid == 0) {
            const std::string drives = "TALYX_DRIVES=C=" + d.dir.string();
            const std::string prog = "TALYX_PROGRAM_DIR=" + (d.dir / "PROG").string();
            const std::string keys_env = "TALYX_KEYS=" + key_file.string();
            char* env[] = {const_cast<char*>("TALYX_DISPLAY=headless"), const_cast<char*>(drives.c_str()),
                           const_cast<char*>(prog.c_str()), const_cast<char*>(keys_env.c_str()),
                           const_cast<char*>("TALYX_BELL=off"), nullptr};
            char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
            if (std::freopen("/dev/null", "r", stdin) == nullptr || std::freopen("/dev/null", "w", stdout) == nullptr) _exit(126);
            if (::chdir(d.dir.c_str()) != 0) _exit(126);
            execve(program.c_str(), argv, env);
            _exit(127);
        }
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("the program failed");
        peak_kb = std::max(peak_kb, usage.ru_maxrss);
    }
    state.SetBytesProcessed(state.iterations() * d.bytes);
    state.counters["records/s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * d.records), benchmark::Counter::kIsRate);
    state.counters["peak_RSS_MB"] = static_cast<double>(peak_kb) / 1024.0;
}

BENCHMARK(BM_AsIs_2_3_12_24_26)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SumMean_24_25)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decomposition_12_then_Rank_20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClassIntervals_24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WcL)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Program_AsIs5)->Arg(100'000)->Arg(1'000'000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
