// The program against the outside tools on the same tasks, files and minutes (`make bench-peers`): the
// survey of survey_records.h at each size, main-menu S and C run headless under key scripts, and gawk,
// mawk, GNU datamash and DuckDB (through its Node API, when tools/bench_peers.sh installed it) doing the
// same work, each run as a whole process, in a random order per round, with all the cores, on two cores
// and on one (taskset, whose mask the program counts as its cores). The first round of each leg checks
// that every tool's counts agree with the program's RESULT.TXT. Before the tasks of each leg, the CSV and
// text exports against iconv, cat and dd (export_rows). Prints one table of medians, ratios, peak memory,
// the load and the CPU steal. --works chooses the tasks, the exports or both.
//
//   bench_peers [--records=100000,1000000,10000000] [--rounds=5] [--legs=all,2,1] [--duckdb=DIR]
//               [--work=DIR] [--keep] [--works=tasks,exports]
// Without arguments: 100,000 records, 3 rounds, all cores (a quick look, as `make bench` runs it).
#include <sched.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "survey_records.h"

namespace {

namespace fs = std::filesystem;

// These defaults are the quick look without arguments. parse swaps records, rounds and legs for
// longer lists as soon as one argument is given, so a changed default here shows only in a bare
// run.
struct Options {
    std::vector<long long> records = {100000};
    int rounds = 3;
    std::vector<std::string> legs = {"all"};
    std::string duckdb;  // the folder holding node_modules/@duckdb/node-api
    fs::path work = fs::temp_directory_path();
    bool keep = false;                                      // the data and every output kept for a look at a difference
    // main compares these names as exact strings, so a misspelt one simply selects nothing.
    std::vector<std::string> works = {"tasks", "exports"};  // the tabulation tasks, the exports against iconv
};

// Empty parts are dropped: "1,,2" gives 1 and 2, and an empty string gives an empty list.
std::vector<std::string> split(const std::string& s, char by) {
    std::vector<std::string> out;
    std::stringstream in(s);
    for (std::string part; std::getline(in, part, by);)
        if (!part.empty()) out.push_back(part);
    return out;
}

// One argument of whatever kind, --keep alone included, first switches to the three sizes, 5
// rounds and three legs; the options then replace these one by one. An argument that matches no
// option is passed over without a message.
Options parse(int argc, char** argv) {
    Options o;
    if (argc > 1) {
        o.records = {100000, 1000000, 10000000};
        o.rounds = 5;
        o.legs = {"all", "2", "1"};
    }
    for (int k = 1; k < argc; ++k) {
        const std::string a = argv[k];
        // Gives the text after "--name=", or an empty string when the argument is another option.
        // "--work=" with nothing behind it therefore counts as not given and leaves the default.
        auto value = [&](const char* name) {
            const std::string prefix = std::string("--") + name + "=";
            return a.rfind(prefix, 0) == 0 ? a.substr(prefix.size()) : std::string();
        };
        if (const std::string v = value("records"); !v.empty()) {
            o.records.clear();
            for (const std::string& n : split(v, ',')) o.records.push_back(std::atoll(n.c_str()));
        } else if (const std::string r = value("rounds"); !r.empty()) {
            // atoi gives 0 for text that is no number, and the lower bound of 1 keeps at least the
            // first round, the one whose counts are checked.
            o.rounds = std::max(1, std::atoi(r.c_str()));
        } else if (const std::string l = value("legs"); !l.empty()) {
            o.legs = split(l, ',');
        } else if (const std::string d = value("duckdb"); !d.empty()) {
            o.duckdb = d;
        } else if (const std::string w = value("work"); !w.empty()) {
            o.work = w;
        } else if (const std::string ws = value("works"); !ws.empty()) {
            o.works = split(ws, ',');
        } else if (a == "--keep") {
            o.keep = true;
        }
    }
    return o;
}

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// "command -v" is built into the shell, so the lookup goes through std::system; exit status 0
// means the tool was found on the PATH.
bool installed(const std::string& tool) {
    return std::system(("command -v " + tool + " > /dev/null 2>&1").c_str()) == 0;
}

// ---- The tasks ----

std::string marks(std::initializer_list<int> items) {
    // One key per item of the survey, in item order: <F1> for a chosen one, <DOWN> for another.
    // {2, 3} begins <DOWN><F1><F1><DOWN>. No <DOWN> follows an <F1>, so the script counts on <F1>
    // moving to the next item by itself.
    std::string keys;
    for (int item = 1; item <= bench::survey_items; ++item)
        keys += std::find(items.begin(), items.end(), item) != items.end() ? "<F1>" : "<DOWN>";
    return keys + "<F10>x";
}

// One way of doing a task: a shell command ({} is the data file, {NA} its copy with NA for datamash,
// {OUT} the output file) whose output reads as the task's canonical lines.
struct Runner {
    std::string name;
    std::string command;
};

// A task is known by its index in the list that tasks() returns: tool_lines, program_lines and
// agrees choose their rules by that number, and the DuckDB script gets it as a letter.
struct Task {
    std::string name;
    std::string keys;  // the program's key script
    std::vector<Runner> tools;
};

// An empty value is a key like the others. Its line comes out as "2  7", with two blanks around
// nothing, and program_lines builds the same two blanks for the program's line of empty values.
const char* const awk_as_is =
    " -F, '{a[$2]++; b[$3]++; c[$12]++; d[$24]++; e[$26]++} END {for (k in a) print 2, k, a[k];"
    " for (k in b) print 3, k, b[k]; for (k in c) print 12, k, c[k]; for (k in d) print 24, k, d[k];"
    " for (k in e) print 26, k, e[k]}' {} > {OUT}";
// Empty fields are left out of count and sum, as a valid count needs. The mean is printed too, but
// tool_lines drops it before the comparison.
const char* const awk_sum_mean =
    " -F, '$24 != \"\" {s1 += $24; n1++} $25 != \"\" {s2 += $25; n2++}"
    " END {printf \"24 %d %.1f %.6f\\n25 %d %.1f %.6f\\n\", n1, s1, s1 / n1, n2, s2, s2 / n2}' {} > {OUT}";
// m[k] and s[k] stay unset in a cell whose records all have an empty field 25; awk prints them as
// 0 and 0.0, the values program_lines starts a 3-way cell with.
const char* const awk_cross =
    " -F, '{c[$2 \"/\" $3]++; k = $2 \"/\" $3 \"/\" $4; n[k]++; if ($25 != \"\") {m[k]++; s[k] += $25}}"
    " END {for (k in c) print \"2x3\", k, c[k]; for (k in n) printf \"2x3x4 %s %d %d %.1f\\n\", k, n[k], m[k],"
    " s[k]}' {} > {OUT}";
// Two passes, because the program runs two jobs here. The first pass costs its time but writes to
// /dev/null, as the comparison covers only the rank. There "AB" counts as A/1 and B/2, and an
// empty field under the empty key. TOOL marks where the second awk's name goes.
const char* const awk_decomposition_rank =
    " -F, '{n = length($12); for (i = 1; i <= n; i++) d[substr($12, i, 1)]++} END {for (k in d) print 12, k,"
    " d[k]}' {} > /dev/null && TOOL -F, '{n = length($20); if (n == 0) r[\"\"]++; for (i = 1; i <= n; i++)"
    " r[substr($20, i, 1) \"/\" i]++} END {for (k in r) print 20, k, r[k]}' {} > {OUT}";

// Puts the tool's name in front of the awk program and in place of each TOOL inside it. The search
// resumes at the replaced spot itself, so a name that contains TOOL would keep the loop going
// forever.
std::string with_tool(const std::string& tool, const char* program) {
    std::string p = tool + program;
    for (std::size_t at = p.find("TOOL"); at != std::string::npos; at = p.find("TOOL", at)) p.replace(at, 4, tool);
    return p;
}

// The order of the four entries is fixed by the code around it: index 0 to 3 selects the awk
// program below, the DuckDB letter and the parsing rules. A new task in the middle would shift all
// of these.
std::vector<Task> tasks(const Options& o) {
    std::vector<Task> out = {
        {"S as-is, 5 items", "S3<RET><RET>3<RET>" + marks({2, 3, 12, 24, 26}) + "<ESC>y", {}},
        {"S sum and mean of 2 items", "S51<RET><RET>3<RET>" + marks({24, 25}) + "<ESC>y", {}},
        {"C, a 2-way and a 3-way table with a sum",
         "C2<RET>33<RET>3<F5>2<RET>33<RET>34<RET>325<RET>51<F10><RET><RET>3<RET>x<ESC>y",
         {}},
        {"S decomposition and rank",
         "S1<RET><RET>3<RET>" + marks({12}) + "S2<RET><RET>3<RET>" + marks({20}) + "<ESC>y",
         {}},
    };
    // In the order of the tasks above, since the loop below pairs them by index.
    const char* const programs[] = {awk_as_is, awk_sum_mean, awk_cross, awk_decomposition_rank};
    for (const char* tool : {"gawk", "mawk"})
        if (installed(tool))
            for (std::size_t t = 0; t < out.size(); ++t) out[t].tools.push_back({tool, with_tool(tool, programs[t])});
    // datamash joins only the sum and mean task. It prints six numbers on one comma-separated
    // line; tr puts each on its own line, paste joins them by threes into two lines, and awk puts
    // 24 before the first and 25 before the second. --narm skips the NA values, hence the copy of
    // the data with NA in the empty fields.
    if (installed("datamash"))
        out[1].tools.push_back(
            {"datamash",
             "datamash -t, --narm count 24 sum 24 mean 24 count 25 sum 25 mean 25 < {NA} | tr , '\\n' "
             "| paste -d' ' - - - | awk '{printf \"%d %d %.1f %.6f\\n\", NR == 1 ? 24 : 25, $1, $2, "
             "$3}' > {OUT}"});
    // The script takes its task as a letter, 'a' plus the index, so t = 2 asks for the SQL under
    // c.
    if (!o.duckdb.empty())
        for (std::size_t t = 0; t < out.size(); ++t)
            out[t].tools.push_back({"DuckDB", "node {WORK}/duck.js " + std::string(1, static_cast<char>('a' + t)) +
                                                  " {} " + o.duckdb + " > {OUT}"});
    return out;
}

// The DuckDB side: the same four tasks in SQL over the data file, printing the same lines as the awk
// programs.
const char* const duck_script = R"JS(
const [task, file, where] = process.argv.slice(2);
const { DuckDBInstance } = require(where + '/node_modules/@duckdb/node-api');
const cols = [];
for (let i = 1; i <= 41; i++) cols.push(`'c${i}': 'VARCHAR'`);
const src = `read_csv('${file}', delim=',', header=false, quote='', escape='', auto_detect=false, ` +
  `null_padding=true, columns={${cols.join(', ')}})`;
const sql = {
  a: [2, 3, 12, 24, 26].map(i => `SELECT ${i} AS i, coalesce(c${i}, '') AS k, count(*) AS n FROM t GROUP BY k`)
       .join(' UNION ALL '),
  b: `SELECT 24, count(c24), sum(c24::DOUBLE), avg(c24::DOUBLE) FROM t UNION ALL
      SELECT 25, count(c25), sum(c25::DOUBLE), avg(c25::DOUBLE) FROM t`,
  c: `SELECT '2x3', coalesce(c2, '') || '/' || coalesce(c3, ''), count(*), NULL, NULL FROM t GROUP BY 2 UNION ALL
      SELECT '2x3x4', coalesce(c2, '') || '/' || coalesce(c3, '') || '/' || coalesce(c4, ''), count(*), count(c25),
      coalesce(sum(c25::DOUBLE), 0) FROM t GROUP BY 2`,
  d: `SELECT 12, ch, count(*) FROM (SELECT unnest(string_split(c12, '')) AS ch FROM t WHERE c12 IS NOT NULL)
      GROUP BY ch;
      SELECT 20, CASE WHEN c20 IS NULL THEN '' ELSE substr(c20, p, 1) || '/' || p END AS k, count(*)
      FROM t, range(1, greatest(length(coalesce(c20, '')), 1) + 1) AS r(p) GROUP BY k`,
}[task];
(async () => {
  const db = await DuckDBInstance.create(':memory:');
  const con = await db.connect();
  await con.run(`CREATE VIEW t AS SELECT * FROM ${src}`);
  const parts = sql.split(';').filter(s => s.trim());
  let rows = [];
  for (const part of parts) rows = (await con.runAndReadAll(part)).getRows();
  const lines = rows.map(r => {
    const v = r.map(x => x === null ? '' : typeof x === 'bigint' ? x.toString() : x);
    if (task === 'b') return `${v[0]} ${v[1]} ${Number(v[2]).toFixed(1)} ${Number(v[3]).toFixed(6)}`;
    if (task === 'c' && v[0] === '2x3x4') return `${v[0]} ${v[1]} ${v[2]} ${v[3]} ${Number(v[4]).toFixed(1)}`;
    return `${v[0]} ${v[1]} ${v[2]}`;
  });
  process.stdout.write(lines.join('\n') + '\n');
})();
)JS";

