// The message of a record that could not be read.
#include "jobkit/read_status.h"

#include "datastore/data_file.h"
#include "jobkit_fixture.h"
#include "support/snapshots.h"

namespace talyx::testing_jobkit {
namespace {

using ReadStatusTest = JobKitTest;

// Each status gives its message, message 13 with the caller's text; the message waits for a key.
TEST_F(ReadStatusTest, EachStatusGivesItsMessage) {
    const struct {
        int status;
        const char* shown;
    } cases[] = {
        {record_status::not_at_record_start, "の関係が変です。"},
        {record_status::short_of_memory, "メモリが足りません。データを読み込めません。"},
        {io::device_io_error, "データの読み込みにエラーがありました。162"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        const int before = test::snapshot_count();
        test::push_keys("<SNAP><RET>");
        report_read_status(c.status, sj("データを読み込めません。"));
        ASSERT_EQ(test::snapshot_count(), before + 1);
        EXPECT_TRUE(test::shows(test::snapshot(before + 1), c.shown)) << test::snapshot(before + 1);
    }
}

}  // namespace
}  // namespace talyx::testing_jobkit
