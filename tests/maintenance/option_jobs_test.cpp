// The option jobs in-process on the fixture data set: their refusals and messages, a failure at every
// write, flush, close, rename, sync and read of a clean run, and a kill at every file operation of their
// file work. The data set always holds its old bytes or the job's complete result.
#include "maintenance/option_jobs.h"

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "maintenance/maintenance_fixture.h"
#include "maintenance/option_files.h"
#include "program/file_set_note.h"
#include "program/file_utils.h"
#include "program/program_state.h"
#include "support/kill_points.h"
#include "support/session.h"
#include "support/snapshots.h"

namespace talyx {
namespace {

// The strings from here to the CSV pair are built top to bottom at start-up and use each other:
// records needs end_mark, r3 needs r1, rebuilt_pointers needs r3. Keep that order when adding one.
const std::string end_mark = "\x1A";
// The fixture's records with a second garbage copy and a trailing end mark, and what each job makes of them.
const std::string records = test::survey_records() + test::old_record_2 + end_mark;
// Offsets come from the lengths of the fixture's records, so a changed record moves them along. r3
// is the length of record_1 plus one old_record_2, the place just behind the first garbage copy.
const auto r1 = static_cast<std::int32_t>(test::record_1.size());
const auto r3 = r1 + static_cast<std::int32_t>(test::old_record_2.size());
// The offsets start at 0, skip record_1 and the garbage copy to r3, then skip record_3 as well.
const std::string rebuilt_pointers =
    test::pointer_bytes({0, r3, r3 + static_cast<std::int32_t>(test::record_3.size())});
// The same bytes as records less the final 1Ah. This is the data file after a clean end mark job,
// and also the work file that must survive a failed copy back.
const std::string without_end_mark = test::survey_records() + test::old_record_2;
// Takes the one blank out of "z z" and keeps the rest, the end mark included, so the blank job is
// expected to leave that mark alone. If the fixture lost "z z", find would give npos and replace
// would throw.
std::string without_blanks() {
    std::string out = records;
    out.replace(out.find("z z"), 3, "zz");
    return out;
}
// Row 1 has a comma inside quotes, which comes out as a blank: "a,b" gives a b. Row 2 has doubled
// quotes, which shrink to one each, so """q""" gives "q". The input ends without CR LF and the
// result has it.
const std::string csv = "1,\"a,b\",x\r\n2,\"\"\"q\"\"\",y";
const std::string converted = "1,a b,x\r\n2,\"q\",y\r\n";

// files and new_files run in parallel, and now() and old_bytes() build their vectors in the order
// of files, so whole vectors can be compared.
struct Job {
    const char* name;
    std::function<void()> run;
    std::string keys;                    // the job's keys, from its start to its end
    std::vector<std::string> files;      // the files it may change
    std::vector<std::string> new_files;  // their bytes after a clean run
};

// The closing y answers the question that follows the choice of the file.
const std::string choose_survey = "<RIGHT><RET>y";  // PROG, then SURVEY.RSD in the two-column listing

// The kill test pairs its own list of work with this one by index, so a job added or moved here
// needs the same change there. The conversion is given C:\YES without an extension and works on
// YES.RSD; that file already exists, so its last y accepts the overwrite.
std::vector<Job> jobs() {
    return {
        {"pointer rebuild",
         run_pointer_rebuild,
         choose_survey,
         {"SURVEY.RSD", "SURVEY.EPS"},
         {records, rebuilt_pointers}},
        {"end marks",
         run_end_mark_removal,
         choose_survey,
         {"SURVEY.RSD", "SURVEY.EPS"},
         {without_end_mark, test::survey_pointers()}},
        {"blanks",
         run_blank_removal,
         choose_survey,
         {"SURVEY.RSD", "SURVEY.EPS"},
         {without_blanks(), test::survey_pointers()}},
        {"CSV conversion", run_csv_conversion, "C:\\IN.CSV<RET>C:\\YES<RET>y", {"YES.RSD"}, {converted}},
    };
}

// lay_out is called again before each run inside a test, not just in SetUp, because the loops run
// many jobs in one fixture. The helpers compare file bytes on the host side of the drive.
class OptionJobs : public test::SurveyDriveTest {
protected:
    void SetUp() override {
        test::SurveyDriveTest::SetUp();
        lay_out();
    }
    // A fresh screen and key script, and the files as they were.
    void lay_out() {
        // Emptying the root first also removes a work file or a half-made replacement left by the
        // run before, which would otherwise be blamed on the next one.
        test::start_screen_session();
        program().env.work_file = "C:\\PROG\\TEMPFILE.$$$";
        for (const auto& e : std::filesystem::directory_iterator(root)) std::filesystem::remove_all(e.path());
        mkdir("PROG");
        put("SURVEY.EDF", test::survey_definition());
        put("SURVEY.RSD", records);
        put("SURVEY.EPS", test::survey_pointers());
        put("IN.CSV", csv);
        put("YES.RSD", "old data\r\n");  // after SURVEY.RSD in the listing
        program().env.data_dir = "C:\\";
        program().env.separator = ',';
    }
    // A file that is gone is reported as "<missing>", which equals neither the old nor the new
    // bytes, so a lost data file fails the comparison like a damaged one.
    std::vector<std::string> now(const Job& job) {
        std::vector<std::string> out;
        for (const std::string& f : job.files) out.push_back(host_exists(f) ? get(f) : "<missing>");
        return out;
    }
    // Must stay in step with what lay_out puts on the drive. The last branch serves YES.RSD, the
    // only other name in the job list.
    std::vector<std::string> old_bytes(const Job& job) {
        std::vector<std::string> out;
        for (const std::string& f : job.files)
            out.push_back(f == "SURVEY.RSD" ? records : f == "SURVEY.EPS" ? test::survey_pointers() : "old data\r\n");
        return out;
    }
    // Nothing of a replacement is left beside the files (the work file may keep a filtered copy).
    void expect_no_spares() {
        // Only names with "$CPY" count as leftovers, so the $SET0001.$$$ file that one refusal
        // case lays out itself does not trip this check.
        for (const std::string& name : test::host_names(root)) EXPECT_EQ(name.find("$CPY"), std::string::npos) << name;
    }
    // The three extra returns are there for messages that wait for a key, since a run with a fault
    // may show some that a clean run does not. Tests that want a picture of a message pass their
    // own keys instead.
    std::string run(const Job& job, const std::string& more_keys = "<RET><RET><RET>") {
        return run_on_keys(job.keys + more_keys, job.run);
    }
};

TEST_F(OptionJobs, AReadErrorShowsMessage11AndChangesNothing) {
    for (const Job& job : jobs()) {
        SCOPED_TRACE(job.name);
        lay_out();
        // The fault starts at the first read and persists, so no job gets a byte of its input and
        // a second try cannot succeed.
        inject_persistent_fault(FaultOp::read, 1, io::device_io_error);
        // The snapshot comes before the return that closes the message.
        const std::string pages = run(job, "<SNAP><RET>");
        clear_faults();
        EXPECT_TRUE(test::shows(pages, "データの読み込みにエラーがありました。162")) << pages;
        EXPECT_EQ(now(job), old_bytes(job));
        EXPECT_FALSE(host_exists("PROG/TEMPFILE.$$$"));
        expect_no_spares();
    }
}

// For each job a clean run gives the number of calls of each operation, then the job is repeated
// with call 1, 2 and so on failing, once alone and once with the later calls too. An operation
// called 5 times thus costs 10 runs, each on fresh files.
TEST_F(OptionJobs, EveryFailedWriteFlushCloseRenameSyncOrReadLeavesTheOldFilesOrTheResult) {
    for (const Job& job : jobs()) {
        SCOPED_TRACE(job.name);
        lay_out();
        clear_faults();
        run(job);
        // An ASSERT, since failures prove nothing if the clean run already misses the expected
        // result.
        ASSERT_EQ(now(job), job.new_files);
        // With a count of zero the loop below would have no runs and pass without testing
        // anything.
        EXPECT_GT(fault_op_count(FaultOp::rename), 0);  // each job puts a new file in place
        EXPECT_GT(fault_op_count(FaultOp::read), 0);
        for (const FaultOp op :
             {FaultOp::write, FaultOp::flush, FaultOp::close, FaultOp::rename, FaultOp::sync, FaultOp::read}) {
            lay_out();
            clear_faults();
            run(job);
            const int calls = fault_op_count(op);
            for (int n = 1; n <= calls; ++n) {
                for (const bool persistent : {false, true}) {
                    SCOPED_TRACE(::testing::Message() << "op " << static_cast<int>(op) << " call " << n
                                                      << (persistent ? " and every later one" : ""));
                    // The fault is armed after the files are laid out, so call n is one of the
                    // job's and not one of the setup's.
                    lay_out();
                    clear_faults();
                    if (persistent) inject_persistent_fault(op, n, io::disk_write_error);
                    else inject_fault(op, n, io::disk_write_error);
                    run(job);
                    clear_faults();
                    const auto after = now(job);
                    // The whole list must match one side. The unchanged file of a pair is compared
                    // as well, so damage to SURVEY.RSD during a pointer rebuild, which should only
                    // touch SURVEY.EPS, shows up here.
                    EXPECT_TRUE(after == old_bytes(job) || after == job.new_files) << ::testing::PrintToString(after);
                    expect_no_spares();
                    // Stops the whole test at the first failure; the remaining runs would mostly
                    // repeat it.
                    if (::testing::Test::HasFailure()) return;
                }
            }
        }
    }
}

// Runs the file work directly, without screens or keys, so that the kills fall on file operations
// alone. Entry k of work must do what entry k of jobs() does, because the expected bytes are taken
// from there.
TEST_F(OptionJobs, AKillAtAnyFileOperationLeavesTheOldFilesOrTheResult) {
    const std::vector<std::function<void()>> work = {
        [] {
            PointerRebuild found;
            if (rebuild_pointer_file("C:\\SURVEY.RSD", "C:\\SURVEY.EPS", found) != option_file::done) std::abort();
        },
        [] {
            // The filtered copy is finished in the work file before the data file is touched. The
            // abort keeps a step that merely reported failure from passing as finished work.
            if (filter_data_file("C:\\SURVEY.RSD", "C:\\PROG\\TEMPFILE.$$$", DataFilter::end_marks, ',') !=
                    option_file::done ||
                !copy_file("C:\\PROG\\TEMPFILE.$$$", "C:\\SURVEY.RSD"))
                std::abort();
        },
        [] {
            if (filter_data_file("C:\\SURVEY.RSD", "C:\\PROG\\TEMPFILE.$$$", DataFilter::blanks, ',') !=
                    option_file::done ||
                !copy_file("C:\\PROG\\TEMPFILE.$$$", "C:\\SURVEY.RSD"))
                std::abort();
        },
        [] {
            CsvConversion result;
            if (convert_csv_file("C:\\IN.CSV", "C:\\YES.RSD", ',', result) != option_file::done) std::abort();
        },
    };
    const std::vector<Job> all = jobs();
    for (std::size_t k = 0; k < all.size(); ++k) {
        SCOPED_TRACE(all[k].name);
        const auto run =
            test::run_kill_points([&] { lay_out(); }, work[k],
                                  [&](int killed_at) {
                                      const auto after = now(all[k]);
                                      // A killed_at of 0 means the work ran through, so just the
                                      // new files will do; after a kill the old ones are right
                                      // too.
                                      if (killed_at == 0) EXPECT_EQ(after, all[k].new_files);
                                      else EXPECT_TRUE(after == old_bytes(all[k]) || after == all[k].new_files);
                                  });
        EXPECT_TRUE(run.completed);
        // Without a single kill the either-or check above would never have been tried.
        EXPECT_GT(run.kills, 0);
    }
}

TEST_F(OptionJobs, ARefusedFileOrAFailedCopyBackChangesNothing) {
    const std::string eof_separated = [] {
        std::string edf = test::survey_definition();
        // Both strings are 8 bytes long, so only the separator changes, from a comma to 1Ah, and
        // the rest of the definition keeps its place.
        edf.replace(edf.find("\r\n5\r\n,\r\n"), 8, "\r\n5\r\n\x1A\r\n");
        return edf;
    }();
    const std::string in_use = "作業に失敗しました。C:\\SURVEY.RSD は扱えません。";
    // Adds 6,002 bytes to the records, so that a work file and a copy together weigh against the
    // 16,000 bytes the case leaves free.
    const std::string big = records + std::string(6000, 'x') + "\r\n";
    auto read_only = [this] {
        std::filesystem::permissions(root + "/SURVEY.RSD", std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::remove);
    };
    // The entries are filled by position, and the last three fields have defaults for the usual
    // outcome: no further key, the data as laid out, no work file left.
    struct Case {
        const char* name;
        std::function<void()> prepare;
        std::function<void()> job;
        std::string message;    // empty: the job ends without one
        std::string keys = "";  // after the answer: "<SNAP><RET>" for a message that waits for a key
        std::string data = records;
        bool work_kept = false;
    };
    const Case cases[] = {
        {"1Ah separator, rebuild", [&] { put("SURVEY.EDF", eof_separated); }, run_pointer_rebuild, in_use, "<RET>"},
        {"1Ah separator, end marks", [&] { put("SURVEY.EDF", eof_separated); }, run_end_mark_removal, in_use, "<RET>"},
        {"a replacement that cannot be finished",
         [&] {
             put("$SET0001.$$$", "new data");
             // The note names SURVEY.RSD as the file still to be replaced by $SET0001.$$$, and the
             // missing write bit then keeps that replacement from being completed.
             ASSERT_TRUE(write_file_set_note("C:\\SURVEY.$$N", {{"C:\\$SET0001.$$$", "C:\\SURVEY.RSD", ""}}));
             read_only();
         },
         run_pointer_rebuild, in_use, "<RET>"},
        {"too little room for the work file and the copy",
         [&] {
             put("SURVEY.RSD", big);
             set_free_space_override('C', 16000);
         },
         run_blank_removal, "ドライブ C の空き容量が少なすぎます。", "", big},
        {"the work file is the data file", [] { program().env.work_file = "C:\\SURVEY.RSD"; }, run_end_mark_removal,
         ""},
        {"a copy back that fails keeps the work file", read_only, run_end_mark_removal,
         "ファイルコピー失敗。TEMPFILE を残します。", "", records, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lay_out();
        c.prepare();
        std::string pages = run_on_keys("<RIGHT><RET><SNAPWAIT>y" + c.keys, c.job);
        pages += test::screen_text();  // a message left open ('R') is still there
        if (!c.message.empty()) {
            EXPECT_NE(pages.find(c.message), std::string::npos) << pages;
        }
        // The closing message of a finished job must be absent even where no refusal is expected
        // on the screen, as when the work file is the data file.
        EXPECT_FALSE(test::shows(pages, "作業終了しました")) << pages;
        EXPECT_EQ(get("SURVEY.RSD"), c.data);
        EXPECT_EQ(get("SURVEY.EPS"), test::survey_pointers());
        // After a failed copy back the work file holds the complete filtered data, which is why it
        // is kept.
        if (c.work_kept) EXPECT_EQ(get("PROG/TEMPFILE.$$$"), without_end_mark);
        else EXPECT_FALSE(host_exists("PROG/TEMPFILE.$$$"));
        expect_no_spares();
        // Room and write permission are given back after each case, so that neither limit reaches
        // the next one.
        set_free_space_override('C', 10'000'000);
        std::filesystem::permissions(root + "/SURVEY.RSD", std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add);
    }
}

TEST_F(OptionJobs, TheConversionEndsAtAnEmptyNameAndRefusesADriveOrFileItCannotUse) {
    mkdir("B");
    mkdir("D");
    // B: is write-protected, D: has 100 bytes free and E: is not mapped at all, one drive for each
    // kind of refusal.
    set_drive_map({{'B', root + "/B", true}, {'C', root, false}, {'D', root + "/D", false}});
    set_free_space_override('D', 100);
    const struct {
        const char* keys;
        const char* message;  // empty: the job ends without one
    } cases[] = {
        {"<ESC>", ""},
        {"<RET>", ""},
        {"E:\\IN.CSV<SNAPWAIT><RET>", "ドライブ E ：未準備or未接続です。"},
        {"C:\\NONE.CSV<SNAPWAIT><RET>", "ファイル C:\\NONE.CSV がみつかりません。"},
        {"C:\\IN.CSV<RET><ESC>", ""},
        {"C:\\IN.CSV<RET><RET>", ""},
        {"C:\\IN.CSV<RET>B:\\OUT<SNAPWAIT><RET>", "ドライブ B ：書き込み禁止になっています。"},
        {"C:\\IN.CSV<RET>C:\\YES<RET><SNAP>n", " 同名 RSD ﾌｧｲﾙ が存在します。上書き Ok ?"},
        {"C:\\IN.CSV<RET>D:\\OUT<SNAPWAIT><RET>", "ドライブ D の空き容量が少なすぎます。"},
    };
    // Only the screen session is renewed between cases. The files are not laid out again, because
    // each case must leave them as they were.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        test::start_screen_session();
        const std::string pages = run_on_keys(c.keys, run_csv_conversion);
        if (*c.message != 0) {
            EXPECT_TRUE(test::shows(pages, c.message)) << pages;
        }
        EXPECT_EQ(get("YES.RSD"), "old data\r\n");
        // The drive is refused before an output file appears on it.
        EXPECT_FALSE(host_exists("D/OUT.RSD"));
    }
    set_free_space_override('D', -1);
}

}  // namespace
}  // namespace talyx