// ---- The checks: every output as a set of canonical lines ----

std::string trimmed(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\r')) s.pop_back();
    // The end is stripped first, so a string of blanks alone is already empty here and the result
    // is empty too.
    std::size_t a = 0;
    while (a < s.size() && s[a] == ' ') ++a;
    return s.substr(a);
}

std::string fixed(double v, int places) {
    char b[64];
    std::snprintf(b, sizeof b, "%.*f", places, v);
    return b;
}

// The tools' lines, their numbers written alike (awk prints 1e+06 style numbers for large counts).
std::set<std::string> tool_lines(const std::string& text, std::size_t task) {
    // A set, because awk's loops over its arrays and SQL's grouping give the lines in no fixed
    // order; here they come out sorted.
    std::set<std::string> out;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) continue;
        std::vector<std::string> f;
        std::size_t at = 0;
        // Each single blank ends a field, so two in a row enclose an empty one: "2  5" splits into
        // 2, nothing and 5, and is joined again below with both blanks. Skipping runs of blanks
        // would lose the lines of empty values.
        for (std::size_t sp; (sp = line.find(' ', at)) != std::string::npos; at = sp + 1)
            f.push_back(line.substr(at, sp - at));
        f.push_back(line.substr(at));
        // The fourth field, the mean, is dropped, since program_lines gives only item, valid count
        // and sum: "24 90 1234.5 13.716667" becomes "24 90 1234.5".
        if (task == 1 && f.size() == 4) {
            out.insert(f[0] + " " + f[1] + " " + fixed(std::atof(f[2].c_str()), 1));
            continue;
        }
        if (task == 3 && f[0] == "12") continue;  // the program's file keeps only the last job (the rank)
        std::string joined;
        for (std::size_t k = 0; k < f.size(); ++k) joined += (k ? " " : "") + f[k];
        out.insert(joined);
    }
    return out;
}

