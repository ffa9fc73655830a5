#pragma once
// What the tabulation benchmarks share around the survey data set (survey_records.h): the data set
// made once per record count in a temporary directory (removed at the end), the headless machine set
// up on it for in-process cases, `wc -l` of its data file for scale, and a whole run of the program in
// a child process (wall time per run; peak RSS from wait4). TALYX_BENCH_RECORDS sets the record count
// (default 1,000,000).
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "datastore/definition.h"
#include "datastore/record_stream.h"
#include "datastore/store_state.h"
#include "dos/dos_files.h"
#include "host/host_headless.h"
#include "machine/host_interface.h"
#include "machine/machine.h"
#include "program/program_state.h"
#include "survey_records.h"
#include "ui/ui_state.h"

namespace bench {

inline std::int64_t record_total() {
    const char* v = std::getenv("TALYX_BENCH_RECORDS");
    return v != nullptr && std::atoll(v) > 0 ? std::atoll(v) : 1'000'000;
}

struct SurveySet {
    std::filesystem::path dir;
    std::int64_t records = 0;
    std::int64_t bytes = 0;
    ~SurveySet() {
        std::error_code ec;
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }
};

// The survey of `records` records as C:\SURVEY.EDF, with PROG\TALYX.DEF naming it the target and the
// work file C:\PROG\TEMPFILE.$$$.
inline const SurveySet& survey_set(std::int64_t records) {
    static std::vector<std::unique_ptr<SurveySet>> made;
    for (const auto& d : made)
        if (d->records == records) return *d;
    auto d = std::make_unique<SurveySet>();
    d->records = records;
    d->dir = std::filesystem::temp_directory_path() /
             ("talyx_tab_bench_" + std::to_string(::getpid()) + "_" + std::to_string(records));
    d->bytes = write_survey(d->dir, records);
    ::sync();  // written back before anything is timed, so that no write-back competes with the reads
    std::filesystem::create_directories(d->dir / "PROG");
    std::ofstream(d->dir / "PROG" / "TALYX.DEF", std::ios::binary)
        << "C:\\\r\nC:\\SURVEY.EDF\r\n5\r\nC:\\PROG\\TEMPFILE.$$$\r\n1\r\n,\r\n";
    made.push_back(std::move(d));
    return *made.back();
}

// A fresh headless machine with the survey as the loaded target (data directory C:\, work file
// C:\TEMPFILE.$$$).
inline void start_headless(const SurveySet& d) {
    using namespace talyx;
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

// Bytes and records per second of the iterations so far, each over the whole data set.
inline void count_rates(benchmark::State& state, const SurveySet& d) {
    state.SetBytesProcessed(state.iterations() * d.bytes);
    state.counters["records/s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * d.records), benchmark::Counter::kIsRate);
}

inline void wc_l_case(benchmark::State& state) {
    const SurveySet& d = survey_set(record_total());
    const std::string command = "wc -l < '" + (d.dir / "SURVEY.RSD").string() + "' > /dev/null";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("wc failed");
    state.SetBytesProcessed(state.iterations() * d.bytes);
}

// The streaming reader alone over the whole survey, one pass per list of slots, each wanted value
// touched and nothing counted: the reader's share of a tabulation case on the same slots.
inline void reader_only_case(benchmark::State& state, const std::vector<std::vector<int>>& passes) {
    using namespace talyx;
    const SurveySet& d = survey_set(record_total());
    start_headless(d);
    for (auto _ : state) {
        for (const std::vector<int>& items : passes) {
            RecordStream s;
            if (!open_record_stream(s)) state.SkipWithError("no data set");
            if (!items.empty()) stream_only_fields(s, items);  // none listed: every field, as an export reads
            std::size_t bytes = 0;
            for (std::int32_t id = 1; id <= static_cast<std::int32_t>(d.records); ++id) {
                std::int32_t length = 0;
                if (stream_record(s, id, length) != 0) state.SkipWithError("read failed");
                for (int i : items) bytes += stream_field(s, i).size();
                if (items.empty()) bytes += stream_field(s, 2).size();
            }
            benchmark::DoNotOptimize(bytes);
            close_record_stream(s);
        }
    }
    count_rates(state, d);
}

// The program itself (beside the benchmark's binary), headless in a child process on the survey of
// state.range(0) records with the key script; wall time per run, peak RSS of the child.
inline void program_case(benchmark::State& state, const std::string& keys) {
    const SurveySet& d = survey_set(state.range(0));
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    const std::string program = (self.parent_path() / "talyx").string();
    const std::filesystem::path key_file = d.dir / "keys.txt";
    std::ofstream(key_file, std::ios::binary) << keys;
    // A forked child's peak RSS also counts what this process holds resident when it forks: give the
    // freed buffers back first (and the scan ahead's buffers kept between passes). The figure stays an
    // upper bound of the program's own.
    talyx::store().idle_scan_ahead.reset();
    malloc_trim(0);
    long peak_kb = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const pid_t pid = fork();
        if (pid == 0) {
            const std::string drives = "TALYX_DRIVES=C=" + d.dir.string();
            const std::string prog = "TALYX_PROGRAM_DIR=" + (d.dir / "PROG").string();
            const std::string keys_env = "TALYX_KEYS=" + key_file.string();
            char* env[] = {const_cast<char*>("TALYX_DISPLAY=headless"),
                           const_cast<char*>(drives.c_str()),
                           const_cast<char*>(prog.c_str()),
                           const_cast<char*>(keys_env.c_str()),
                           const_cast<char*>("TALYX_BELL=off"),
                           nullptr};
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
    count_rates(state, d);
    state.counters["peak_RSS_MB"] = static_cast<double>(peak_kb) / 1024.0;
}

}  // namespace bench
