// The record operations and the listing on the generated survey at 100,000 and 1,000,000 records, each
// beside a baseline timed in the same run (the machine is shared, so the ratios are the figures):
//   insert and delete of one middle ID   against a copy_file of the pointer file (syncs included);
//   a search that meets its match only at the last ID   against the streaming reader over the same item;
//   the listing of every record at 136/7 into a printer file   against the CSV export of all items.
// Each case's peak memory comes from a forked child (child_peak.h).
#include "entry/record_ops.h"

#include <cstdlib>
#include <filesystem>

#include <benchmark/benchmark.h>

#include "child_peak.h"
#include "datastore/data_file.h"
#include "datastore/record_stream.h"
#include "datastore/store_state.h"
#include "entry/printing_internal.h"
#include "jobkit/csv_format.h"
#include "machine/machine_services.h"
#include "maintenance/interchange_walk.h"
#include "maintenance/item_selection.h"
#include "program/file_utils.h"
#include "program/program_state.h"
#include "survey_runs.h"

namespace {

using namespace talyx;

// Sets up the state that each case relies on: the survey of the asked size, the program started
// headless on it, and a fixed free-space figure for drive C that does not vary with the host disk.
// The cases call it before their timed loop, so none of this enters their figures.
const bench::SurveySet& ready(std::int64_t records) {
    const bench::SurveySet& d = bench::survey_set(records);
    bench::start_headless(d);
    set_free_space_override('C', 0x7FFFFFFF);
    program().site.printer_width = 136;
    return d;
}

// Each pass copies onto the same target name, so the copies do not pile up on the drive.
void copy_pointers(benchmark::State& state) {
    ready(state.range(0));
    for (auto _ : state)
        if (!copy_file("C:\\SURVEY.EPS", "C:\\COPY.EPS")) state.SkipWithError("the copy failed");
}

// The middle ID is half the record count, for example 50,000 of 100,000. The delete that undoes
// each insert runs with the clock stopped, so every timed insert meets a data set of the same
// size.
void insert_middle(benchmark::State& state) {
    const auto middle = static_cast<std::int32_t>(state.range(0) / 2);
    ready(state.range(0));
    for (auto _ : state) {
        if (!insert_empty_records(middle, 1)) state.SkipWithError("the insert failed");
        state.PauseTiming();
        if (!delete_record(middle)) state.SkipWithError("the delete failed");
        state.ResumeTiming();
    }
    // Measured after the timed loop. The child pairs the insert with a delete because it works on
    // the same files as this process; the peak therefore covers both operations.
    state.counters["peak_KiB"] = static_cast<double>(
        bench::child_peak_kib([middle] { return insert_empty_records(middle, 1) && delete_record(middle); }));
}

// The mirror of insert_middle: here the insert is the untimed step, and it gives each timed delete
// an empty record to take out at the middle ID.
void delete_middle(benchmark::State& state) {
    const auto middle = static_cast<std::int32_t>(state.range(0) / 2);
    ready(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        if (!insert_empty_records(middle, 1)) state.SkipWithError("the insert failed");
        state.ResumeTiming();
        if (!delete_record(middle)) state.SkipWithError("the delete failed");
    }
}

// The item 1 pass of the streaming reader.
bool stream_item_one(std::int32_t records) {
    // The field choice is made once, after the stream is opened and before the first record is
    // read. IDs are 1-based and the pass ends early at the first nonzero status.
    RecordStream s;
    if (!open_record_stream(s)) return false;
    stream_only_fields(s, {1});
    std::size_t bytes = 0;
    bool ok = true;
    for (std::int32_t id = 1; id <= records && ok; ++id) {
        std::int32_t length = 0;
        ok = stream_record(s, id, length) == 0;
        bytes += stream_field(s, 1).size();
    }
    close_record_stream(s);
    // The summed field sizes are used for nothing else; handing them to the benchmark library
    // keeps the compiler from dropping the field reads.
    benchmark::DoNotOptimize(bytes);
    return ok;
}

void stream_pass(benchmark::State& state) {
    const bench::SurveySet& d = ready(state.range(0));
    for (auto _ : state)
        if (!stream_item_one(static_cast<std::int32_t>(d.records))) state.SkipWithError("read failed");
    bench::count_rates(state, d);
}

// Item 1 holds the ID: "equals" the last ID matches there only.
bool search_to_last(std::int32_t records) {
    // With 100,000 records the text is "100000", so the search has to pass 99,999 records before
    // its match.
    SearchSettings s;
    s.method = 2;
    s.text = std::to_string(records);
    std::int32_t found = 0;
    // Finding something is not enough: a match at an earlier ID would mean a shorter pass than the
    // one to be timed, so it counts as a failure.
    return search_records(s, 1, found) == SearchEnd::found && found == records;
}

void search_pass(benchmark::State& state) {
    const bench::SurveySet& d = ready(state.range(0));
    const auto records = static_cast<std::int32_t>(d.records);
    for (auto _ : state)
        if (!search_to_last(records)) state.SkipWithError("the search failed");
    bench::count_rates(state, d);
    state.counters["peak_KiB"] =
        static_cast<double>(bench::child_peak_kib([records] { return search_to_last(records); }));
}

// Selects every item by its 1-based number, so flag 0 stays clear, and exports IDs 1 to records in
// one call.
bool csv_export(std::int32_t records) {
    RecordStream stream;
    if (!open_record_stream(stream)) return false;
    DosFile out;
    if (file_create(out, "C:\\BENCH.CSV") != io::ok) return false;
    ItemFlags flags{};
    for (int i = 1; i <= bench::survey_items; ++i) flags[static_cast<std::size_t>(i)] = item_flag::selected;
    std::int32_t at = 0;
    const int rc = export_range(stream, {1, records, &flags, true, false, "*"}, out, nullptr, at);
    close_record_stream(stream);
    // The close comes first in the condition, so the file is closed even when the export ended
    // with another result than done.
    return file_close(out) == io::ok && rc == walk::done;
}

void export_baseline(benchmark::State& state) {
    const bench::SurveySet& d = ready(state.range(0));
    for (auto _ : state)
        if (!csv_export(static_cast<std::int32_t>(d.records))) state.SkipWithError("the export failed");
    bench::count_rates(state, d);
}

bool listing(const bench::SurveySet& d) {
    ListingRange r;
    r.first_id = 1;
    r.last_id = static_cast<std::int32_t>(d.records);
    r.data_width = 7;
    r.printer_width = 136;
    // A column takes 8 positions, one more than the data width of 7: (136 - 11) / 8 = 125 / 8,
    // which gives 15 whole columns.
    r.columns = (136 - 11) / 8;
    print_listing(r);
    // Closing belongs to the timed work, and it has to happen before the caller asks for the size
    // of the printer file.
    printer_close();
    return true;
}

void listing_136_7(benchmark::State& state) {
    const bench::SurveySet& d = ready(state.range(0));
    const std::filesystem::path sink = d.dir / "PRINTER.OUT";
    ::setenv("TALYX_PRINTER", sink.c_str(), 1);
    for (auto _ : state) {
        // The previous pass's output is removed off the clock, so each listing starts without a
        // file. The error code form keeps a missing file from throwing.
        state.PauseTiming();
        std::error_code ec;
        std::filesystem::remove(sink, ec);
        state.ResumeTiming();
        listing(d);
    }
    bench::count_rates(state, d);
    // Taken before the child below prints to the same file again, so it is the size left by the
    // last timed pass, in units of 1,000,000 bytes.
    state.counters["printed_MB"] = static_cast<double>(std::filesystem::file_size(sink)) / 1e6;
    state.counters["peak_KiB"] = static_cast<double>(bench::child_peak_kib([&d] { return listing(d); }));
    ::unsetenv("TALYX_PRINTER");
}

}  // namespace

// Real time is used throughout this list because waiting for the disk is part of the cost, and CPU
// time would leave it out.
BENCHMARK(copy_pointers)->Arg(100000)->Arg(1000000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(insert_middle)->Arg(100000)->Arg(1000000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(delete_middle)->Arg(100000)->Arg(1000000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(stream_pass)->Arg(100000)->Arg(1000000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(search_pass)->Arg(100000)->Arg(1000000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(export_baseline)->Arg(100000)->Arg(1000000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(listing_136_7)->Arg(100000)->Arg(1000000)->UseRealTime()->Unit(benchmark::kMillisecond);
