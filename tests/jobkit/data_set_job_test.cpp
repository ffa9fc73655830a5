// What a job does before it touches a data set: the note of a replacement cut short settled, the
// definition read and checked, the access the job asked for kept.
#include "jobkit/data_set_job.h"

#include <string>
#include <utility>

#include "datastore/file_set.h"
#include "jobkit_fixture.h"
#include "support/snapshots.h"

namespace talyx::testing_jobkit {
namespace {

std::string definition(const std::string& name) {
    return "SURVEY\r\n1\r\n" + name + "\r\n\x01 \x02N\x06\x07\x08\x09\r\n3\r\n25\r\n5\r\n,\r\n";
}

using DataSetJobTest = JobKitTest;

TEST_F(DataSetJobTest, ASoundSetIsHeldWithTheAccessAskedFor) {
    put("SURVEY.EDF", definition("Q1"));
    for (const SetAccess access : {SetAccess::read, SetAccess::write}) {
        program().current_target = "C:\\SURVEY.EDF";
        const DataSetHold hold = hold_data_set(access);
        EXPECT_TRUE(hold);
        EXPECT_EQ(hold.access(), access);
        EXPECT_EQ(store().definition.item_count, 1);
        EXPECT_EQ(fetch_text(store().item_names, 1), "Q1");
    }
    DataSetHold later;
    EXPECT_FALSE(later);  // nothing is held before the call
    later = hold_data_set(SetAccess::write);
    EXPECT_TRUE(later);
}

// A refused definition (damaged, or gone) gives nothing to hold: message 8 is shown, the target dropped.
TEST_F(DataSetJobTest, ARefusedSetIsNotHeld) {
    for (const char* body : {"SURVEY\r\nx\r\n", ""}) {
        SCOPED_TRACE(body);
        if (*body != 0) put("SURVEY.EDF", body);
        else ASSERT_EQ(dos_delete("C:\\SURVEY.EDF"), io::ok);
        program().current_target = "C:\\SURVEY.EDF";
        const int before = test::snapshot_count();
        test::push_keys("<SNAP><RET>");
        EXPECT_FALSE(hold_data_set(SetAccess::read));
        EXPECT_TRUE(program().current_target.empty());
        if (*body != 0) {
            ASSERT_EQ(test::snapshot_count(), before + 1);
            EXPECT_TRUE(test::shows(test::snapshot(before + 1), "C:\\SURVEY.EDF は扱えません。"));
        }
    }
}

// A replacement of the set's files cut short after its note was written is finished before the
// definition is read, so the job sees the new set whole.
TEST_F(DataSetJobTest, AReplacementCutShortIsFinishedFirst) {
    put("SURVEY.EDF", definition("OLD"));
    put("SURVEY.$$E", definition("NEW"));
    ASSERT_TRUE(write_file_set_note(file_set_note_path("C:\\SURVEY.EDF"), {{"C:\\SURVEY.$$E", "C:\\SURVEY.EDF", ""}}));
    const DataSetHold hold = hold_data_set(SetAccess::write);
    EXPECT_TRUE(hold);
    EXPECT_EQ(fetch_text(store().item_names, 1), "NEW");
    EXPECT_EQ(get("SURVEY.EDF"), definition("NEW"));
    EXPECT_FALSE(host_exists("SURVEY.$$N"));
    EXPECT_FALSE(host_exists("SURVEY.$$E"));
}

}  // namespace
}  // namespace talyx::testing_jobkit