// The program's RESULT.TXT (Shift-JIS) in the same lines.
std::set<std::string> program_lines(const std::string& text, std::size_t task) {
    const std::string item_mark = "\x8D\x80\x96\xDA";                 // 項目
    const std::string empty_mark = "\x8B\xF3\x82\xCC";                // 空の (empty values)
    const std::string valid_mark = "\x97\x4C\x8C\xF8";                // 有効 (valid values)
    const std::string sum_mark = "\x8D\x87\x20\x20\x20\x20\x8C\x76";  // 合    計
    std::set<std::string> out;
    std::stringstream in(text);
    // These carry over from line to line: item holds the last item heading, valid waits for the
    // sum line after it, and key, count, valid and sum describe the 3-way cell still open.
    std::string item, key, count, valid, sum;
    bool three_way = false;
    // A 3-way cell has its valid count and sum on lines of their own after the cell's line, so it
    // is complete only when the next cell begins or the text ends. Clearing three_way keeps it
    // from being written twice.
    auto flush_cell = [&] {
        if (three_way) out.insert("2x3x4 " + key + " " + count + " " + valid + " " + fixed(std::atof(sum.c_str()), 1));
        three_way = false;
    };
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    // The search for a blank or '=' starts at byte 4, behind the four bytes of a two-character
    // mark; the number then begins at the first digit or minus sign. Without one the result is
    // empty.
    auto number_after = [](const std::string& line) {
        std::size_t p = line.find_first_of("0123456789-", line.find_first_of(" =", 4));
        return p == std::string::npos ? std::string() : trimmed(line.substr(p));
    };
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const std::string& line = lines[k];
        // An item heading sets the item for the lines that follow. Its number stands between the
        // mark and the ')': with the ')' at byte 6 it is the two bytes from 4 on. The cross table
        // carries its keys in the cells, so task 2 leaves headings alone.
        if (task != 2 && line.rfind(item_mark, 0) == 0) {
            item = trimmed(line.substr(item_mark.size(), line.find(')') - item_mark.size()));
            continue;
        }
        if (task == 0 || task == 3) {
            if (line.rfind(empty_mark, 0) == 0) {
                // Two blanks around an empty value, the line awk prints for an empty key.
                out.insert(item + "  " + number_after(line));
                continue;
            }
            const std::size_t sp = line.find(' ');
            // A table line is a value at the left edge, a blank and a count; a line with no blank,
            // or with one at its start, cannot be that.
            if (sp == std::string::npos || sp == 0 || line.find('\xDE') != std::string::npos) continue;
            const std::string value = line.substr(0, sp), n = trimmed(line.substr(sp));
            // What follows the value must be digits alone, which sorts out headings and other text
            // that happens to contain a blank.
            if (n.empty() || n.find_first_not_of("0123456789") != std::string::npos) continue;
            if (task == 0) {
                // The values past the most the table lists are counted together as "その他".
                out.insert(item + " " + (value == "\x82\xBB\x82\xCC\x91\xBC" ? std::string("*others*") : value) + " " +
                           n);
            } else {  // "1***": the character at the position of the one that is no '*'
                // The place counts from 1, as in the awk program: "1***" gives 1/1 and "**3*"
                // gives 3/3.
                const std::size_t pos = value.find_first_not_of('*');
                out.insert(item + " " + value.substr(pos, 1) + "/" + std::to_string(pos + 1) + " " + n);
            }
        } else if (task == 1) {
            // The valid count must be read before the sum line of the same item, because the sum
            // line writes out both.
            if (line.find(valid_mark) != std::string::npos) valid = number_after(line);
            if (line.find(sum_mark) != std::string::npos)
                out.insert(item + " " + valid + " " + fixed(std::atof(number_after(line).c_str()), 1));
        } else {
            // A cell "k1/k2 = n" (a blank for an empty value), then for the 3-way table its counts and sum.
            const std::size_t eq = line.find(" = ");
            if (eq == std::string::npos) continue;
            std::string head = line.substr(0, eq);
            // A '/' before the " = " marks a cell. Lines starting with the item mark are kept out,
            // as a '/' in an item's heading would otherwise pass for a key.
            if (head.find('/') != std::string::npos && line.rfind(item_mark, 0) != 0) {
                // Before key and count are overwritten, or the cell before would go out under this
                // one's key.
                flush_cell();
                key.clear();
                std::size_t at = 0, parts = 1;
                // parts is one more than the number of slashes. "1/ /3" has three parts and
                // becomes "1//3", the blank for an empty value trimmed away, as awk joins its
                // fields.
                for (std::size_t sl; (sl = head.find('/', at)) != std::string::npos; at = sl + 1, ++parts)
                    key += trimmed(head.substr(at, sl - at)) + "/";
                key += trimmed(head.substr(at));
                count = trimmed(line.substr(eq + 3));
                three_way = parts == 3;
                // A cell with no valid or sum line keeps these zeros and so matches awk's 0 and
                // 0.0.
                valid = "0";
                sum = "0";
                // A 2-way cell is complete on its one line and goes out at once.
                if (!three_way) out.insert("2x3 " + key + " " + count);
            } else if (three_way && line.find(valid_mark) != std::string::npos) {
                valid = trimmed(line.substr(eq + 3));
            } else if (three_way && line.find(sum_mark) != std::string::npos) {
                sum = trimmed(line.substr(eq + 3));
            }
        }
    }
    // The last 3-way cell has no cell after it to write it out.
    flush_cell();
    return out;
}

