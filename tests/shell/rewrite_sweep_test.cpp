// The kill-point and failure sweep of the real program: every job that rewrites a user's files runs once
// clean (counting its file operations and its writes, flushes, closes, renames and syncs), then again
// killed at each file operation and with each of those calls failing in turn; after every run the program
// is started again, as a user would, and every file the job may change must hold its old or its new
// state: a set of files as a whole, a data set record by record. A new rewrite job adds one row.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "maintenance/maintenance_survey.h"
#include "support/host_files.h"
#include "support/sanitizers.h"

namespace talyx {
namespace {

const std::string leave = "<ESC><ESC>y";  // the maintenance or options menu, then the main menu's quit question
const std::string quit = "<ESC>y";        // the main menu's quit question
constexpr int kill_status = 86;
constexpr int keys_ran_out = 124;

// Points of a sweep: every one up to max, else max points spread from the first to the last.
std::vector<int> sweep_points(int count, int max) {
    std::vector<int> points;
    if (count <= max) {
        for (int n = 1; n <= count; ++n) points.push_back(n);
        return points;
    }
    for (int k = 0; k < max; ++k)
        points.push_back(1 + static_cast<int>(static_cast<std::int64_t>(k) * (count - 1) / (max - 1)));
    return points;
}

// A file as the next start finds it: missing, or its bytes.
using FileState = std::optional<std::string>;

FileState state_of(const test::Survey& s, const std::string& name) {
    if (!s.dir.exists(name)) return std::nullopt;
    return s.read(name);
}

// The record each ID of a data set leads to, up to and including its CR LF.
std::vector<std::string> records_by_id(const FileState& rsd, const FileState& eps) {
    std::vector<std::string> records;
    if (!rsd || !eps) return records;
    for (std::size_t at = 0; at + 4 <= eps->size(); at += 4) {
        std::uint32_t offset = 0;
        for (std::size_t b = 0; b < 4; ++b)
            offset |= static_cast<std::uint32_t>(static_cast<std::uint8_t>((*eps)[at + b])) << (8 * b);
        const std::size_t end = offset <= rsd->size() ? rsd->find("\r\n", offset) : std::string::npos;
        records.push_back(end == std::string::npos ? "<no record>" : rsd->substr(offset, end + 2 - offset));
    }
    return records;
}

struct SweepJob {
    const char* name;
    std::function<void(const test::Survey&)> lay_out;  // the job's own files beside the survey
    std::string keys;                                  // from the main menu to the program's end
    std::vector<std::vector<std::string>> sets;        // files that hold their old or new state together
    bool records = false;  // SURVEY.RSD/.EPS hold each ID's old or new record (the sets need not hold)
    std::vector<std::string> may_stay_alone;  // files that may be left new while their set is old
    // The next start: the main menu left at once, or a set that is settled where it is next used (a
    // backup set: by the next backup of its base, here answered "n"), or the job run again (split entry:
    // a disk filled again, a part merged again, which must leave it merged once in all).
    std::string restart = quit;
    bool floppy = false;  // the survey's folder DISK is drive A:
    // The verification's rows: run by talyx-verify, the data set compared record by record named here, and
    // the first snapshot of the next start showing one of these (the status row of the old or new state).
    bool verify = false;
    std::string record_set = "SURVEY";
    std::vector<std::string> restart_shows_one_of = {};
};

// A run of the program for the job: drive A: added when the job uses a floppy disk.
test::RunResult run_job(const test::Survey& s, const SweepJob& job, const std::string& keys,
                        std::vector<std::pair<std::string, std::string>> env = {}) {
    if (job.floppy)
        env.emplace_back("TALYX_DRIVES", "C=" + s.dir.path.string() + ";A=" + (s.dir.path / "DISK").string());
    return job.verify ? s.run_verify(keys, env) : s.run(keys, env);
}

void PrintTo(const SweepJob& job, std::ostream* os) { *os << job.name; }

struct Counts {
    int ops = 0, write = 0, flush = 0, close = 0, rename = 0, sync = 0;
};

Counts read_counts(const std::string& text) {
    Counts c;
    std::istringstream in(text);
    std::string name;
    int n = 0;
    while (in >> name >> n) {
        if (name == "ops") c.ops = n;
        if (name == "write") c.write = n;
        if (name == "flush") c.flush = n;
        if (name == "close") c.close = n;
        if (name == "rename") c.rename = n;
        if (name == "sync") c.sync = n;
    }
    return c;
}

std::vector<FileState> states(const test::Survey& s, const std::vector<std::string>& names) {
    std::vector<FileState> out;
    for (const std::string& n : names) out.push_back(state_of(s, n));
    return out;
}

class RewriteSweep : public ::testing::TestWithParam<SweepJob> {
protected:
    const int max_points = test::under_sanitizers ? 12 : 40;

