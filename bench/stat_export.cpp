// talyx-export on the bench survey (survey_records.h: 40 items, items 12-19 and 37-40 in --multi), each
// run in a child process (wall time; peak RSS from wait4), beside two baselines timed in the same run:
// ReadStat alone writing rows of the same plan from memory (a thousand of the survey's rows, parsed
// once, written over and over), and the maintenance CSV export of the same records.
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "datastore/item_tables.h"
#include "datastore/record_stream.h"
#include "datastore/store_state.h"
#include "dos/dos_files.h"
#include "maintenance/interchange_walk.h"
#include "maintenance/item_selection.h"
#include "statexport/output_file.h"
#include "statexport/stat_writer.h"
#include "statexport/utf8_text.h"
#include "statexport/value_survey.h"
#include "statexport/variable_plan.h"
#include "survey_runs.h"

namespace {

using namespace talyx;

// Must name the same items as decomposed(): the export program gets this text, while the plan
// built in this process asks the function.
const char* const multi = "12-19,37-40";
constexpr int cached_rows = 1000;

// The second range has no upper bound of its own; it ends at item 40 because callers go no further
// than survey_items.
bool decomposed(int item) { return (item >= 12 && item <= 19) || item >= 37; }

// The format's numeric value is the index, so the names must stay in the order of the StatFormat
// enumerators.
const char* extension_of(StatFormat f) {
    static const char* const names[] = {".sav", ".zsav", ".dta", ".xpt", ".csv"};
    return names[static_cast<int>(f)];
}

// Runs body in a child: its wall time per iteration, and the child's peak RSS.
void child_case(benchmark::State& state, const bench::SurveySet& d, const std::function<int()>& body) {
    // A forked child's peak RSS counts what this process holds resident: the scan ahead's kept buffers
    // and the freed heap are given back first.
    store().idle_scan_ahead.reset();
    malloc_trim(0);
    // The largest peak over all iterations is kept, not the last one.
    long peak_kb = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // Empties the stdio buffers before the fork, so that the child does not start with a copy
        // of output still pending here.
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        // The body's result becomes the exit status. _exit skips the exit handlers and static
        // destructors that the child has inherited from this process.
        if (pid == 0) ::_exit(body());
        int status = 0;
        rusage usage{};
        ::wait4(pid, &status, 0, &usage);
        // The time spans the fork, the whole run and the wait for its end. The cases must be
        // registered with UseManualTime for this value to be the one reported.
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        // A child ended by a signal counts as a failure just like one with a nonzero status.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("the run failed");
        peak_kb = std::max(peak_kb, usage.ru_maxrss);
    }
    bench::count_rates(state, d);
    // Linux gives ru_maxrss in KiB, so dividing by 1024 yields MiB.
    state.counters["peak_RSS_MB"] = static_cast<double>(peak_kb) / 1024.0;
}

// talyx-export itself on state.range(0) records.
void export_case(benchmark::State& state, StatFormat format) {
    const bench::SurveySet& d = bench::survey_set(state.range(0));
    // The export program is looked for in the directory of the running benchmark executable,
    // whatever the current directory is.
    const std::string program =
        (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "talyx-export").string();
    const std::string out = (d.dir / (std::string("OUT") + extension_of(format))).string();
    child_case(state, d, [&] {
        const std::string drives = "TALYX_DRIVES=C=" + d.dir.string();
        const std::string prog = "TALYX_PROGRAM_DIR=" + (d.dir / "PROG").string();
        // This list replaces the whole environment, so the export sees these two variables and
        // nothing else set in the caller's shell. Both arrays need their closing null pointer.
        char* env[] = {const_cast<char*>(drives.c_str()), const_cast<char*>(prog.c_str()), nullptr};
        char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(out.c_str()),
                        const_cast<char*>("--multi"), const_cast<char*>(multi), nullptr};
        if (std::freopen("/dev/null", "w", stderr) == nullptr || ::chdir(d.dir.c_str()) != 0) return 126;
        ::execve(program.c_str(), argv, env);
        // Reached only when execve fails, since a successful call does not return. Like 126 above,
        // it is nonzero, so child_case reports the run as failed.
        return 127;
    });
}