// Whether a tool's lines agree with the program's: the same lines, but that the program's as-is table
// counts the values past the most it lists as one ("*others*"), which the tool's remaining values sum to.
bool agrees(const std::string& program_text, const std::string& tool_text, std::size_t task) {
    // Both texts were written from sorted sets, so equal contents are equal strings, whatever
    // order the tools printed in.
    if (task != 0) return program_text == tool_text;
    std::map<std::string, std::map<std::string, long long>> mine, theirs;
    auto read = [](const std::string& text, auto& into) {
        std::stringstream in(text);
        for (std::string line; std::getline(in, line);) {
            // The item ends at the first blank and the count starts after the last, so the value
            // between may be empty or hold blanks itself: in "2  5" it is the empty string.
            const std::size_t a = line.find(' '), b = line.rfind(' ');
            if (a == std::string::npos || a == b) continue;
            into[line.substr(0, a)][line.substr(a + 1, b - a - 1)] = std::atoll(line.substr(b + 1).c_str());
        }
    };
    read(program_text, mine);
    read(tool_text, theirs);
    if (mine.size() != theirs.size()) return false;
    for (auto& [item, counts] : mine) {
        auto& tool = theirs[item];
        // Adds up the tool's values that the program did not list. If the program has A 5 and
        // *others* 7, a tool with A 5, B 4 and C 3 agrees, as 4 + 3 is 7.
        long long others = 0;
        for (const auto& [value, n] : tool)
            if (!counts.count(value)) others += n;
        if (others != 0 || counts.count("*others*")) {
            // Without an *others* line the lookup creates one with 0, which differs from the
            // tool's rest, so a value the program lacks counts as a disagreement.
            if (counts["*others*"] != others) return false;
            // Taken out before the loop below, which looks up each remaining value among the
            // tool's and would not find this one.
            counts.erase("*others*");
        }
        for (const auto& [value, n] : counts)
            if (!tool.count(value) || tool.at(value) != n) return false;
    }
    return true;
}

