// The clean-up on damaged and unusual data sets, in-process: what it writes, the message it shows, and
// that a refused run leaves the files as they were and no work file behind.
#include "maintenance/cleanup.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "datastore/data_file.h"
#include "maintenance/maintenance_fixture.h"
#include "maintenance/maintenance_menu.h"
#include "program/file_utils.h"
#include "program/program_state.h"
#include "support/session.h"
#include "support/snapshots.h"

namespace talyx {
namespace {

class CleanUp : public test::SurveyDriveTest {
protected:
    std::string run(const std::string& keys) {
        return run_on_keys(keys, [] { run_cleanup(); });
    }
    std::string run_from_menu(const std::string& keys) {
        return run_on_keys(keys, [] { run_maintenance_menu(); });
    }
    void data(const std::string& records, const std::string& pointers) {
        put("SURVEY.RSD", records);
        put("SURVEY.EPS", pointers);
    }
    void expect_unchanged(const std::string& records, const std::string& pointers) {
        EXPECT_EQ(get("SURVEY.RSD"), records);
        EXPECT_EQ(get("SURVEY.EPS"), pointers);
        EXPECT_EQ(test::host_names(root + "/PROG"), std::vector<std::string>{"TEMPFILE.$$L"});
    }
};

TEST_F(CleanUp, WritesAnEmptyRecordForAnEntryAtTheEndAndEndsALastRecordWithCrLf) {
    struct Case {
        const char* name;
        std::string records, pointers, want_records, want_pointers;
    };
    const std::vector<Case> cases = {
        {"entry at the end", "1,a,x,*****\r\n", test::pointer_bytes({0, 13, 13}),
         "1,a,x,*****\r\n,,,*****\r\n,,,*****\r\n", test::pointer_bytes({0, 13, 23})},
        {"no last CR LF", "1,a,x,*****\r\n2,b", test::pointer_bytes({13, 0}), "2,b\r\n1,a,x,*****\r\n",
         test::pointer_bytes({0, 5})},
        {"a last bare CR", "1,a,x,*****\r", test::pointer_bytes({0}), "1,a,x,*****\r\n", test::pointer_bytes({0})},
        {"no records", "", "", "", ""},
        {"bytes between records and an LF inside a value", "1,a\nb,x,*****\r\nJUNK\r\n2,c,y,*****\r\n",
         test::pointer_bytes({0, 21}), "1,a\nb,x,*****\r\n2,c,y,*****\r\n", test::pointer_bytes({0, 15})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        data(c.records, c.pointers);
        run("y");
        EXPECT_EQ(get("SURVEY.RSD"), c.want_records);
        EXPECT_EQ(get("SURVEY.EPS"), c.want_pointers);
        EXPECT_EQ(test::host_names(root + "/PROG"), std::vector<std::string>{"TEMPFILE.$$L"});
    }
}

TEST_F(CleanUp, ABadEntryIsMessage14AndChangesNothing) {
    const std::string records = test::survey_records();
    for (const std::int32_t bad : {5, 9999, -1, 40}) {  // mid-record, beyond the file, negative, after a bare LF
        SCOPED_TRACE(bad);
        const std::string pointers = test::pointer_bytes({0, bad});
        data(bad == 40 ? "1,a\nb,x,*****\r\n" + records : records, pointers);
        const std::string page = run("y<SNAP><RET>");
        EXPECT_TRUE(test::shows(page, "C:\\SURVEY.EPS と C:\\SURVEY.RSD の関係が変です。")) << page;
        expect_unchanged(bad == 40 ? "1,a\nb,x,*****\r\n" + records : records, pointers);
    }
}

TEST_F(CleanUp, EndsSilentlyOnAWorkFileThatIsADataSetFile) {
    data(test::survey_records(), test::survey_pointers());
    for (const char* work : {"C:\\SURVEY.RSD", "C:\\SURVEY.EPS", "C:\\SURVEY.EDF", "C:\\PROG\\TEMPFILE.$$P"}) {
        SCOPED_TRACE(work);
        program().env.work_file = work;
        const int snaps = test::snapshot_count();
        run("<SNAP>");  // nothing asks: the snapshot is taken at no wait of the job's own
        EXPECT_LE(test::snapshot_count(), snaps + 1);
        EXPECT_EQ(get("SURVEY.RSD"), test::survey_records());
        EXPECT_EQ(get("SURVEY.EPS"), test::survey_pointers());
        EXPECT_EQ(get("SURVEY.EDF"), test::survey_definition());
    }
}

TEST_F(CleanUp, OnOneDriveTheWorkFilesAndTheStagedFilesMustFitTogether) {
    // About 20 KB of records, so that one copy passes the work file's own 16,000-byte floor.
    std::string records;
    std::vector<std::int32_t> offsets;
    for (int id = 1; id <= 1000; ++id) {
        offsets.push_back(static_cast<std::int32_t>(records.size()));
        records += std::to_string(id) + ",a,b,*****\r\n";
    }
    const std::string pointers = test::pointer_bytes(offsets);
    const std::int64_t need = static_cast<std::int64_t>(records.size() + pointers.size());
    const std::int64_t unit = cluster_size("C:\\");
    struct Case {
        std::int64_t free;
        bool refused;
    };
    // The work file and the data set both on C: each copy needs the files and an allocation unit.
    for (const Case c :
         {Case{need + unit + 1000, true}, Case{2 * need + 2 * unit - 1, true}, Case{2 * need + 2 * unit, false}}) {
        SCOPED_TRACE(c.free);
        data(records, pointers);
        set_free_space_override('C', c.free);
        const std::string page = run_from_menu("<SNAPWAIT>3y<ESC>");
        EXPECT_EQ(test::shows(page, "ドライブ C の空き容量が少なすぎます。"), c.refused) << page;
        expect_unchanged(records, pointers);  // nothing written when refused; nothing to drop otherwise
    }
    set_free_space_override('C', -1);
}

TEST_F(CleanUp, WriteProtectedOrFullDrivesAreToldBeforeAnythingIsWritten) {
    data(test::survey_records(), test::survey_pointers());
    // The work file on a write-protected drive: the work-file check refuses it.
    mkdir("d");
    set_drive_map({{'C', root, false}, {'D', root + "/d", true}});
    program().env.work_file = "D:\\TEMPFILE.$$$";
    // The notices are seen from the menu: the snapshot is armed at its wait, before the hot key.
    std::string page = run_from_menu("<SNAPWAIT>3<ESC>");
    EXPECT_TRUE(test::shows(page, "一時作業用ファイルを作成できません。D ﾄﾞﾗｲﾌﾞ書き込み禁止")) << page;
    // The work drive has room, the data drive not: the files staged beside the old ones need it too.
    set_drive_map({{'C', root, false}, {'D', root + "/d", false}});
    set_free_space_override('D', 10'000'000);
    set_free_space_override('C', 100);
    page = run_from_menu("<SNAPWAIT>3<ESC>");
    EXPECT_TRUE(test::shows(page, "ドライブ C の空き容量が少なすぎます。")) << page;
    EXPECT_EQ(get("SURVEY.RSD"), test::survey_records());
    EXPECT_EQ(get("SURVEY.EPS"), test::survey_pointers());
    EXPECT_EQ(test::host_names(root + "/d"), std::vector<std::string>{"TEMPFILE.$$L"});  // the lock file only
}

}  // namespace
}  // namespace talyx