// One cached row: per variable its number (or missing) or its UTF-8 text, as the export would give it.
struct CachedValue {
    // Set for number and dummy variables with an empty field. Text variables leave it false, and
    // their empty field is written as an empty string.
    bool missing = false;
    double number = 0;
    std::string text;
};

// Every row holds one value per plan variable in the plan's order, so one index serves both.
struct Cache {
    Plan plan;
    std::vector<std::vector<CachedValue>> rows;
};

// The plan of the whole survey and its first thousand rows, from the data set (not timed).
const Cache& cached(const bench::SurveySet& d) {
    // Kept for the life of the process. Empty rows mean that it is not filled yet or that filling
    // failed; readstat_case turns the latter into a skipped case.
    static Cache c;
    if (!c.rows.empty()) return c;
    bench::start_headless(d);
    PlanRequest request;
    request.item_count = bench::survey_items;
    request.max_id = static_cast<std::int32_t>(d.records);
    for (int i = 1; i <= bench::survey_items; ++i)
        request.items.push_back(
            {i, fetch_text(store().item_names, i), fetch_text(store().attribute_strings, i), decomposed(i)});
    // One survey per item, at index item - 1; it is filled record by record below and must be
    // complete before make_plan.
    request.surveys.assign(request.items.size(), ItemSurvey{});
    RecordStream s;
    if (!open_record_stream(s)) return c;
    std::vector<std::vector<std::string>> fields;
    // The loop goes over all records although only the first 1,000 are cached, because the plan is
    // drawn from the values of the whole set.
    for (std::int32_t id = 1; id <= static_cast<std::int32_t>(d.records); ++id) {
        std::int32_t length = 0;
        if (stream_record(s, id, length) != 0) break;
        for (int i = 1; i <= bench::survey_items; ++i)
            survey_value(request.surveys[static_cast<std::size_t>(i - 1)], stream_field(s, i), id, decomposed(i));
        // The raw fields are copied and kept for now: which variables they turn into is known only
        // once the plan is made.
        if (id <= cached_rows) {
            fields.emplace_back();
            for (int i = 1; i <= bench::survey_items; ++i) fields.back().emplace_back(stream_field(s, i));
        }
    }
    close_record_stream(s);
    c.plan = make_plan(request);
    for (const auto& record : fields) {
        std::vector<CachedValue> row;
        for (const Variable& v : c.plan.vars) {
            CachedValue value;
            // Items are 1-based, hence the - 1. A variable that belongs to no item gets an empty
            // field.
            const std::string& f = v.item > 0 ? record[static_cast<std::size_t>(v.item - 1)] : std::string();
            if (v.kind == VarKind::number) {
                value.missing = f.empty();
                // Parsing stops at the first character that does not belong to the number; an
                // empty field leaves the value at 0 and is marked missing above.
                std::from_chars(f.data(), f.data() + f.size(), value.number);
            } else if (v.kind == VarKind::text) {
                value.text = to_utf8(f);
            } else if (v.kind == VarKind::dummy) {
                value.missing = f.empty();
                // A dummy is 1 when its code occurs anywhere in the field: for code 'A', "AC"
                // gives 1 and "BC" gives 0. An empty field is missing rather than 0.
                value.number = f.find(static_cast<char>(v.code)) != std::string::npos ? 1 : 0;
            }
            row.push_back(value);
        }
        c.rows.push_back(std::move(row));
    }
    return c;
}

