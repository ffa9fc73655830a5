// The merge note found at the next check of a data set: a torn one deleted, an open one undone (the
// target cut back), a committed one finished (the part renamed) or kept while its part's disk is away.
#include "program/merge_note.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dos/dos_files.h"
#include "program/file_set_note.h"
#include "support/dos_fixture.h"

namespace talyx {
namespace {

const std::string old_data = "1,a,*\r\n", old_pointers = std::string(4, '\0');
const std::string grown_data = old_data + "2,b,*\r\n", grown_pointers = old_pointers + std::string("\x07\0\0\0", 4);

struct SettleCase {
    const char* name;
    bool committed;
    bool torn;           // the note lacks its end line
    bool part_in_drive;  // the part's disk is in A: (else A: holds another disk)
    bool renamed;        // the part's files have their backup names already
    MergeSettle settled;
    bool note_stays;
    std::string data_after;  // the target's .RSD after the settling
};

const SettleCase settle_cases[] = {
    {"a torn note is deleted", false, true, true, false, MergeSettle::settled, false, grown_data},
    {"an open note cuts the target back", false, false, true, false, MergeSettle::settled, false, old_data},
    {"a committed note renames the part", true, false, true, false, MergeSettle::settled, false, grown_data},
    {"a committed note whose part is renamed", true, false, true, true, MergeSettle::settled, false, grown_data},
    {"a committed note waits for the part's disk", true, false, false, false, MergeSettle::part_pending, true,
     grown_data},
};

class MergeNoteSettle : public DosDriveTest {
protected:
    std::string disk;
    void SetUp() override {
        DosDriveTest::SetUp();
        disk = root + "/disk";
        std::filesystem::create_directories(disk);
        set_drive_map({{'C', root, false}, {'A', disk, false}});
    }
    MergeNote note() const {
        MergeNote n;
        n.target_data = "C:\\T.RSD";
        n.target_pointers = "C:\\T.EPS";
        n.target_data_size = static_cast<std::int64_t>(old_data.size());
        n.target_pointers_size = static_cast<std::int64_t>(old_pointers.size());
        n.part_data = "A:\\P.RSD";
        n.part_pointers = "A:\\P.EPS";
        n.part_data_size = 3;
        n.part_pointers_size = 4;
        return n;
    }
};

TEST_F(MergeNoteSettle, EachStateOfTheNoteIsSettledAsItAllows) {
    for (const SettleCase& c : settle_cases) {
        SCOPED_TRACE(c.name);
        for (const auto& e : std::filesystem::directory_iterator(disk)) std::filesystem::remove(e.path());
        put("T.EDF", "T\r\n0\r\n0\r\n25\r\n5\r\n,\r\n");
        put("T.RSD", grown_data);
        put("T.EPS", grown_pointers);
        if (c.part_in_drive) {
            test::write_host_file(disk + (c.renamed ? "/P.BKQ" : "/P.RSD"), "abc");
            test::write_host_file(disk + (c.renamed ? "/P.BKS" : "/P.EPS"), std::string(4, '\0'));
        }
        ASSERT_TRUE(write_merge_note("C:\\T.$$M", note(), c.committed));
        if (c.torn) put("T.$$M", get("T.$$M").substr(0, get("T.$$M").size() - 5));
        EXPECT_EQ(settle_merge_note("C:\\T.$$M"), c.settled);
        EXPECT_EQ(host_exists("T.$$M"), c.note_stays);
        EXPECT_EQ(get("T.RSD"), c.data_after);
        if (c.committed && c.part_in_drive) {
            EXPECT_EQ(test::host_names(disk), (std::vector<std::string>{"P.BKQ", "P.BKS"}));
        }
        // Whatever stays, the data set's files are whole: it may be used.
        EXPECT_EQ(settle_data_set("C:\\T.EDF"), SetSettle::ready);
    }
}

TEST_F(MergeNoteSettle, AnOpenNoteThatCannotCutTheTargetBackKeepsTheSetFromUse) {
    put("T.RSD", grown_data);
    put("T.EPS", grown_pointers);
    ASSERT_TRUE(write_merge_note("C:\\T.$$M", note(), false));
    ASSERT_EQ(dos_set_attr("C:\\T.RSD", dos_attr::read_only), io::ok);
    EXPECT_EQ(settle_data_set("C:\\T.EDF"), SetSettle::unsettled);
    EXPECT_TRUE(host_exists("T.$$M"));
    ASSERT_EQ(dos_set_attr("C:\\T.RSD", 0), io::ok);
    EXPECT_EQ(settle_data_set("C:\\T.EDF"), SetSettle::ready);
    EXPECT_EQ(get("T.RSD"), old_data);
    EXPECT_EQ(get("T.EPS"), old_pointers);
    EXPECT_FALSE(host_exists("T.$$M"));
}

}  // namespace
}  // namespace talyx
