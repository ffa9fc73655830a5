// talyx-verify on the generated survey: A the generator's records, B a copy with 1% of its fields changed,
// and a journal deciding every change (B was right), so that everything is settled. The cases and the
// baselines timed in the same run:
//   status_pass     the settled-state pass of the menu's status row (A and B by the streaming reader, the
//                   journal read), by ID and (second argument 1) by the key item 1
//   report          menu 2 to VERIFY.CSV: the pass with the listing, then the tables and the listing written
//   two_streams     the baseline of both: one streaming-reader pass over A and one over B, every field read
//   verified_set    menu 3: the pass, V staged and put in place with replace_file_set, the journal line (the
//                   journal read when the menu opened outside the timing)
//   cleanup         its baseline: the clean-up of A (its live records staged, put in place the same way)
//   form_step       f2 on the blind form without the key loop: B's changed record saved in place and the next
//                   read, A's record and the decisions of its fields looked up
//   entry_step      its baseline: the entry screen's f2 the same way (bench/entry_save.cpp's next_id_step);
//   entry_save      and the entry screen's save of a record in place alone
// Each reports the peak memory of one run in a child process. TALYX_BENCH_RECORDS sets the larger record
// count (default 1,000,000).
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <benchmark/benchmark.h>

#include "datastore/data_file.h"
#include "datastore/item_tables.h"
#include "datastore/record_stream.h"
#include "datastore/store_state.h"
#include "dos/dos_files.h"
#include "entry/data_entry_form.h"
#include "entry/entry_record_io.h"
#include "host/host_headless.h"
#include "jobkit/data_set_rewrite.h"
#include "jobkit/live_records.h"
#include "machine/host_interface.h"
#include "machine/machine.h"
#include "machine/memory_budget.h"
#include "program/job_locks.h"
#include "program/program_state.h"
#include "survey_set.h"
#include "ui/keys.h"
#include "ui/ui_state.h"
#include "verify/verified_set.h"
#include "verify/verify_form.h"
#include "verify/verify_job.h"
#include "verify/verify_pass.h"
#include "verify/verify_report.h"
#include "verify/verify_sets.h"
#include "verify/verify_tally.h"