    static void fresh(const test::Survey& s, const SweepJob& job) {
        if (job.lay_out) job.lay_out(s);
    }
    // The state the checks compare with: every set's files and the data set's records.
    struct Seen {
        std::vector<std::vector<FileState>> sets;
        std::vector<std::string> records;
    };
    static Seen seen(const test::Survey& s, const SweepJob& job) {
        Seen out;
        for (const auto& set : job.sets) out.sets.push_back(states(s, set));
        out.records = records_by_id(state_of(s, job.record_set + ".RSD"), state_of(s, job.record_set + ".EPS"));
        return out;
    }
    void check(const test::Survey& s, const SweepJob& job, const Seen& before, const Seen& after) {
        // Started again as a user would: the start-up settles what the run cut short.
        const test::RunResult again = run_job(s, job, job.restart);
        EXPECT_EQ(again.status, 0) << again.err;
        if (!job.restart_shows_one_of.empty()) {
            const std::string first = again.snaps.empty() ? std::string() : again.snaps[0];
            EXPECT_TRUE(std::any_of(job.restart_shows_one_of.begin(), job.restart_shows_one_of.end(),
                                    [&](const std::string& t) { return test::shows(first, t); }))
                << first;
        }
        const Seen now = seen(s, job);
        for (std::size_t k = 0; k < job.sets.size(); ++k) {
            if (now.sets[k] == before.sets[k] || now.sets[k] == after.sets[k]) continue;
            // A file that may stand alone (empty files a save makes before its definition): new or old.
            bool explained = true;
            for (std::size_t f = 0; f < job.sets[k].size(); ++f) {
                const bool alone = std::find(job.may_stay_alone.begin(), job.may_stay_alone.end(), job.sets[k][f]) !=
                                   job.may_stay_alone.end();
                const bool as_before = now.sets[k][f] == before.sets[k][f];
                if (!as_before && !(alone && now.sets[k][f] == after.sets[k][f])) explained = false;
            }
            EXPECT_TRUE(explained) << "the files " << ::testing::PrintToString(job.sets[k])
                                   << " are neither the old nor the new set";
        }
        if (job.records) {
            const std::size_t ids = now.records.size();
            EXPECT_TRUE(ids == before.records.size() || ids == after.records.size()) << ids << " IDs";
            for (std::size_t id = 0; id < ids; ++id) {
                const bool old = id < before.records.size() && now.records[id] == before.records[id];
                const bool fresh_one = id < after.records.size() && now.records[id] == after.records[id];
                EXPECT_TRUE(old || fresh_one) << "ID " << id + 1 << ": " << now.records[id];
            }
        }
        for (const auto& e : std::filesystem::directory_iterator(s.dir.path)) {
            EXPECT_NE(e.path().extension(), ".$$N") << "a note was left: " << e.path();
            EXPECT_NE(e.path().extension(), ".$$M") << "a merge note was left: " << e.path();
        }
    }
};

TEST_P(RewriteSweep, EveryKillAndEveryFailureLeavesTheOldOrTheNewStateForTheNextStart) {
    const SweepJob& job = GetParam();
    Seen before, after;
    Counts counts;
    {
        test::Survey s;
        fresh(s, job);
        before = seen(s, job);
        const std::string counts_file = (s.dir.path / "COUNTS.TXT").string();
        const test::RunResult clean = run_job(s, job, job.keys, {{"TALYX_FAULT_COUNTS", counts_file}});
        ASSERT_EQ(clean.status, 0) << clean.err;
        after = seen(s, job);
        counts = read_counts(test::read_host_file(counts_file));
        ASSERT_GT(counts.ops, 0);
        ASSERT_TRUE(before.sets != after.sets || before.records != after.records) << "the clean run changed nothing";
    }
    for (const int n : sweep_points(counts.ops, max_points)) {
        SCOPED_TRACE("killed at file operation " + std::to_string(n));
        test::Survey s;
        fresh(s, job);
        const test::RunResult r = run_job(s, job, job.keys, {{"TALYX_FAULT", "exit:" + std::to_string(n)}});
        EXPECT_TRUE(r.status == kill_status || r.status == 0) << r.status << r.err;
        check(s, job, before, after);
        if (::testing::Test::HasFailure()) return;
    }
    const std::pair<const char*, int> failures[] = {{"write", counts.write},
                                                    {"flush", counts.flush},
                                                    {"close", counts.close},
                                                    {"rename", counts.rename},
                                                    {"sync", counts.sync}};
    for (const auto& [op, count] : failures) {
        for (const int n : sweep_points(count, max_points)) {
            const std::string setting =
                std::string(op) + ":" + std::to_string(n) + (op == std::string("write") ? ":ENOSPC" : ":EIO");
            SCOPED_TRACE(setting);
            test::Survey s;
            fresh(s, job);
            const test::RunResult r = run_job(s, job, job.keys, {{"TALYX_FAULT", setting}});
            // A failure's message may take a key the script meant for later: the script may run out.
            EXPECT_TRUE(r.status == 0 || r.status == keys_ran_out) << r.status << r.err;
            check(s, job, before, after);
            if (::testing::Test::HasFailure()) return;
        }
    }
}

void lay_out_backup_set(const test::Survey& s) {
    s.write("SAVE.BKF", test::survey_definition("SURVEY", {}, "C:\\OLD"));
    s.write("SAVE.BKQ", "1,r,s,*****\r\n");
    s.write("SAVE.BKS", std::string(12, '\0'));  // three IDs on the one record
}

const std::vector<std::string> data_set = {"SURVEY.EDF", "SURVEY.RSD", "SURVEY.EPS"};

// Split entry: a stand-in program beside TALYX.DEF (the disk's copy of the program), and the disk in A:,
// empty or holding a part of three records.
void lay_out_disk(const test::Survey& s) {
    s.write("PROG/TALYX", "program");
    std::filesystem::create_directories(s.dir.path / "DISK");
}
void lay_out_part(const test::Survey& s) {
    lay_out_disk(s);
    s.write("DISK/SURVE001.EDF", test::survey_definition());
    s.write("DISK/SURVE001.RSD", test::record_1 + test::record_2 + test::record_3);
    s.write("DISK/SURVE001.EPS",
            test::pointer_bytes({0, static_cast<std::int32_t>(test::record_1.size()),
                                 static_cast<std::int32_t>(test::record_1.size() + test::record_2.size())}));
}
const std::string merge_keys = "72Ax<RET>";
// After a merge the prompt to go on, after a merge refused (the part merged already) the menu: "1" goes on
// to the next disk or opens the distribution, and ESC ends either.
const std::string merge_again = merge_keys + "1<ESC><ESC>" + quit;
const std::string fill_keys = "71A<RET>x<ESC><ESC>" + quit;
// The verification of the survey: B (SURVEY2) as A but for ID 2's Q2 (bbb where A has bbbbbbbbb), keyed by
// ID, first keyer A.
void lay_out_second_entry(const test::Survey& s, const std::string& id_2_q2) {
    s.write("SURVEY2.EDF", test::survey_definition());
    const std::string r1 = test::record_1, r2 = "2," + id_2_q2 + ",y,*****\r\n";
    s.write("SURVEY2.RSD", r1 + r2 + test::record_3);
    const auto b = static_cast<std::int32_t>(r1.size()), c = b + static_cast<std::int32_t>(r2.size());
    s.write("SURVEY2.EPS", test::pointer_bytes({0, b, c}));
    s.write("SURVEY.VFY", "\"TALYX VERIFY\",\"1\",\"C:\\SURVEY2.EDF\",\"0\",\"0\",\"A\"\r\n");
}
const std::string all_settled = "照合済 3 件  未照合 0 件  未解決 0 件";

// The option jobs on a data file with a second garbage copy, a blank and a trailing end mark.
void lay_out_edited_data(const test::Survey& s) {
    s.write("SURVEY.RSD", test::survey_records() + test::old_record_2 + "\x1A");
}
void lay_out_csv(const test::Survey& s) {
    s.write("IN.CSV", "1,\"a,b\",x\r\n2,\"\"\"q\"\"\",y");
    s.write("OUT.RSD", "old data\r\n");
}
const std::vector<std::vector<std::string>> data_and_pointers = {{"SURVEY.RSD"}, {"SURVEY.EPS"}, {"SURVEY.EDF"}};

INSTANTIATE_TEST_SUITE_P(
    Jobs, RewriteSweep,
    ::testing::Values(
        SweepJob{"cleanup", nullptr, "33y" + leave, {{"SURVEY.RSD", "SURVEY.EPS"}, {"SURVEY.EDF"}}, true, {}},
        SweepJob{"restore", lay_out_backup_set, "32C:\\SAVE<RET>" + leave, {data_set}, false, {}},
        SweepJob{"backup",
                 lay_out_backup_set,
                 "31C:\\SAVE<RET>y" + leave,
                 {{"SAVE.BKF", "SAVE.BKQ", "SAVE.BKS"}, {"SURVEY.EDF"}, {"SURVEY.RSD", "SURVEY.EPS"}},
                 false,
                 {},
                 "31<BS><BS><BS><BS><BS><BS><BS><BS>C:\\SAVE<RET>n" + leave},
        SweepJob{"import",
                 [](const test::Survey& s) { s.write("SURVEY.CSV", "\"x,y\",\"a\"\"b\"\r\n\"p\",q\r\n\"new\",n"); },
                 "35<RET><BS>2<RET><BS>4<RET><DOWN><F1><F1><F10>y" + leave,
                 {},
                 true,
                 {}},
        SweepJob{"record_save", nullptr, "1<F3><DEL><DEL>2<RET>abcdefghijklmnop<F10>" + quit, {}, true, {}},
        SweepJob{"design_change",
                 nullptr,
                 "52<F2><S-RET>7<TAB>Myy" + quit,
                 {{"SURVEY.EDF", "SURVEY.RSD", "SURVEY.EPS", "SURVEY.BKF", "SURVEY.BKQ", "SURVEY.BKS"}},
                 false,
                 {}},
        SweepJob{"design_save",
                 nullptr,
                 "41T<RET>2new<RET>3A<RET>B<RET><S-RET>M<RET>Qy" + quit,
                 {{"NEW.EDF", "NEW.RSD", "NEW.EPS"}},
                 false,
                 {"NEW.RSD", "NEW.EPS"}},
        SweepJob{"pointer_rebuild", lay_out_edited_data, "O1<RIGHT><RET>y" + leave, data_and_pointers, false, {}},
        SweepJob{"end_marks", lay_out_edited_data, "O2<RIGHT><RET>y" + leave, data_and_pointers, false, {}},
        SweepJob{"blanks", lay_out_edited_data, "O3<RIGHT><RET>y" + leave, data_and_pointers, false, {}},
        SweepJob{"csv_conversion",
                 lay_out_csv,
                 "O4C:\\IN.CSV<RET>C:\\OUT<RET>y" + leave,
                 {{"OUT.RSD"}, {"IN.CSV"}},
                 false,
                 {}},
        // f4 and f5 of the entry screen: the pointer file is the old or the new one; the data file may keep
        // an insert's appended records or a deleted copy unmarked. (When a failure refuses f5 before its
        // question, the script's "y" is typed into the record and saved: a user's edit, so the delete's
        // records are not compared.)
        SweepJob{
            "record_insert", nullptr, "1<F3><DEL><DEL>2<RET><F4><DEL>2<RET><F10>" + quit, {{"SURVEY.EPS"}}, true, {}},
        SweepJob{"record_delete", nullptr, "1<F3><DEL><DEL>2<RET><F5>y<F10>" + quit, {{"SURVEY.EPS"}}, false, {}},
        // The target and the part together: the part's records in the target exactly when it is renamed.
        SweepJob{"split_merge",
                 lay_out_part,
                 merge_keys + "<ESC><ESC>" + quit,
                 {{"SURVEY.RSD", "SURVEY.EPS", "DISK/SURVE001.RSD", "DISK/SURVE001.EPS", "DISK/SURVE001.BKQ",
                   "DISK/SURVE001.BKS"},
                  {"SURVEY.EDF", "PROG/TALYX.DEF"}},
                 false,
                 {},
                 merge_again,
                 true},
        SweepJob{"split_distribution",
                 lay_out_disk,
                 fill_keys,
                 {{"DISK/TALYX", "DISK/TALYX.DEF", "DISK/SURVE001.EDF", "DISK/SURVE001.EPS", "DISK/SURVE001.RSD"},
                  data_set,
                  {"PROG/TALYX.DEF"}},
                 false,
                 {},
                 fill_keys,
                 true},
        // talyx-verify: a decision on ID 2's Q2 (A is right) and B's record saved longer, moved; the journal
        // reads at the next start and the field is settled with B's new record or open with its old one.
        SweepJob{"verify_decision",
                 [](const test::Survey& s) { lay_out_second_entry(s, "bbb"); },
                 "1B<RET><F6><F6>1<F6><ESC><ESC>",
                 {},
                 true,
                 {},
                 "<SNAP><ESC>",
                 false,
                 true,
                 "SURVEY2",
                 {"照合済 2 件  未照合 0 件  未解決 1 件", all_settled}},
        // talyx-verify's verified set: absent or whole at the next start, which settles a replacement cut
        // short.
        SweepJob{"verified_set",
                 [](const test::Survey& s) { lay_out_second_entry(s, "bbbbbbbbb"); },
                 "3<RET><ESC>",
                 {{"SURVEYV.EDF", "SURVEYV.RSD", "SURVEYV.EPS"}},
                 false,
                 {},
                 "<SNAP><ESC>",
                 false,
                 true,
                 "SURVEY",
                 {all_settled}}),
    [](const ::testing::TestParamInfo<SweepJob>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace talyx
