// The entry screen as a user reaches it: main-menu item 1 on the survey, key scripts, snapshots and the
// data files compared byte for byte.
#include <gtest/gtest.h>

#include "entry_survey.h"
#include "support/run_talyx.h"

namespace talyx {
namespace {

struct SurveyRun {
    test::TempDir dir;
    test::SurveyFiles before;

    explicit SurveyRun(int lines = 25, int background = 1) : before(test::survey_files(lines)) {
        dir.write("c/DATA/SURVEY.EDF", before.edf);
        dir.write("c/DATA/SURVEY.RSD", before.rsd);
        dir.write("c/DATA/SURVEY.EPS", before.eps);
        dir.write("c/PROG/TALYX.DEF", test::survey_environment(background));
    }
    test::RunResult run(const std::string& keys, bool attrs = false) {
        test::RunOptions o = test::on_drive_c(dir.path / "c");
        o.keys = keys;
        o.snap_attrs = attrs;
        test::RunResult r = test::run_talyx(o);
        EXPECT_EQ(r.status, 0) << r.err;
        return r;
    }
    std::string rsd() const { return dir.read("c/DATA/SURVEY.RSD"); }
    std::string eps() const { return dir.read("c/DATA/SURVEY.EPS"); }
};

std::string list_line(int item) {
    std::string number = std::to_string(item);
    std::string name = "Q" + number;
    std::string dots;
    for (std::size_t n = name.size(); n < 4; ++n) dots += "･";
    return std::string(5 - number.size(), ' ') + number + "] " + name + dots;  // from column 2; its last blank trimmed
}

std::string id_row(int id) {
    const std::string label = "[ ID = " + std::to_string(id) + " ]";
    return "  データ入力/編集 " + label + std::string(43 - label.size(), ' ') + "SURVEY  :調査 1993";
}

TEST(EntryScreen, OpensOnTheNewRecordAfterTheLastAndLeavesTheFilesAlone) {
    for (int lines : {25, 20}) {
        SCOPED_TRACE(lines);
        SurveyRun s(lines);
        test::RunResult r = s.run("1<SNAP><ESC><ESC>y");
        ASSERT_EQ(r.snaps.size(), 1u) << r.snap_file;
        const std::vector<std::string> rows = test::snap_rows(r.snaps[0]);
        ASSERT_EQ(rows.size(), static_cast<std::size_t>(lines));
        EXPECT_EQ(rows[1], id_row(11));
        const int item_rows = lines - 4;  // rows 3 .. lines - 2
        for (int k = 0; k < item_rows; ++k) EXPECT_EQ(rows[static_cast<std::size_t>(2 + k)], list_line(k + 1)) << k;
        EXPECT_EQ(rows[static_cast<std::size_t>(lines - 2)].substr(0, 9), "  前 ID ");
        EXPECT_EQ(s.rsd(), s.before.rsd);
        EXPECT_EQ(s.eps(), s.before.eps);
    }
}

TEST(EntryScreen, ANewRecordTypedAndLeftWithF2IsAppended) {
    SurveyRun s;
    test::RunResult r = s.run("1abc<F2><SNAP><ESC><ESC>y");
    EXPECT_EQ(s.rsd(), s.before.rsd + "abc" + test::empty_survey_record());
    EXPECT_EQ(s.eps(), s.before.eps + test::pointer_file({static_cast<std::int32_t>(s.before.rsd.size())}));
    ASSERT_EQ(r.snaps.size(), 1u) << r.snap_file;
    const std::vector<std::string> rows = test::snap_rows(r.snaps[0]);
    EXPECT_EQ(rows[1], id_row(12));
    EXPECT_EQ(rows[2], list_line(1));  // empty
}

TEST(EntryScreen, EditsOnAnExistingRecordAreWrittenInPlaceOrMoved) {
    const std::string old3 = test::survey_record(3);
    const std::size_t at3 = test::survey_record(1).size() + test::survey_record(2).size();
    struct Case {
        const char* name;
        std::string keys;  // on item 1 of ID 3, the field's cursor on its first byte
        std::string rsd_after;
        std::vector<std::int32_t> pointers_changed;  // {id, new offset}, none when unchanged
    };
    SurveyRun probe;
    const std::string& rsd = probe.before.rsd;
    const std::string shorter = "1,32,33," + std::string(27, ',') + "******\r\n";  // the cushion takes the byte
    const std::string longer = "abcdef" + old3;                                    // 6 more bytes: no room
    const Case cases[] = {
        {"shorter: in place", "<DEL><ESC>", rsd.substr(0, at3) + shorter + rsd.substr(at3 + old3.size()), {}},
        {"longer: moved, the old copy marked",
         "abcdef<ESC>",
         rsd.substr(0, at3) + "\xBA\xDE\xD0\x24" + rsd.substr(at3 + 4) + longer,
         {3, static_cast<std::int32_t>(rsd.size())}},
        {"RETURN through every item of the long-value records",
         "<F3><DEL><DEL>5<RET>" + std::string() +
             [] {
                 std::string k;
                 for (int i = 0; i < test::survey_items; ++i) k += "<RET>";
                 return k + "<F3><DEL><DEL>7<RET>" + k + "<ESC>";
             }(),
         rsd,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SurveyRun s;
        test::RunResult r = s.run("1<F3><DEL><DEL>3<RET>" + c.keys + "<ESC>y");
        EXPECT_EQ(s.rsd(), c.rsd_after);
        std::string eps = s.before.eps;
        if (!c.pointers_changed.empty())
            eps.replace(static_cast<std::size_t>(c.pointers_changed[0] - 1) * 4, 4,
                        test::pointer_file({c.pointers_changed[1]}));
        EXPECT_EQ(s.eps(), eps);
    }
}

// Through the program: "1a" on item 3 (digits only) is refused once, RETURN again accepts it, and a
// comma (the separator) typed into item 4 is refused without being stored.
TEST(EntryScreen, TheItemRulesActInTheProgram) {
    SurveyRun s;
    s.run("1<DOWN><DOWN>1a<RET><RET>x,<RET><ESC><ESC>y");
    EXPECT_EQ(s.rsd(), s.before.rsd + ",,1a" + test::empty_survey_record().substr(2));
    EXPECT_EQ(s.eps(), s.before.eps + test::pointer_file({static_cast<std::int32_t>(s.before.rsd.size())}));
}

// Both backgrounds show the form in COLOR0 with its last row underlined (COLOR0 + 8): background 0 sets
// them itself, as it draws no shade (the shade is tested in-process).
TEST(EntryScreen, TheBackgroundSettingColoursTheForm) {
    for (int background : {0, 1}) {
        SCOPED_TRACE(background);
        SurveyRun s(25, background);
        test::RunResult r = s.run("1<SNAP><ESC><ESC>y", true);
        ASSERT_EQ(r.snaps.size(), 1u);
        const test::AttrSnap snap{test::snap_rows(r.snaps[0])};
        for (int col : {2, 40, 79}) {
            SCOPED_TRACE(col);
            EXPECT_EQ(snap.attr(col, 3), "E1");
            EXPECT_EQ(snap.attr(col, 22), "E1");
            EXPECT_EQ(snap.attr(col, 23), "E9");
        }
    }
}

}  // namespace
}  // namespace talyx
