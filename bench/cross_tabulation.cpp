// The cross tabulation on the survey data set (bench/survey_records.h): the 2-way table of items 2 × 3,
// the 3-way table of items 2 × 3 × 4 with item 25 summarised, and a table reaching the overflow cell
// (the ID × item 2: every record a new key) in-process; `wc -l` of the same file for scale; and both
// tables through the program (main-menu C from the start key to the main menu) in a child process,
// whose peak resident memory comes from wait4. TALYX_BENCH_RECORDS sets the record count (default
// 1,000,000).
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "dos/dos_files.h"
#include "survey_runs.h"
#include "tabulation/cross_job.h"

namespace {

using namespace talyx;

// Builds the tables of one script into RESULT.TXT, the script written and stamped as the screen does.
void run_script(benchmark::State& state, const std::string& script) {
    const bench::SurveySet& d = bench::survey_set(bench::record_total());
    bench::start_headless(d);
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
    bench::count_rates(state, d);
}

const std::string two_way = "2\r\n3\r\n3\r\n3\r\n/END\r\n";
const std::string three_way = "2\r\n3\r\n3\r\n3\r\n4\r\n3\r\n25\r\n5\r\n1\r\n/NEXT\r\n/END\r\n";

void BM_Cross_2x3(benchmark::State& s) { run_script(s, two_way); }
void BM_Cross_2x3x4_Sum25(benchmark::State& s) { run_script(s, three_way); }
void BM_Cross_Overflow_IDx2(benchmark::State& s) { run_script(s, "1\r\n3\r\n2\r\n3\r\n/END\r\n"); }
void BM_WcL(benchmark::State& s) { bench::wc_l_case(s); }

// The reader alone on the slots of a table, without counting (bench::reader_only_case): what a table
// case takes beyond it is the counting of its cells.
void BM_ReaderOnly_2_3(benchmark::State& s) { bench::reader_only_case(s, {{2, 3}}); }
void BM_ReaderOnly_2_3_4_25(benchmark::State& s) { bench::reader_only_case(s, {{2, 3, 4, 25}}); }
void BM_ReaderOnly_1_2(benchmark::State& s) { bench::reader_only_case(s, {{1, 2}}); }
// Main-menu C with both tables (2 × 3, then 2 × 3 × 4 with 25 summarised) into RESULT.TXT.
void BM_Program_Cross_Both(benchmark::State& s) {
    bench::program_case(s, "C2<RET>33<RET>3<F5>2<RET>33<RET>34<RET>325<RET>51<F10><RET><RET>3<RET>x<ESC>y");
}

BENCHMARK(BM_Cross_2x3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cross_2x3x4_Sum25)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cross_Overflow_IDx2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WcL)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReaderOnly_2_3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReaderOnly_2_3_4_25)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReaderOnly_1_2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Program_Cross_Both)->Arg(100'000)->Arg(1'000'000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
