// The merge of split-entry parts on the generated survey (survey_records.h): ten parts of 100,000 records
// into a target of 1,000,000 beside the clean-up of 1,000,000 records (the same bytes) in the same run;
// one part of 100,000 into targets of 100,000 and of 1,000,000 (appended, not copied: the target's size
// must not matter); and the peak memory of a merge of parts of 100,000 and of 1,000,000 records.
//
// Each merge is the whole of merge_part: the note written and committed (synced), the records appended,
// both target files flushed and synced, the part renamed. Between the iterations the target is cut back
// and the part renamed back, outside the timing.
#include <unistd.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "child_peak.h"
#include "dos/dos_files.h"
#include "jobkit/live_records.h"
#include "program/program_state.h"
#include "splitentry/part_merge.h"
#include "survey_records.h"

namespace {

using namespace talyx;
namespace fs = std::filesystem;

// A generated survey in a folder of its own, kept for the whole run and removed at its end.
struct Folder {
    fs::path dir;
    std::int64_t data_bytes = 0;
};

struct Folders {
    std::deque<Folder> made;  // references to its folders stay valid as it grows
    ~Folders() {
        std::error_code ec;
        for (const Folder& f : made) fs::remove_all(f.dir, ec);
    }
};

const Folder& survey(const std::string& role, std::int32_t records) {
    static Folders folders;
    const fs::path dir = fs::temp_directory_path() /
                         ("talyx_merge_" + std::to_string(::getpid()) + "_" + role + "_" + std::to_string(records));
    for (const Folder& f : folders.made)
        if (f.dir == dir) return f;
    folders.made.push_back({dir, ::bench::write_survey(dir, records)});
    return folders.made.back();
}

// The target on C:, the part (a survey of its own) on A:.
struct MergeSetup {
    const Folder& target;
    const Folder& part;
    std::int64_t target_data = 0, target_pointers = 0;
};

MergeSetup set_up(std::int32_t target_records, std::int32_t part_records) {
    MergeSetup s{survey("target", target_records), survey("part", part_records)};
    set_drive_map({{'A', s.part.dir.string(), false}, {'C', s.target.dir.string(), false}});
    set_free_space_override('A', 0x7FFFFFFF);
    set_free_space_override('C', 0x7FFFFFFF);
    program().current_target = "C:\\SURVEY.EDF";
    s.target_data = static_cast<std::int64_t>(fs::file_size(s.target.dir / "SURVEY.RSD"));
    s.target_pointers = static_cast<std::int64_t>(fs::file_size(s.target.dir / "SURVEY.EPS"));
    return s;
}

bool merge_once() {
    const SplitPart part = split_part_of("A:\\SURVEY.EDF");
    if (check_part_files(part, "C:\\SURVEY.EDF").verdict != part_check::ready) return false;
    return merge_part(part, "C:\\SURVEY.EDF", {::bench::survey_items, ',', 5}, nullptr).result == merge_result::done;
}

// The part gets its names back; after the last part of an iteration the target its size.
void put_back(const MergeSetup& s, bool target_too) {
    fs::rename(s.part.dir / "SURVEY.BKQ", s.part.dir / "SURVEY.RSD");
    fs::rename(s.part.dir / "SURVEY.BKS", s.part.dir / "SURVEY.EPS");
    if (!target_too) return;
    fs::resize_file(s.target.dir / "SURVEY.RSD", static_cast<std::uintmax_t>(s.target_data));
    fs::resize_file(s.target.dir / "SURVEY.EPS", static_cast<std::uintmax_t>(s.target_pointers));
}

void merge_parts(benchmark::State& state, std::int32_t target_records, std::int32_t part_records, int parts) {
    const MergeSetup s = set_up(target_records, part_records);
    for (auto _ : state) {
        for (int k = 0; k < parts; ++k) {
            if (!merge_once()) {
                state.SkipWithError("the merge failed");
                return;
            }
            state.PauseTiming();
            put_back(s, k == parts - 1);
            state.ResumeTiming();
        }
    }
    state.SetBytesProcessed(state.iterations() * parts * s.part.data_bytes);
    state.counters["records/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * parts * part_records, benchmark::Counter::kIsRate);
    state.counters["peak_KiB"] = static_cast<double>(::bench::child_peak_kib([&] {
        const bool ok = merge_once();
        put_back(s, true);
        return ok;
    }));
}

// Ten parts of 100,000 records into 1,000,000.
void merge_ten_parts(benchmark::State& state) { merge_parts(state, 1'000'000, 100'000, 10); }

// One part of state.range(1) records into a target of state.range(0).
void merge_one_part(benchmark::State& state) {
    merge_parts(state, static_cast<std::int32_t>(state.range(0)), static_cast<std::int32_t>(state.range(1)), 1);
}

// The clean-up's copy of the target of 1,000,000 records, for the comparison in the same run.
void clean_up(benchmark::State& state) {
    const MergeSetup s = set_up(1'000'000, 100'000);
    const LiveRecordFiles files{"C:\\SURVEY.RSD", "C:\\SURVEY.EPS", "C:\\WORK.$$$", "C:\\WORK.$$P"};
    for (auto _ : state)
        if (copy_live_records(files, {::bench::survey_items, ',', 5}, nullptr) != live_copy::done)
            state.SkipWithError("the clean-up failed");
    state.SetBytesProcessed(state.iterations() * s.target.data_bytes);
    std::error_code ec;
    fs::remove(s.target.dir / "WORK.$$$", ec);
    fs::remove(s.target.dir / "WORK.$$P", ec);
}

}  // namespace

BENCHMARK(clean_up)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(merge_ten_parts)->UseRealTime()->Unit(benchmark::kMillisecond);
// Arguments: the target's records, the part's records.
BENCHMARK(merge_one_part)
    ->Args({100'000, 100'000})
    ->Args({1'000'000, 100'000})
    ->Args({1'000'000, 1'000'000})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
