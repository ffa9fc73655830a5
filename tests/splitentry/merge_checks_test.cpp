// The parts the merge refuses, with every file left as it was, and the parts it takes: another design
// merged on "y", the records copied as the clean-up copies them, and the target's own definition through
// another letter.
#include <cctype>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "splitentry/merge_screen.h"
#include "splitentry/split_session.h"
#include "support/snapshots.h"

namespace talyx {
namespace {

// Builds a definition whose count line, item names and attribute lines all follow the items
// argument, so a changed count still gives a consistent file. With the defaults it matches the
// target's structure: such parts merge below even though the answer is "n".
std::string definition(const std::string& title = "SURVEY", int items = 3, char separator = ',') {
    std::string edf = title + "\r\n" + std::to_string(items) + "\r\n";
    for (int i = 1; i <= items; ++i) edf += "Q" + std::to_string(i) + "\r\n";
    for (int i = 1; i <= items; ++i) edf += test::default_attributes + "\r\n";
    return edf + "3\r\n25\r\n5\r\n" + separator + "\r\n\r\n\r\n";
}

// A three-item record with CR as separator and an empty third item, hence the two CRs in a row.
// For "p" and 1 it is 1, CR, p1, CR, CR, five asterisks, CR LF: 13 bytes, so a second record
// starts at 13.
std::string cr_record(const std::string& key, int k) {
    return std::to_string(k) + "\r" + key + std::to_string(k) + "\r\r*****\r\n";
}

// One row of the table, filled in member order. The last three members have defaults, so a refused
// part can stop after an empty appended list.
struct MergeCase {
    const char* name;
    std::string part_edf;
    test::DataFiles part;
    char answer;          // to the structure question (and the key that closes a message)
    std::string message;  // shown on the way (UTF-8), or empty
    // The records appended after the target's (each one ID), when the part is merged.
    std::vector<std::string> appended;
    // When false, appended is not looked at and every file must stay unchanged.
    bool merged = false;
    test::DataFiles target{};  // another target than the 100 numbered records when rsd is not empty
    std::string target_edf{};
};

// Its data file holds p1 at 0, the garbage copy of p2 at 14, p3 at 28 and the live p2 at 42.
const test::DataFiles three = test::part_records(3);
// ID order, not file order: p2 comes before p3 and the garbage copy is absent.
const std::vector<std::string> three_records = {test::numbered_record("p", 1), test::numbered_record("p", 2),
                                                test::numbered_record("p", 3)};
const std::string first_record = test::numbered_record("p", 1);
const std::string mismatch = "A:\\SURVE001.EPS と A:\\SURVE001.RSD の関係が変です。";
const std::string unreadable = "作業に失敗しました。A:\\SURVE001.EDF は扱えません。";
const std::string other_design = "の構造が異なります。";

// The constants used here must stay above the table, since they are initialised in the order they
// are defined. Records of first_record's form are 14 bytes long: an entry of 5 points into the
// first one and is refused, while an entry of 14, exactly the data's end, is taken as a blank
// record of three separators and the cushion. A missing final CR LF is supplied, after the part's
// last record or before the first one appended to the target.
const MergeCase cases[] = {
    {"another separator", definition("SURVEY", 3, ';'), three, 'y', unreadable, {}},
    {"another title, n", definition("OTHER"), three, 'n', other_design, {}},
    {"another title, y", definition("OTHER"), three, 'y', other_design, three_records, true},
    {"another item count, n", definition("SURVEY", 4), three, 'n', other_design, {}},
    {"another item count, y", definition("SURVEY", 4), three, 'y', other_design, three_records, true},
    {"a damaged definition", "SURVEY\r\nthree\r\n", three, 'n', unreadable, {}},
    {"a torn pointer file", definition(), {three.rsd, three.eps.substr(0, 7)}, 'n', mismatch, {}},
    {"an entry inside a record", definition(), {three.rsd, test::pointer_bytes({0, 5})}, 'n', mismatch, {}},
    {"an entry at the part's data end",
     definition(),
     {first_record, test::pointer_bytes({0, static_cast<std::int32_t>(first_record.size())})},
     'n',
     "",
     {first_record, ",,,*****\r\n"},
     true},
    {"a last record without its CR LF",
     definition(),
     {first_record.substr(0, first_record.size() - 2), test::pointer_bytes({0})},
     'n',
     "",
     {first_record},
     true},
    {"a target that does not end in CR LF",
     definition(),
     {first_record, test::pointer_bytes({0})},
     'n',
     "",
     {"\r\n" + first_record},
     true,
     {"1,a,b,**", test::pointer_bytes({0})}},
    {"parts under the separator CR, copied whole",
     definition("SURVEY", 3, '\r'),
     {cr_record("p", 1) + cr_record("p", 2),
      test::pointer_bytes({0, static_cast<std::int32_t>(cr_record("p", 1).size())})},
     'n',
     "",
     {cr_record("p", 1), cr_record("p", 2)},
     true,
     {cr_record("r", 1), test::pointer_bytes({0})},
     definition("SURVEY", 3, '\r')},
};

class MergeChecks : public test::SplitSession, public ::testing::WithParamInterface<MergeCase> {};

TEST_P(MergeChecks, RefusedWithEveryFileAsItWasOrMergedAfterTheTarget) {
    const MergeCase& c = GetParam();
    // The state the merge starts from, and the base of the expected files further down.
    const test::DataFiles old = c.target.rsd.empty() ? target : c.target;
    if (!c.target.rsd.empty()) {
        put("SURVEY.RSD", c.target.rsd);
        put("SURVEY.EPS", c.target.eps);
    }
    if (!c.target_edf.empty()) put("SURVEY.EDF", c.target_edf);
    put_part(1, "SURVE001", c.part, c.part_edf);
    // Taken once all files are laid out. The disk's folder lies below root, so one comparison
    // covers both target and part.
    const auto before = test::folder_files(root);
    const std::string pages =
        run_stages({{nullptr, std::string("Ax<SNAPWAIT><RET>") + c.answer + "<ESC><ESC>"}}, run_merge);
    // An empty message means no check, not that the screen stayed silent.
    if (!c.message.empty()) {
        EXPECT_TRUE(test::shows(pages, c.message)) << pages;
    }
    // Must be gone after a refusal as well as after a merge.
    EXPECT_FALSE(host_exists("SURVEY.$$M"));
    if (!c.merged) {
        EXPECT_EQ(test::folder_files(root), before);
        return;
    }
    std::string rsd = old.rsd, eps = old.eps;
    std::int32_t at = static_cast<std::int32_t>(rsd.size());
    for (const std::string& record : c.appended) {
        // Searching backwards from position 1 can give 0 only when the record starts with CR LF.
        // The pointer then skips these two bytes: after the 8-byte target "1,a,b,**" the new
        // record's entry is 10, not 8.
        const std::size_t lead = record.rfind("\r\n", 1) == 0 ? 2 : 0;  // a CR LF put before the first record
        eps += test::pointer_bytes({at + static_cast<std::int32_t>(lead)});
        rsd += record;
        at = static_cast<std::int32_t>(rsd.size());
    }
    EXPECT_EQ(get("SURVEY.RSD"), rsd);
    EXPECT_EQ(get("SURVEY.EPS"), eps);
    // The renamed part keeps its original bytes, so a CR LF supplied in the target is not added
    // here.
    EXPECT_EQ(on_disk(1, "SURVE001.BKQ"), c.part.rsd);
    EXPECT_EQ(on_disk(1, "SURVE001.BKS"), c.part.eps);
}

// Test names may hold only letters, digits and underscores: "another title, n" becomes
// "another_title__n". Row names must still differ after that. The cast keeps isalnum defined for
// negative char values.
INSTANTIATE_TEST_SUITE_P(Parts, MergeChecks, ::testing::ValuesIn(cases), [](const auto& row) {
    std::string name;
    for (const char ch : std::string(row.param.name)) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
});

class MergeOwnTarget : public test::SplitSession {};

TEST_F(MergeOwnTarget, TheTargetsDefinitionThroughAnotherLetterEndsTheMerge) {
    // Replaces the mapping from SetUp, so that A:\SURVEY.EDF and C:\SURVEY.EDF are the same host
    // file.
    set_drive_map({{'C', root, false}, {'A', root, false}});
    const auto before = test::folder_files(root);
    run_stages({{nullptr, "AxS<ESC>"}}, run_merge);  // S: the hot key of SURVEY.EDF after the folders
    // The target was neither appended to itself nor renamed as a merged part.
    EXPECT_EQ(test::folder_files(root), before);
}

}  // namespace
}  // namespace talyx