namespace {

using namespace talyx;

std::int32_t larger_count() {
    const char* v = std::getenv("TALYX_BENCH_RECORDS");
    return v != nullptr && std::atoi(v) > 0 ? std::atoi(v) : 1'000'000;
}

// B beside A: every field but item 1 changed with a chance of 1% (an "x" appended), and a decision for each
// change.
void write_second_entry(const std::filesystem::path& dir) {
    std::ifstream a(dir / "SURVEY.RSD", std::ios::binary);
    std::ofstream b(dir / "SURVEY2.RSD", std::ios::binary), eps(dir / "SURVEY2.EPS", std::ios::binary),
        journal(dir / "SURVEY.VFY", std::ios::binary);
    std::filesystem::copy_file(dir / "SURVEY.EDF", dir / "SURVEY2.EDF",
                               std::filesystem::copy_options::overwrite_existing);
    journal << "\"TALYX VERIFY\",\"1\",\"C:\\SURVEY2.EDF\",\"0\",\"0\",\"A\"\r\n";
    ::bench::Random rnd;
    std::string line, out, decisions;
    std::uint32_t offset = 0;
    for (std::int64_t id = 1; std::getline(a, line); ++id) {
        out.clear();
        std::size_t from = 0;
        for (int item = 1; item <= ::bench::survey_items; ++item) {
            const std::size_t comma = line.find(',', from);
            const std::string value = line.substr(from, comma - from);
            from = comma + 1;
            std::string second = value;
            if (item > 1 && rnd.below(100) == 0) {  // item 1, the ID, stays: it is the key of the key mode
                second += "x";
                decisions += "\"" + std::to_string(id) + "\",\"" + std::to_string(item) + "\",\"" + value + "\",\"" +
                             second + "\",\"2\",\"" + second + "\",\"B\",\"1993/04/01 12:00:00\"\r\n";
            }
            out += second + ",";
        }
        out += "*****\r\n";
        for (int k = 0; k < 4; ++k) eps.put(static_cast<char>(offset >> (8 * k) & 0xFF));
        offset += static_cast<std::uint32_t>(out.size());
        b << out;
        if (decisions.size() > (1 << 20)) {
            journal << decisions;
            decisions.clear();
        }
    }
    journal << decisions;
}

::bench::SurveySet use_sets(std::int32_t records) {
    const ::bench::SurveySet set = ::bench::use_survey(records, "talyx_verify_bench_");
    if (!std::filesystem::exists(set.dir / "SURVEY.VFY")) write_second_entry(set.dir);
    return set;
}

// A fresh headless machine on the sets, the keys given for the screens a case runs.
void start(const ::bench::SurveySet& set, const std::string& keys) {
    reset_pc98();
    headless_reset();
    std::string error;
    (void)headless_add_script(keys, error);
    set_host(headless_host());
    reset_ui_state();
    program_function_keys();  // the program's strings of the function keys, as after the start-up
    reset_program_state();
    reset_store_state();
    set_drive_map({{'C', set.dir.string(), false}});
    set_free_space_override('C', 0x7FFFFFFF);
    program().current_target = "C:\\SURVEY.EDF";
    program().env.data_dir = "C:\\";
    program().env.work_file = "C:\\TEMPFILE.$$$";
}

VerifyJob loaded_job() {
    VerifyJob job;
    job.first_set = program().current_target;
    job.journal_path = journal_path_of(job.first_set);
    (void)load_journal(job);
    return job;
}

// The journal's settings by ID or by item 1 (the generator's ID item): the key item's one digit written in
// place.
void key_the_journal(const ::bench::SurveySet& set, int key_item) {
    std::fstream j(set.dir / "SURVEY.VFY", std::ios::binary | std::ios::in | std::ios::out);
    const std::string settings = "\"TALYX VERIFY\",\"1\",\"C:\\SURVEY2.EDF\",\"";
    j.seekp(static_cast<std::streamoff>(settings.size()));
    j.put(static_cast<char>('0' + key_item));
}

bool run_status_pass(const ::bench::SurveySet& set, int key_item) {
    key_the_journal(set, key_item);
    start(set, "");
    VerifyJob job = loaded_job();
    VerifyPair pair;
    if (!open_pair(job.settings, LockKind::shared, pair)) return false;
    PassIndex index;
    PassFailure failure;
    VerifyTally tally;
    PassEnd end = build_indexes(pair, job.settings, index, failure);
    if (end == PassEnd::done) end = tally_pass(job, pair, index, tally, {}, nullptr, failure);
    release_indexes(index);
    release_journal(job);
    return end == PassEnd::done && tally.to_settle() == 0 && tally.unverified == 0;
}

bool run_two_streams() {
    for (const char* base : {"C:\\SURVEY", "C:\\SURVEY2"}) {
        RecordStream s;
        const std::string b(base);
        if (!open_record_stream(s, {b + ".RSD", b + ".EPS", ::bench::survey_items, ','})) return false;
        std::size_t bytes = 0;
        for (std::int32_t id = 1;; ++id) {
            std::int32_t length = 0;
            if (stream_record(s, id, length) != record_status::read) break;
            for (int i = 1; i <= ::bench::survey_items; ++i) bytes += stream_field(s, i).size();
        }
        benchmark::DoNotOptimize(bytes);
        close_record_stream(s);
    }
    return true;
}

// A screen of the menu run on its keys, with the journal read as the menu reads it.
bool run_screen(const ::bench::SurveySet& set, const std::string& keys, void (*screen)(VerifyJob&)) {
    start(set, keys);
    key_the_journal(set, 0);
    VerifyJob job = loaded_job();
    screen(job);
    release_journal(job);
    release_work_file_lock();  // as the menu does when a screen returns
    return program().messages_shown == 0;
}

bool run_cleanup(const ::bench::SurveySet& set) {
    start(set, "");
    const LiveRecordFiles files{"C:\\SURVEY.RSD", "C:\\SURVEY.EPS", "C:\\TEMPFILE.$$$", "C:\\TEMPFILE.$$P"};
    return rewrite_data_set(files, "C:\\SURVEY.EDF", [&] {
               return copy_live_records(files, {::bench::survey_items, ',', 5}, nullptr);
           }) == rewrite::done;
}

void remove_verified_set(const ::bench::SurveySet& set) {
    for (const char* e : {".EDF", ".RSD", ".EPS"}) std::filesystem::remove(set.dir / (std::string("SURVEYV") + e));
}

void report_peak(benchmark::State& state, const ::bench::SurveySet& set, std::int32_t records,
                 const std::function<bool()>& job) {
    ::bench::report(state, set, records, job);
}

void status_pass(benchmark::State& state) {
    const auto records = static_cast<std::int32_t>(state.range(0));
    const int key_item = static_cast<int>(state.range(1));
    const auto set = use_sets(records);
    for (auto _ : state)
        if (!run_status_pass(set, key_item)) state.SkipWithError("the pass failed");
    report_peak(state, set, records, [&] { return run_status_pass(set, key_item); });
}

void two_streams(benchmark::State& state) {
    const auto records = static_cast<std::int32_t>(state.range(0));
    const auto set = use_sets(records);
    start(set, "");
    for (auto _ : state)
        if (!run_two_streams()) state.SkipWithError("the streams failed");
    report_peak(state, set, records, [&] {
        start(set, "");
        return run_two_streams();
    });
}

void report(benchmark::State& state) {
    const auto records = static_cast<std::int32_t>(state.range(0));
    const auto set = use_sets(records);
    for (auto _ : state)
        if (!run_screen(set, "2<RET>", run_verify_report)) state.SkipWithError("the report failed");
    report_peak(state, set, records, [&] { return run_screen(set, "2<RET>", run_verify_report); });
}

// Menu 3 as the menu runs it: the journal was read when the menu opened (outside the timing).
void verified_set(benchmark::State& state) {
    const auto records = static_cast<std::int32_t>(state.range(0));
    const auto set = use_sets(records);
    for (auto _ : state) {
        state.PauseTiming();
        remove_verified_set(set);
        start(set, "<RET>");
        key_the_journal(set, 0);
        VerifyJob job = loaded_job();
        state.ResumeTiming();
        run_verified_set(job);
        state.PauseTiming();
        release_journal(job);
        release_work_file_lock();
        if (program().messages_shown != 0) state.SkipWithError("the verified set failed");
        state.ResumeTiming();
    }
    remove_verified_set(set);
    report_peak(state, set, records, [&] { return run_screen(set, "<RET>", run_verified_set); });
    remove_verified_set(set);
}

void cleanup(benchmark::State& state) {
    const auto records = static_cast<std::int32_t>(state.range(0));
    const auto set = use_sets(records);
    for (auto _ : state)
        if (!run_cleanup(set)) state.SkipWithError("the clean-up failed");
    report_peak(state, set, records, [&] { return run_cleanup(set); });
}

// B as the entry screen has it (the sets of records records), its record id read into the record on screen.
void open_second_at(benchmark::State& state, std::int32_t records, std::int32_t id, std::int32_t& length) {
    start(use_sets(records), "");
    program().current_target = "C:\\SURVEY2.EDF";
    load_definition();
    count_records();
    if (!load_record(store().record_values, id, length)) state.SkipWithError("cannot read the record");
}

// The entry screen's save of a record of B in place, alone.
void entry_save(benchmark::State& state) {
    const auto records = static_cast<std::int32_t>(state.range(0));
    std::int32_t id = records / 2, length = 0;
    open_second_at(state, records, id, length);
    for (auto _ : state) {
        const RecordSave saved = save_record(store().record_values, id, length);
        if (!saved.ok) state.SkipWithError("a save failed");
        length = saved.length;
    }
    release_table(store().record_values);
    state.counters["saves/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// One value of the record on screen changed, so that the step saves the record (in place), as the entry
// screen's bench does.
bool change_first_value() {
    const std::string value = fetch_text(store().record_values, 2);
    return store_text(store().record_values, 2, value.size() > 1 ? value.substr(1) : value + "0");
}

// The entry screen's f2 on B, without the key loop: the changed record saved in place, the next one read.
void entry_step(benchmark::State& state) {
    const auto records = static_cast<std::int32_t>(state.range(0));
    std::int32_t id = records / 2, length = 0;
    open_second_at(state, records, id, length);
    for (auto _ : state) {
        if (!change_first_value()) break;
        const RecordSave saved = save_record(store().record_values, id, length, true);  // as f2 saves
        if (!saved.ok) state.SkipWithError("a save failed");
        id = id % records + 1;
        if (!load_record(store().record_values, id, length)) state.SkipWithError("a read failed");
    }
    release_table(store().record_values);
    state.counters["steps/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The blind form's f2, without the key loop: the same save, the next record of B read with A's matching
// record, and the decisions of its fields looked up.
void form_step(benchmark::State& state) {
    const auto records = static_cast<std::int32_t>(state.range(0));
    const auto set = use_sets(records);
    start(set, "");
    key_the_journal(set, 0);
    VerifyJob job = loaded_job();
    VerifyForm f{job};
    if (!open_form(f)) state.SkipWithError("the form did not open");
    f.entry.current_id = records / 2;
    if (!read_form_record(f)) state.SkipWithError("cannot read the record");
    std::int64_t open = 0;
    for (auto _ : state) {
        if (!change_first_value()) break;
        f.entry.changed = true;
        if (!write_changed_record(f.entry, step_reads_at_once(NextStep::next_id, f.entry)))
            state.SkipWithError("a save failed");
        f.entry.current_id = f.entry.current_id % records + 1;
        if (!read_form_record(f)) state.SkipWithError("a read failed");
        open += first_open_field(f, 0);
    }
    benchmark::DoNotOptimize(open);
    close_form(f);
    release_journal(job);
    state.counters["steps/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void with_counts(benchmark::internal::Benchmark* b, bool key_mode = false) {
    for (const std::int32_t n : {100000, larger_count()}) {
        if (key_mode) b->Args({n, 0})->Args({n, 1});
        else b->Arg(n);
    }
}

}  // namespace

BENCHMARK(two_streams)->Apply([](auto* b) { with_counts(b); }) -> UseRealTime() -> Unit(benchmark::kMillisecond);
BENCHMARK(status_pass)->Apply([](auto* b) { with_counts(b, true); }) -> UseRealTime() -> Unit(benchmark::kMillisecond);
BENCHMARK(report)->Apply([](auto* b) { with_counts(b); }) -> UseRealTime() -> Unit(benchmark::kMillisecond);
BENCHMARK(cleanup)->Apply([](auto* b) { with_counts(b); }) -> UseRealTime() -> Unit(benchmark::kMillisecond);
BENCHMARK(verified_set)->Apply([](auto* b) { with_counts(b); }) -> UseRealTime() -> Unit(benchmark::kMillisecond);
BENCHMARK(entry_save)->Apply([](auto* b) { with_counts(b); }) -> Unit(benchmark::kMicrosecond);
BENCHMARK(entry_step)->Apply([](auto* b) { with_counts(b); }) -> Unit(benchmark::kMicrosecond);
BENCHMARK(form_step)->Apply([](auto* b) { with_counts(b); }) -> Unit(benchmark::kMicrosecond);