// ReadStat alone: the same plan's rows from memory into a file beside the export's.
void readstat_case(benchmark::State& state, StatFormat format) {
    const bench::SurveySet& d = bench::survey_set(state.range(0));
    // Filled before the fork, so the child inherits the rows in memory and the time holds only the
    // writing.
    const Cache& c = cached(d);
    if (c.rows.empty()) return state.SkipWithError("no rows");
    const std::string out = (d.dir / (std::string("ALONE") + extension_of(format))).string();
    child_case(state, d, [&] {
        OutputFile file;
        if (!open_output(file, out)) return 1;
        StatWriter w;
        StatFileSpec spec;
        spec.format = format;
        spec.rows = d.records;
        if (!begin_stat_file(w, c.plan, spec, file)) return 2;
        for (std::int64_t r = 0; r < d.records; ++r) {
            // The cached rows come round again after 1,000: row index 1000 takes cached row 0,
            // while its record ID goes on to 1001.
            const std::vector<CachedValue>& row = c.rows[static_cast<std::size_t>(r % cached_rows)];
            begin_row(w);
            for (std::size_t k = 0; k < c.plan.vars.size(); ++k) {
                const Variable& v = c.plan.vars[k];
                const CachedValue& value = row[k];
                if (v.kind == VarKind::record_id) {
                    put_integer(w, k, static_cast<std::int32_t>(r + 1));
                } else if (v.kind == VarKind::text) {
                    // Text is handled before the test for missing values, and the record ID before
                    // both, as neither uses that flag.
                    put_string_z(w, k, value.text.c_str(), value.text.size());
                } else if (value.missing) {
                    put_missing(w, k);
                } else if (v.kind == VarKind::dummy) {
                    put_integer(w, k, static_cast<std::int32_t>(value.number));
                } else {
                    put_number(w, k, value.number, {});
                }
            }
            if (!end_row(w)) return 3;
        }
        // The result is held so that the writer is freed whether or not the ending succeeded. The
        // output is committed only after a good ending.
        const bool ended = end_stat_file(w);
        free_stat_writer(w);
        return ended && commit_output(file) ? 0 : 4;
    });
}

// The maintenance CSV export (all items, Shift-JIS) of the same records.
void maintenance_csv_case(benchmark::State& state) {
    const bench::SurveySet& d = bench::survey_set(state.range(0));
    child_case(state, d, [&] {
        // The headless start runs inside the child, so it is part of the measured time, as the
        // export program's own start is in export_case.
        bench::start_headless(d);
        ItemFlags flags{};
        for (int i = 1; i <= bench::survey_items; ++i) flags[static_cast<std::size_t>(i)] = item_flag::selected;
        RecordStream stream;
        DosFile out;
        if (!open_record_stream(stream) || file_create(out, "C:\\MAINT.CSV") != io::ok) return 1;
        std::int32_t at = 0;
        const int rc =
            export_range(stream, {1, static_cast<std::int32_t>(d.records), &flags, true, false, "*"}, out, nullptr, at);
        close_record_stream(stream);
        return rc == walk::done && file_close(out) == io::ok ? 0 : 2;
    });
}

void BM_StatExport(benchmark::State& s, StatFormat f) { export_case(s, f); }
void BM_ReadStatAlone(benchmark::State& s, StatFormat f) { readstat_case(s, f); }
void BM_MaintenanceCsvExport(benchmark::State& s) { maintenance_csv_case(s); }

// Three iterations are fixed because each is a full run over up to 1,000,000 records; manual time
// takes the figure that child_case sets.
#define STAT_CASE(fn, name, format)     \
    BENCHMARK_CAPTURE(fn, name, format) \
        ->Arg(100000)                   \
        ->Arg(1000000)                  \
        ->UseManualTime()               \
        ->Iterations(3)                 \
        ->Unit(benchmark::kMillisecond)

STAT_CASE(BM_ReadStatAlone, sav, StatFormat::sav);
STAT_CASE(BM_StatExport, sav, StatFormat::sav);
STAT_CASE(BM_ReadStatAlone, dta, StatFormat::dta);
STAT_CASE(BM_StatExport, dta, StatFormat::dta);
STAT_CASE(BM_ReadStatAlone, zsav, StatFormat::zsav);
STAT_CASE(BM_StatExport, zsav, StatFormat::zsav);
STAT_CASE(BM_ReadStatAlone, xpt, StatFormat::xpt);
STAT_CASE(BM_StatExport, xpt, StatFormat::xpt);
// CSV has no ReadStat baseline here; the maintenance export below is its counterpart.
STAT_CASE(BM_StatExport, csv, StatFormat::csv);
BENCHMARK(BM_MaintenanceCsvExport)
    ->Arg(100000)
    ->Arg(1000000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