// ---- Running whole processes ----

struct Run {
    double seconds = 0;
    long peak_kib = 0;
    bool ok = false;
};

// Runs the command in a forked /bin/sh and takes its time from before the fork until it is reaped,
// so starting the process counts for the program and the tools alike.
Run run_shell(const std::string& command) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        // Reached only when the shell could not be started. _exit leaves the output buffers copied
        // from the parent unflushed, so table rows are not printed twice.
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    // wait4 also gives the child's resource use. On Linux ru_maxrss is in KiB and is the largest
    // single process among the shell and the descendants it waited for, not their sum.
    wait4(pid, &status, 0, &usage);
    Run r;
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.peak_kib = usage.ru_maxrss;
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return r;
}

// The search goes on behind the inserted text, so a replacement that contains the searched text is
// not replaced again.
std::string replaced(std::string s, const std::string& what, const std::string& by) {
    for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + by.size()))
        s.replace(at, what.size(), by);
    return s;
}

// The CPUs of this process's mask: the legs' taskset lists take the first ones.
std::vector<int> allowed_cpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> cpus;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        for (int c = 0; c < CPU_SETSIZE; ++c)
            if (CPU_ISSET(c, &set)) cpus.push_back(c);
    return cpus;
}

// The mask need not begin at CPU 0: with CPUs 4, 5 and 6 allowed, leg "2" gives "taskset -c 4,5 ".
// A leg larger than the mask takes all of it. The blank at the end lets callers put the command
// straight behind.
std::string leg_prefix(const std::string& leg, const std::vector<int>& cpus) {
    if (leg == "all") return "";
    const auto n = static_cast<std::size_t>(std::atoi(leg.c_str()));
    std::string list;
    for (std::size_t k = 0; k < n && k < cpus.size(); ++k) list += (k ? "," : "") + std::to_string(cpus[k]);
    return "taskset -c " + list + " ";
}

double load_average() {
    double l = 0;
    std::ifstream("/proc/loadavg") >> l;
    return l;
}

// Steal and all CPU time from /proc/stat, in ticks.
std::pair<long long, long long> steal_ticks() {
    std::ifstream in("/proc/stat");
    std::string cpu;
    long long v[10] = {};
    in >> cpu;
    long long total = 0;
    for (long long& x : v) {
        in >> x;
        total += x;
    }
    // The eighth number of the "cpu" line is the steal time. Both values count up from boot, so
    // callers take the difference of two readings.
    return {v[7], total};
}

