// The outside tools the tabulation is measured against, on the same survey data file in the same run:
// gawk and mawk doing what main-menu S and C do (frequencies of items as they are, sum and mean,
// one-character decomposition plus rank counts, the two cross tables), in the C locale (bytes, not
// characters: their fastest). Each case runs one shell command per iteration (wall time); a tool that is
// not installed skips its case. GNU datamash refuses empty values: it reads a copy of the file with NA
// in every empty value (made once, outside the timing), which it skips.
#include <stdlib.h>

#include <cstdlib>
#include <string>

#include <benchmark/benchmark.h>

#include "survey_runs.h"

namespace {

bool installed(const std::string& tool) {
    return std::system(("command -v " + tool + " > /dev/null 2>&1").c_str()) == 0;
}

// Runs `program` (the survey's data file stands where {} is), output to /dev/null.
void peer_case(benchmark::State& state, const std::string& tool, const std::string& program) {
    if (!installed(tool)) {
        state.SkipWithError((tool + " is not installed").c_str());
        return;
    }
    const bench::SurveySet& d = bench::survey_set(bench::record_total());
    const std::string file = "'" + (d.dir / "SURVEY.RSD").string() + "'";
    std::string command;
    for (std::size_t i = 0; i < program.size(); ++i)
        if (program.compare(i, 2, "{}") == 0) {
            command += file;
            ++i;
        } else {
            command += program[i];
        }
    command += " > /dev/null";
    ::setenv("LC_ALL", "C", 1);  // the tools at their fastest: bytes, not characters
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError((tool + " failed").c_str());
    bench::count_rates(state, d);
}

const std::string as_is_5 =
    " -F, '{a[$2]++; b[$3]++; c[$12]++; d[$24]++; e[$26]++}"
    " END {for (k in a) print 2, k, a[k]; for (k in b) print 3, k, b[k]; for (k in c) print 12, k, c[k];"
    " for (k in d) print 24, k, d[k]; for (k in e) print 26, k, e[k]}' {}";
const std::string sum_mean_24_25 =
    " -F, '$24 != \"\" {s1 += $24; n1++} $25 != \"\" {s2 += $25; n2++}"
    " END {print s1, s1 / n1, s2, s2 / n2}' {}";
const std::string decomposition_12_rank_20 =
    " -F, '{n = length($12); for (i = 1; i <= n; i++) d[substr($12, i, 1)]++}"
    " END {for (k in d) print k, d[k]}' {}; TOOL -F, '{n = length($20); for (i = 1; i <= n; i++)"
    " r[substr($20, i, 1) \"/\" i]++} END {for (k in r) print k, r[k]}' {}";
const std::string cross_tables =
    " -F, '{c[$2 \"/\" $3]++; k = $2 \"/\" $3 \"/\" $4; n[k]++; if ($25 != \"\") {m[k]++; s[k] += $25;"
    " q[k] += $25 * $25}} END {for (k in c) print k, c[k]; for (k in n) print k, n[k], m[k], s[k], q[k]}' {}";

std::string with_tool(const std::string& tool, const std::string& program) {
    std::string p = tool + program;
    for (std::size_t at = p.find("TOOL"); at != std::string::npos; at = p.find("TOOL", at)) p.replace(at, 4, tool);
    return p;
}

void BM_Peer_AsIs5(benchmark::State& s, const char* tool) { peer_case(s, tool, with_tool(tool, as_is_5)); }
void BM_Peer_SumMean_24_25(benchmark::State& s, const char* tool) {
    peer_case(s, tool, with_tool(tool, sum_mean_24_25));
}
void BM_Peer_Datamash_SumMean_24_25(benchmark::State& s) {
    if (!installed("datamash")) {
        s.SkipWithError("datamash is not installed");
        return;
    }
    const bench::SurveySet& d = bench::survey_set(bench::record_total());
    const std::string copy = (d.dir / "SURVEY_NA.CSV").string();
    const std::string make_copy =
        "sed -e 's/,,/,NA,/g' -e 's/,,/,NA,/g' '" + (d.dir / "SURVEY.RSD").string() + "' > '" + copy + "'";
    if (std::system(make_copy.c_str()) != 0) {
        s.SkipWithError("the copy with NA could not be made");
        return;
    }
    peer_case(s, "datamash", "datamash -t, --narm sum 24 mean 24 sum 25 mean 25 < '" + copy + "'");
}
void BM_Peer_Decomposition_12_Rank_20(benchmark::State& s, const char* tool) {
    peer_case(s, tool, with_tool(tool, decomposition_12_rank_20));
}
void BM_Peer_CrossTables(benchmark::State& s, const char* tool) { peer_case(s, tool, with_tool(tool, cross_tables)); }
void BM_Peer_WcL(benchmark::State& s) { bench::wc_l_case(s); }

BENCHMARK_CAPTURE(BM_Peer_AsIs5, gawk, "gawk")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Peer_AsIs5, mawk, "mawk")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Peer_SumMean_24_25, gawk, "gawk")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Peer_SumMean_24_25, mawk, "mawk")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Peer_Datamash_SumMean_24_25)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Peer_Decomposition_12_Rank_20, gawk, "gawk")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Peer_Decomposition_12_Rank_20, mawk, "mawk")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Peer_CrossTables, gawk, "gawk")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Peer_CrossTables, mawk, "mawk")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Peer_WcL)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
