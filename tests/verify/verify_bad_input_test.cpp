// Bad input: each case gives one numbered message and changes nothing it should not (B of another design
// or A itself, a damaged B, a journal that does not read, settings that cannot work, the separator typed,
// a full disk while saving, appending or writing the verified set).
#include <functional>

#include <gtest/gtest.h>

#include "dos/dos_files.h"
#include "support/snapshots.h"
#include "ui/keys.h"
#include "verify/verified_set.h"
#include "verify/verify_form.h"
#include "verify_fixture.h"

namespace talyx {
namespace {

using Records = std::vector<std::vector<std::string>>;

struct BadRun {
    const char* name;
    std::function<void(const test::VerifySurvey&)> lay_out;
    std::string keys;  // <SNAP> (or <SNAPWAIT>) where the message shows
    std::string shown;
    std::string then_shown = "";  // on a second snapshot, when given
};

void journal_only(const test::VerifySurvey& s) {
    s.second(test::first_entry());
    s.journal(test::verify_journal({}));
}

// B's definition with one line replaced.
void second_with(const test::VerifySurvey& s, const std::string& from, const std::string& to) {
    journal_only(s);
    std::string edf = test::verify_definition();
    edf.replace(edf.find(from), from.size(), to);
    s.dir.write("SURVEY2.EDF", edf);
}

class BadInput : public ::testing::TestWithParam<BadRun> {};

TEST_P(BadInput, GivesItsMessageAndLeavesTheFilesAlone) {
    const BadRun& c = GetParam();
    test::VerifySurvey s;
    if (c.lay_out) c.lay_out(s);
    const std::vector<std::string> names = {"SURVEY.EDF",  "SURVEY.RSD",  "SURVEY.EPS", "SURVEY.VFY",
                                            "SURVEY2.EDF", "SURVEY2.RSD", "SURVEY2.EPS"};
    std::vector<std::string> before;
    for (const std::string& n : names) before.push_back(s.read(n));
    const test::RunResult r = s.run(c.keys);
    EXPECT_TRUE(r.status == 0 || r.status == 124) << r.status << r.err;
    ASSERT_FALSE(r.snaps.empty()) << r.err;
    EXPECT_TRUE(test::shows(r.snaps[0], c.shown)) << r.snaps[0];
    if (!c.then_shown.empty()) {
        ASSERT_GE(r.snaps.size(), 2u);
        EXPECT_TRUE(test::shows(r.snaps[1], c.then_shown)) << r.snaps[1];
    }
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(s.read(names[i]), before[i]) << names[i];
    EXPECT_FALSE(s.dir.exists("SURVEYV.EDF"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadInput,
    ::testing::Values(
        BadRun{"b_of_fewer_items",
               [](const test::VerifySurvey& s) {
                   journal_only(s);
                   const std::string plain("\x01 \x02N\x06\x07\x08\x09\r\n");
                   s.dir.write("SURVEY2.EDF",
                               "SURVEY\r\n2\r\nQ1\r\nQ2\r\n" + plain + plain + "3\r\n25\r\n5\r\n,\r\n\r\n\r\n");
               },
               "<SNAP><RET><ESC>", "作業に失敗しました。C:\\SURVEY2.EDF は項目数が違います。"},
        BadRun{"b_with_another_item_name", [](const test::VerifySurvey& s) { second_with(s, "Q2\r\n", "X2\r\n"); },
               "<SNAP><RET><ESC>", "C:\\SURVEY2.EDF は項目 2 の名前が違います。"},
        BadRun{"b_with_another_separator",
               [](const test::VerifySurvey& s) { second_with(s, "\r\n,\r\n", "\r\n;\r\n"); }, "<SNAP><RET><ESC>",
               "C:\\SURVEY2.EDF は項目間分離記号が違います。"},
        BadRun{"b_with_another_jump", [](const test::VerifySurvey& s) { second_with(s, "2:3", "2:2"); },
               "<SNAP><RET><ESC>", "C:\\SURVEY2.EDF は項目 1 の入力条件が違います。"},
        // The CSV flags after 0Ah are the export's: B fits.
        BadRun{"b_with_its_own_csv_flags",
               [](const test::VerifySurvey& s) { second_with(s, "\x06\x07\x08\x09\r\n", "\x06\x07\x08\x09\n1\r\n"); },
               "<SNAP><ESC>", "照合済 3 件  未照合 0 件  未解決 0 件"},
        BadRun{
            "b_that_is_a", nullptr,
            "<RIGHT><RIGHT><RIGHT><RIGHT><RIGHT><RIGHT><RIGHT><RIGHT><RIGHT><DEL><RET><RET><RET>A<RET><SNAP><RET><ESC>",
            "作業に失敗しました。C:\\SURVEY.EDF は 1回目のデータと同じファイルです。"},
        BadRun{"a_key_item_out_of_range", nullptr, "<RET><DEL>9<RET><RET>A<RET><SNAP><RET><ESC>",
               "作業に失敗しました。照合キー項目 は 0 から 3 までです。"},
        BadRun{"the_key_item_as_the_keyer_item", nullptr, "<RET><DEL>2<RET><DEL>2<RET>A<RET><SNAP><RET><ESC>",
               "作業に失敗しました。照合キー項目と入力者項目が同じです。"},
        BadRun{"a_journal_that_does_not_read",
               [](const test::VerifySurvey& s) {
                   s.second(test::first_entry());
                   s.journal(test::verify_journal({"\"1\",\"2\""}).substr(3));
               },
               "<SNAP><RET>", "作業に失敗しました。C:\\SURVEY.VFY は扱えません。"},
        BadRun{"a_decision_of_no_such_kind",
               [](const test::VerifySurvey& s) {
                   s.second(test::first_entry());
                   s.journal(test::verify_journal({"\"1\",\"2\",\"a\",\"b\",\"4\",\"c\",\"B\",\"t\""}));
               },
               "<SNAP><RET>", "作業に失敗しました。C:\\SURVEY.VFY は扱えません。"},
        BadRun{"a_damaged_pointer_of_b",
               [](const test::VerifySurvey& s) {
                   journal_only(s);
                   s.dir.write("SURVEY2.EPS", std::string("\0\0\0\0\x01\0\0\0", 8));
               },
               "<SNAP><RET><SNAP><ESC>", "C:\\SURVEY2.EPS と C:\\SURVEY2.RSD の関係が変です。",
               "C:\\SURVEY2.EDF ID 2"},  // the menu names the record instead of the counts
        // Refused as on the entry screen (its notice): the field shows the stored, empty value again.
        BadRun{"the_separator_typed", journal_only, "1B<RET>1,<RET><SNAP><ESC><ESC>", "    1] Q1･\n    2] Q2･\n"}),
    [](const ::testing::TestParamInfo<BadRun>& row) { return std::string(row.param.name); });

}  // namespace

namespace testing_verify {
namespace {

// A full disk: while B's record is saved (message 16), while a decision is journaled (12, the field stays
// open) and while the verified set is written (4 when its room is measured short, 7 when a write fails).
struct FullDisk {
    const char* name;
    Records second;
    std::function<void()> fault;
    void (*job)(VerifyJob&);
    std::string keys;
    std::string shown;
    bool notice = false;  // a message of a second, seen by a snapshot armed before the job
};

Records many_records() { return Records(1000, {"1", "5", sj("甲")}); }

class FullDisks : public VerifyTest, public ::testing::WithParamInterface<FullDisk> {};

TEST_P(FullDisks, TellOnceAndLoseNothing) {
    const FullDisk& c = GetParam();
    if (c.second.size() == many_records().size()) first(c.second);
    second(c.second);
    journal({});
    const std::string journal_before = get("SURVEY.VFY"), second_before = get("SURVEY2.RSD");
    if (c.notice) {
        test::push_keys("<SNAPWAIT>x");
        (void)wait_key();
    }
    c.fault();
    test::push_keys(c.keys);
    test::run_until_keys_run_out([&] {
        VerifyJob job;
        job.first_set = program().current_target;
        job.journal_path = journal_path_of(job.first_set);
        if (load_journal(job)) c.job(job);
        release_journal(job);
    });
    clear_faults();
    set_free_space_override('C', 10'000'000);
    EXPECT_EQ(program().messages_shown, 1);
    // A notice of a second is read from its snapshot, a message that waits from the screen.
    const std::string shown = test::snapshot_count() > 0 ? test::snapshot(1) : test::screen_text();
    EXPECT_NE(shown.find(c.shown), std::string::npos) << shown;
    EXPECT_EQ(get("SURVEY.VFY"), journal_before);
    EXPECT_EQ(get("SURVEY2.RSD"), second_before);
    EXPECT_FALSE(host_exists("SURVEYV.EDF"));
    EXPECT_FALSE(host_exists("SURVEYV.RSD"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FullDisks,
    ::testing::Values(FullDisk{"saving_b",
                               {},
                               [] { set_free_space_override('C', 5); },
                               run_verify_form,
                               "B<RET>1<RET>5<RET>甲<RET>",
                               "ドライブの容量が足りなくなりました。データを保存できません。"},
                      FullDisk{"journaling_a_decision",
                               {{"1", "5", sj("甲")}, {"1", "5", sj("乙")}, {"2", "", sj("丙")}},
                               [] { inject_persistent_fault(FaultOp::write, 1, io::disk_write_error); },
                               run_verify_form,
                               "B<RET><F6><F6>1",
                               "途中で書き込めなくなりました。Disk full ?"},
                      // A work file's room (16,000 bytes) but not the staged set's.
                      FullDisk{"measuring_the_verified_set", many_records(),
                               [] { set_free_space_override('C', 16'100); }, run_verified_set, "",
                               "ドライブ C の空き容量が少なすぎます。", true},
                      FullDisk{"writing_the_verified_set", test::first_entry(),
                               [] { inject_persistent_fault(FaultOp::write, 1, io::disk_write_error); },
                               run_verified_set, "", "ファイル C:\\TEMPFILE.$$$ の書き込みに失敗しました。"}),
    [](const ::testing::TestParamInfo<FullDisk>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace testing_verify
}  // namespace talyx
