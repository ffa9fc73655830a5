// Backup and restore in-process on drives that refuse them: write-protected, short of space, and a
// backup set whose pointer file is torn. Nothing is changed, and the message says why.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "maintenance/maintenance_fixture.h"
#include "maintenance/maintenance_menu.h"
#include "program/program_state.h"
#include "support/session.h"
#include "support/snapshots.h"

namespace talyx {
namespace {

class BackupRestore : public test::SurveyDriveTest {
protected:
    std::string run_menu(const std::string& keys) {
        return run_on_keys(keys, [] { run_maintenance_menu(); });
    }
    void put_backup(const std::string& pointers) {
        put("SAVE.BKF", test::survey_definition("OLD"));
        put("SAVE.BKQ", test::survey_records());
        put("SAVE.BKS", pointers);
    }
};

TEST_F(BackupRestore, AWriteProtectedDriveIsToldAndNothingChanges) {
    put_backup(test::survey_pointers());
    const auto before = data_set();
    set_drive_map({{'C', root, true}});
    std::string pages = run_menu("1C:\\SAVE<SNAPWAIT><RET><ESC>");
    EXPECT_TRUE(test::shows(pages, "ドライブ C ：書き込み禁止になっています。")) << pages;
    // Restore onto it: the new files cannot be made beside the old ones (message 7), the old set stays.
    pages = run_menu("2C:\\SAVE<RET><SNAP>y<SNAP><ESC>");
    EXPECT_TRUE(test::shows(pages, "ファイル C:\\SURVEY.EDF の書き込みに失敗しました。")) << pages;
    EXPECT_EQ(data_set(), before);
    EXPECT_EQ(get("SAVE.BKF"), test::survey_definition("OLD"));
}

TEST_F(BackupRestore, TooLittleSpaceIsMessage4ForBothDirections) {
    put_backup(test::survey_pointers());
    const auto before = data_set();
    set_free_space_override('C', 100);
    std::string pages = run_menu("1C:\\NEW<SNAPWAIT><RET><ESC>");
    EXPECT_TRUE(test::shows(pages, "ドライブ C の空き容量が少なすぎます。")) << pages;
    EXPECT_FALSE(host_exists("NEW.BKF"));
    pages = run_menu("2C:\\SAVE<RET><SNAPWAIT>y<ESC>");  // y: the backup of another title is taken anyway
    EXPECT_TRUE(test::shows(pages, "ドライブ C の空き容量が少なすぎます。")) << pages;
    EXPECT_EQ(data_set(), before);
}

TEST_F(BackupRestore, ASevenBytePointerFileIsAskedAboutAfterTheCountCheck) {
    put_backup(test::survey_pointers().substr(0, 7));
    const auto before = data_set();
    const std::string pages = run_menu("2C:\\SAVE<RET><SNAP>y<SNAP>n<ESC>");
    EXPECT_TRUE(test::shows(pages, "現データの方が入力数が多いけど、よろしいのですか (y/n)")) << pages;
    EXPECT_TRUE(test::shows(pages, "C:\\SAVE.BKS の大きさが 4 の倍数ではありません。強行 ?")) << pages;
    EXPECT_EQ(data_set(), before);
}

}  // namespace
}  // namespace talyx
