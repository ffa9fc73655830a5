#pragma once
// What the benchmarks of whole-data-set jobs (bench/maintenance.cpp, bench/design_change.cpp) share: the
// generated survey (survey_records.h) as the current target on drive C:, made once per record count in a
// directory of this process that is removed when it ends, and a case's figures with the peak memory of a
// child that runs it (child_peak.h).
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "child_peak.h"
#include "datastore/store_state.h"
#include "dos/dos_files.h"
#include "program/program_state.h"
#include "survey_records.h"

namespace bench {

// The generated survey in a directory of its own.
struct SurveySet {
    std::filesystem::path dir;
    std::int64_t data_bytes = 0;
};

// The directories made by this process, removed when it ends (about 400 MB each at 1,000,000 records:
// the data set and the outputs). A forked child ends with _exit and leaves them to the parent.
struct MadeDirectories {
    std::vector<std::filesystem::path> dirs;
    ~MadeDirectories() {
        std::error_code ec;
        for (const auto& d : dirs) std::filesystem::remove_all(d, ec);
    }
};

// The generated data set as the current target C:\SURVEY.EDF (prefix names the directory per benchmark).
inline SurveySet use_survey(std::int32_t records, const std::string& prefix) {
    static MadeDirectories made;
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / (prefix + std::to_string(::getpid()) + "_" + std::to_string(records));
    SurveySet set{dir};
    if (std::find(made.dirs.begin(), made.dirs.end(), dir) == made.dirs.end()) made.dirs.push_back(dir);
    if (std::filesystem::exists(dir / "SURVEY.RSD")) {
        set.data_bytes = static_cast<std::int64_t>(std::filesystem::file_size(dir / "SURVEY.RSD"));
    } else {
        set.data_bytes = write_survey(dir, records);
    }
    talyx::set_drive_map({{'C', dir.string(), false}});
    talyx::set_free_space_override('C', 0x7FFFFFFF);
    talyx::program().current_target = "C:\\SURVEY.EDF";
    talyx::store().definition.item_count = survey_items;
    talyx::store().definition.data_file_path = "C:\\SURVEY.RSD";
    talyx::store().definition.pointer_file_path = "C:\\SURVEY.EPS";
    talyx::program().env.separator = ',';
    talyx::program().env.cushion_length = 5;
    return set;
}

// Bytes and records per second of a case over the set, and the peak memory of one run of job.
inline void report(benchmark::State& state, const SurveySet& set, std::int32_t records,
                   const std::function<bool()>& job) {
    state.SetBytesProcessed(state.iterations() * set.data_bytes);
    state.counters["records/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * records, benchmark::Counter::kIsRate);
    state.counters["MB"] = static_cast<double>(set.data_bytes) / 1e6;
    state.counters["peak_KiB"] = static_cast<double>(child_peak_kib(job));
}

}  // namespace bench
