// The cross tabulation on the survey data set (bench/survey_records.h): the 2-way table of items 2 × 3,
// the 3-way table of items 2 × 3 × 4 with item 25 summarised, and a table reaching the overflow cell
// (the ID × item 2: every record a new key) in-process; `wc -l` of the same file for scale; and both
// tables through the program (main-menu C from the start key to the main menu) in a child process,
// whose peak resident memory comes from wait4. TALYX_BENCH_RECORDS sets the record count (default
// 1,000,000).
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
#include "tabulation/cross_job.h"
#include "ui/ui_state.h"

namespace {

using namespace talyx;

std::int64_t record_total() {
    const char* v = std::getenv("TALYX_BENCH_RECORDS");
    return v != nullptr && std::atoll(v) > 0 ? std::atoll(v) : 1'000'000;
}

struct SurveyDir {
    std::filesystem::path dir;
    std::int64_t records = 0;
    std::int64_t bytes = 0;
    ~SurveyDir() {
        std::error_code ec;
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }
};

// The survey of `records` records, made once per record count.
const SurveyDir& survey(std::int64_t records) {
    static std::vector<std::unique_ptr<SurveyDir>> made;
    for (const auto& d : made)
        if (d->records == records) return *d;
    auto d = std::make_unique<SurveyDir>();
    d->records = records;
    d->dir = std::filesystem::temp_directory_path() /
             ("talyx_cross_bench_" + std::to_string(::getpid()) + "_" + std::to_string(records));
    d->bytes = bench::write_survey(d->dir, records);
    std::filesystem::create_directories(d->dir / "PROG");
    std::ofstream(d->dir / "PROG" / "TALYX.DEF", std::ios::binary)
        << "C:\\\r\nC:\\SURVEY.EDF\r\n5\r\nC:\\PROG\\TEMPFILE.$$$\r\n1\r\n,\r\n";
    made.push_back(std::move(d));
    return *made.back();
}

void start_headless(const SurveyDir& d) {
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

// Builds the tables of one script into RESULT.TXT, the script written and stamped as the screen does.
void run_script(benchmark::State& state, const std::string& script) {
    const SurveyDir& d = survey(record_total());
    start_headless(d);
    for (auto _ : state) {
        std::ofstream(d.dir / "TEMPFILE.$$$", std::ios::binary) << script;
        ScriptStamp stamp;
        DosFile f;
        if (file_open(f, "C:\\TEMPFILE.$$$", OpenMode::read) != io::ok ||
            file_get_time(f, stamp.date, stamp.time) != io::ok || file_close(f) != io::ok)
            state.SkipWithError("no script");
        TabOutput out{1, static_cast<std::int32_t>(d.records), 3, "C:\\RESULT.TXT", false};
        build_cross_tables(out, stamp);
    }
    state.SetBytesProcessed(state.iterations() * d.bytes);
    state.counters["records/s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * d.records), benchmark::Counter::kIsRate);
}

const std::string two_way = "2\r\n3\r\n3\r\n3\r\n/END\r\n";
const std::string three_way = "2\r\n3\r\n3\r\n3\r\n4\r\n3\r\n25\r\n5\r\n1\r\n/NEXT\r\n/END\r\n";

void BM_Cross_2x3(benchmark::State& s) { run_script(s, two_way); }
void BM_Cross_2x3x4_Sum25(benchmark::State& s) { run_script(s, three_way); }
void BM_Cross_Overflow_IDx2(benchmark::State& s) { run_script(s, "1\r\n3\r\n2\r\n3\r\n/END\r\n"); }

void BM_WcL(benchmark::State& state) {
    const SurveyDir& d = survey(record_total());
    const std::string command = "wc -l < '" + (d.dir / "SURVEY.RSD").string() + "' > /dev/null";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("wc failed");
    state.SetBytesProcessed(state.iterations() * d.bytes);
}

// The program itself, headless in a child process: main-menu C with both tables (2 × 3, then
// 2 × 3 × 4 with 25 summarised) into RESULT.TXT, back to the main menu and out. Wall time per run,
// peak RSS of the child.
void BM_Program_Cross_Both(benchmark::State& state) {
    const SurveyDir& d = survey(state.range(0));
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    const std::string program = (self.parent_path() / "talyx").string();
    const std::filesystem::path key_file = d.dir / "keys.txt";
    std::ofstream(key_file, std::ios::binary) << "C2<RET>33<RET>3<F5>2<RET>33<RET>34<RET>325<RET>51<F10><RET><RET>3<RET>x<ESC>y";
    long peak_kb = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const pid_t pid = fork();
        if (pid == 0) {
            const std::string drives = "TALYX_DRIVES=C=" + d.dir.string();
            const std::string prog = "TALYX_PROGRAM_DIR=" + (d.dir / "PROG").string();
            const std::string keys_env = "TALYX_KEYS=" + key_file.string();
            char* env[] = {const_cast<char*>("TALYX_DISPLAY=headless"), const_cast<char*>(drives.c_str()),
                           const_cast<char*>(prog.c_str()), const_cast<char*>(keys_env.c_str()), nullptr};
            char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
            if (std::freopen("/dev/null", "r", stdin) == nullptr || std::freopen("/dev/null", "w", stdout) == nullptr)
                _exit(126);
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

BENCHMARK(BM_Cross_2x3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cross_2x3x4_Sum25)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cross_Overflow_IDx2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WcL)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Program_Cross_Both)->Arg(100'000)->Arg(1'000'000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