// Takes a copy, as it sorts. {1, 2, 3, 10} gives 2.5; with no times the result is NaN, which main
// tests for when it seeks the fastest tool.
double median(std::vector<double> v) {
    if (v.empty()) return NAN;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The program run headless in dir under a key script, with the command's prefix (taskset).
std::string program_command(const std::string& program, const fs::path& dir, const std::string& keys,
                            const std::string& prefix) {
    // Every call rewrites the one keys.txt of the folder, so a command must be run before the next
    // is built; two built in advance would both run the later script.
    std::ofstream(dir / "keys.txt", std::ios::binary) << keys;
    // env -i leaves the program just the variables named here, so settings of the calling shell
    // cannot change a run. Drive C: is the survey's folder, where RESULT.TXT and the exports are
    // then found.
    return "cd '" + dir.string() + "' && exec env -i TALYX_DISPLAY=headless TALYX_DRIVES=C=" + dir.string() +
           " TALYX_PROGRAM_DIR=" + (dir / "PROG").string() + " TALYX_KEYS=" + (dir / "keys.txt").string() +
           " TALYX_BELL=off " + prefix + program + " < /dev/null > /dev/null";
}

// The exports against iconv and cat: the program's CSV export of every item of every record (main menu
// 3, 4; F6 chooses all), iconv from Shift-JIS to UTF-8 over a copy of that file's bytes (into a file, as
// the export writes one), the text export, cat of the data file from the page cache, and dd of the CSV's
// bytes into a new file in writes of 1 MiB as the export makes them (what writing the output alone takes),
// each a whole process in a random order per round. An export's and iconv's old file is removed outside the timing
// (the export would ask whether to overwrite it, and truncating 127 MB waits for the device here). Prints
// the rows of the table.
bool export_rows(const std::string& program, const fs::path& dir, const std::string& prefix, long long records,
                 const std::string& leg, int rounds, std::mt19937& shuffle_seed) {
    const std::string csv_keys = "34<RET><RET><RET><F6><F10><ESC><ESC>y";
    const std::string text_keys = "36<RET><RET><RET><F6><F10><RET><ESC><ESC>y";
    const fs::path csv = dir / "SURVEY.CSV", text = dir / "SURVEY.TXT", copy = dir / "EXPORT.CSV";
    std::error_code ec;
    fs::remove(csv, ec);
    // An untimed first export. Its copy is the input of iconv and dd, and its size is what each
    // timed CSV export must reach.
    bool ok = run_shell(program_command(program, dir, csv_keys, prefix)).ok && fs::exists(csv);
    fs::copy_file(csv, copy, fs::copy_options::overwrite_existing, ec);
    ok = ok && !ec;
    // The rates of all rows use the size of the data file, also for iconv's and dd's work on the
    // CSV, so they can be compared with each other.
    const double bytes = static_cast<double>(fs::file_size(dir / "SURVEY.RSD"));
    // The last name, works, is the number of entries and sizes the arrays below.
    enum Work { csv_export, iconv, text_export, cat, write_only, works };
    const fs::path written = dir / "EXPORT.DD";
    // The entries of the two exports stay empty: building their commands writes keys.txt, so that
    // waits until just before each run.
    const std::string commands[works] = {
        "",
        "LC_ALL=C " + prefix + "iconv -f cp932 -t utf-8 '" + copy.string() + "' > '" + (dir / "EXPORT.UTF8").string() +
            "'",
        "", prefix + "cat '" + (dir / "SURVEY.RSD").string() + "' > /dev/null",
        prefix + "dd if='" + copy.string() + "' of='" + written.string() + "' bs=1M status=none"};
    std::vector<double> times[works];
    long peak[works] = {};
    std::vector<int> order = {csv_export, iconv, text_export, cat, write_only};
    const double load_before = load_average();
    const auto steal_before = steal_ticks();
    for (int round = 0; round < rounds && ok; ++round) {
        std::shuffle(order.begin(), order.end(), shuffle_seed);
        for (const int w : order) {
            std::string command = commands[w];
            // Each work's own output goes first. cat writes no file and falls to the last case,
            // where removing iconv's output does no harm. The sync after it flushes earlier writes
            // before the clock starts.
            fs::remove(w == csv_export    ? csv
                       : w == text_export ? text
                       : w == write_only  ? written
                                          : dir / "EXPORT.UTF8",
                       ec);
            ::sync();
            if (w == csv_export || w == text_export) {
                command = program_command(program, dir, w == csv_export ? csv_keys : text_keys, prefix);
            }
            const Run run = run_shell(command);
            // A CSV export of another size than the first one fails even if the program exits with
            // 0. The text export is judged by its exit status alone.
            if (!run.ok || (w == csv_export && fs::file_size(csv, ec) != fs::file_size(copy))) {
                std::cerr << "bench_peers: failed: " << command << "\n";
                ok = false;
                break;
            }
            times[w].push_back(run.seconds);
            peak[w] = std::max(peak[w], run.peak_kib);
        }
    }
    const auto steal_after = steal_ticks();
    // The steal as a share of all ticks during the rounds: 30 of 1500 give 2.0 %. If the counter
    // did not move, 0 stands in for a division by zero.
    const double steal = steal_after.second > steal_before.second
                             ? 100.0 * static_cast<double>(steal_after.first - steal_before.first) /
                                   static_cast<double>(steal_after.second - steal_before.second)
                             : 0;
    char load[64];
    std::snprintf(load, sizeof load, "%.1f-%.1f, %.1f %%", load_before, load_average(), steal);
    const double csv_s = median(times[csv_export]), iconv_s = median(times[iconv]), text_s = median(times[text_export]),
                 cat_s = median(times[cat]), write_s = median(times[write_only]);
    auto row = [&](const char* work, double s, long kib, const std::string& against, const std::string& ratio) {
        char line[512];
        // The rate comes from the data file's bytes: 12,700,000 bytes in 0.05 s print as 50 ms and
        // 254 MB/s.
        std::snprintf(line, sizeof line, "| %lld | %s | %s | %.0f ms, %.0f MB/s of data (%.1f MB) | %s | %s | %s |\n",
                      records, leg.c_str(), work, s * 1000, bytes / s / 1e6, static_cast<double>(kib) / 1024,
                      against.c_str(), ratio.c_str(), load);
        std::cout << line;
    };
    const std::string iconv_time = "iconv " + fixed(iconv_s * 1000, 0) + " ms";
    // iconv's time over the export's, so above 1 the export is the faster: 300 ms against 200 ms
    // gives 1.50.
    row("CSV export of all items", csv_s, peak[csv_export], iconv_time, fixed(iconv_s / csv_s, 2));
    row("text export of all items", text_s, peak[text_export], iconv_time + " (of the CSV)",
        fixed(iconv_s / text_s, 2));
    // The time of cat over that of an export is the export's share of cat's rate: 10 ms against 40
    // ms gives 0.25.
    row("cat of the data file", cat_s, peak[cat], "the exports' share of its rate",
        "CSV " + fixed(cat_s / csv_s, 2) + ", text " + fixed(cat_s / text_s, 2));
    row("dd of the CSV's bytes into a new file", write_s, peak[write_only], "its share of cat's rate",
        fixed(cat_s / write_s, 2));
    std::cout << std::flush;
    for (const fs::path& f : {csv, text, copy, written, dir / "EXPORT.UTF8"}) fs::remove(f, ec);
    return ok;
}

}  // namespace

// For each size, writes the survey, then for each leg runs the exports and the shuffled tasks and
// prints their rows. Returns 1 when the program is not found, a run failed or counts differ, so a
// calling script can tell.
int main(int argc, char** argv) {
    const Options o = parse(argc, argv);
    // The path of the running binary finds the program beside it, whatever the current folder is.
    const fs::path self = fs::read_symlink("/proc/self/exe");
    const std::string program = (self.parent_path() / "talyx").string();
    if (!fs::exists(program)) {
        std::cerr << "bench_peers: the program is not built beside this benchmark (" << program << ")\n";
        return 1;
    }
    const std::vector<int> cpus = allowed_cpus();
    // The process number in the name keeps two runs at the same time out of each other's files.
    const fs::path work = o.work / ("talyx_peers_" + std::to_string(getpid()));
    fs::create_directories(work);
    std::ofstream(work / "duck.js") << duck_script;
    const std::vector<Task> all_tasks = tasks(o);
    // A fixed seed, so the same options give the same sequence of shuffles at each start.
    std::mt19937 shuffle_seed(29);
    bool all_agree = true;
    std::cout << "| records | cores | work | the program (peak RSS) | fastest outside tool | ratio | load, steal |\n"
              << "|---|---|---|---|---|---|---|\n";
    for (const long long records : o.records) {
        const fs::path dir = work / std::to_string(records);
        struct statvfs vfs {};
        // For 1,000,000 records this is 292.1 MB and 64 MB more, about 356 MB.
        const double need = static_cast<double>(records) * 127 * 2.3 + 64e6;  // the data, its NA copy, the results
        // A size that does not fit gets a row saying so and the next size is tried. If statvfs
        // itself fails, the size is run all the same.
        if (statvfs(o.work.c_str(), &vfs) == 0 && static_cast<double>(vfs.f_bavail) * vfs.f_frsize < need) {
            std::cout << "| " << records << " | | skipped: " << static_cast<long long>(need / 1e6)
                      << " MB of free disk needed | | | | |\n";
            continue;
        }
        bench::write_survey(dir, records);
        fs::create_directories(dir / "PROG");
        std::ofstream(dir / "PROG" / "TALYX.DEF", std::ios::binary)
            << "C:\\\r\nC:\\SURVEY.EDF\r\n5\r\nC:\\PROG\\TEMPFILE.$$$\r\n1\r\n,\r\n";
        const std::string data = (dir / "SURVEY.RSD").string(), na = (dir / "SURVEY_NA.CSV").string();
        // The substitution runs twice because a match uses up both its commas: ",,,," becomes
        // ",NA,,NA," in the first pass, and the second fills the gap left in the middle.
        if (installed("datamash"))
            (void)std::system(("sed -e 's/,,/,NA,/g' -e 's/,,/,NA,/g' '" + data + "' > '" + na + "'").c_str());
        ::sync();
        for (const std::string& leg : o.legs) {
            const std::string prefix = leg_prefix(leg, cpus);
            // (task, runner) pairs; runner -1 is the program.
            std::vector<std::pair<std::size_t, int>> runs;
            const auto doing = [&](const char* name) {
                return std::find(o.works.begin(), o.works.end(), name) != o.works.end();
            };
            // Runs before the load and steal readings of the tasks, so each part reports its own.
            if (doing("exports") && !export_rows(program, dir, prefix, records, leg, o.rounds, shuffle_seed))
                all_agree = false;
            if (!doing("tasks")) continue;
            for (std::size_t t = 0; t < all_tasks.size(); ++t)
                for (int r = -1; r < static_cast<int>(all_tasks[t].tools.size()); ++r) runs.emplace_back(t, r);
            std::map<std::pair<std::size_t, int>, std::vector<double>> times;
            std::map<std::size_t, long> peak;
            std::map<std::pair<std::size_t, int>, bool> agree;
            const double load_before = load_average();
            const auto steal_before = steal_ticks();
            for (int round = 0; round < o.rounds; ++round) {
                // Tasks and runners are shuffled together, so a slow spell of the machine does not
                // fall on the same one each round.
                std::shuffle(runs.begin(), runs.end(), shuffle_seed);
                for (const auto& [t, r] : runs) {
                    const Task& task = all_tasks[t];
                    // All the tools share one output file, so it has to be read before the next
                    // run overwrites it, as the first round does below.
                    const fs::path out = dir / (r < 0 ? "RESULT.TXT" : "tool.out");
                    std::string command;
                    if (r < 0) {
                        command = program_command(program, dir, task.keys, prefix);
                    } else {
                        std::string c = task.tools[static_cast<std::size_t>(r)].command;
                        c = replaced(
                            replaced(replaced(replaced(c, "{NA}", "'" + na + "'"), "{OUT}", "'" + out.string() + "'"),
                                     "{WORK}", work.string()),
                            "{}", "'" + data + "'");
                        // The tool's whole pipeline goes into one sh -c, so taskset binds all its
                        // processes and not just the first. The awk programs hold single quotes
                        // themselves; each is written as '\'' to survive the quoting around it.
                        command = "LC_ALL=C " + prefix + "sh -c " + [&] {
                            std::string q = "'";
                            for (char ch : c) q += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
                            return q + "'";
                        }();
                    }
                    const Run run = run_shell(command);
                    if (!run.ok) {
                        std::cerr << "bench_peers: failed: " << command << "\n";
                        all_agree = false;
                        // A failed run adds no time and leaves nothing to compare; the median is
                        // then taken over the runs that succeeded.
                        continue;
                    }
                    times[{t, r}].push_back(run.seconds);
                    if (r < 0) peak[t] = std::max(peak[t], run.peak_kib);
                    // Counts are checked in the first round only; later rounds add just times and
                    // peaks.
                    if (round == 0) {
                        const std::set<std::string> got =
                            r < 0 ? program_lines(read_file(out), t) : tool_lines(read_file(out), t);
                        if (r < 0) {
                            agree[{t, -1}] = true;
                            // The lines go to files that agrees reads back after the rounds, and
                            // with --keep they remain for finding a difference by hand.
                            std::ofstream(dir / ("program_" + std::to_string(t) + ".lines")) << [&] {
                                std::string all;
                                for (const std::string& l : got) all += l + "\n";
                                return all;
                            }();
                        } else {
                            std::ofstream(dir / ("tool_" + std::to_string(t) + "_" + std::to_string(r) + ".lines"))
                                << [&] {
                                       std::string all;
                                       for (const std::string& l : got) all += l + "\n";
                                       return all;
                                   }();
                        }
                    }
                }
            }
            const auto steal_after = steal_ticks();
            const double load_after = load_average();
            const double steal = steal_after.second > steal_before.second
                                     ? 100.0 * static_cast<double>(steal_after.first - steal_before.first) /
                                           static_cast<double>(steal_after.second - steal_before.second)
                                     : 0;
            for (std::size_t t = 0; t < all_tasks.size(); ++t) {
                const Task& task = all_tasks[t];
                const double mine = median(times[{t, -1}]);
                std::string best = "none";
                double best_time = NAN;
                const std::string program_set = read_file(dir / ("program_" + std::to_string(t) + ".lines"));
                std::string disagreeing;
                for (std::size_t r = 0; r < task.tools.size(); ++r) {
                    const double m = median(times[{t, static_cast<int>(r)}]);
                    // A tool whose runs all failed has a NaN median. The isnan test lets the next
                    // tool take its place, and a NaN after a real time loses, since a comparison
                    // with NaN is false.
                    if (std::isnan(best_time) || m < best_time) {
                        best_time = m;
                        best = task.tools[r].name;
                    }
                    // Every tool is checked, not just the fastest, and those that differ are named
                    // at the end of the row.
                    if (!agrees(program_set,
                                read_file(dir / ("tool_" + std::to_string(t) + "_" + std::to_string(r) + ".lines")), t))
                        disagreeing += " " + task.tools[r].name;
                }
                if (!disagreeing.empty()) all_agree = false;
                char row[512];
                // The ratio is the fastest tool's time over the program's: 900 ms against 300 ms
                // prints 3.0, so above 1 the program is faster. Without an outside tool the row
                // shows none and NaN.
                std::snprintf(row, sizeof row,
                              "| %lld | %s | %s | %.0f ms (%.1f MB) | %s %.0f ms | %.1f | %.1f-%.1f, %.1f %% |%s\n",
                              records, leg.c_str(), task.name.c_str(), mine * 1000, static_cast<double>(peak[t]) / 1024,
                              best.c_str(), best_time * 1000, best_time / mine, load_before, load_after, steal,
                              disagreeing.empty() ? "" : (" counts differ:" + disagreeing).c_str());
                std::cout << row << std::flush;
            }
        }
        // Removed before the next size, so the free disk tested above has to hold one size at a
        // time.
        if (!o.keep) fs::remove_all(dir);
    }
    if (!o.keep) fs::remove_all(work);
    std::cout << (all_agree ? "every tool's counts agree with the program's\n"
                            : "SOME COUNTS DIFFER (or a run failed): see above\n");
    return all_agree ? 0 : 1;
}
