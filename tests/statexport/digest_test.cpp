// The digests the reader's workers make for the export: the first pass's takes what survey_value takes
// (a table of values, in an item alone and in a decomposed one), the second pass's gives each value of a
// row back, and a whole export with the workers forced on gives the bytes and messages of one without.
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "datastore/item_tables.h"
#include "datastore/record_stream.h"
#include "statexport/export_fixture.h"
#include "statexport/row_digest.h"
#include "statexport/stat_export.h"
#include "statexport/survey_digest.h"
#include "support/host_files.h"
#include "support/session.h"
#include "text/sjis.h"

namespace talyx::test {
namespace {

// Compares field by field rather than as a whole, so a failure names the figure that differs. A
// field added to ItemSurvey needs a line here, or a difference in it goes unnoticed.
void expect_same(const ItemSurvey& want, const ItemSurvey& got) {
    EXPECT_EQ(got.values, want.values);
    EXPECT_EQ(got.numbers, want.numbers);
    EXPECT_EQ(got.first_failure, want.first_failure);
    EXPECT_EQ(got.failure_id, want.failure_id);
    EXPECT_EQ(got.negative, want.negative);
    EXPECT_EQ(got.max_int_digits, want.max_int_digits);
    EXPECT_EQ(got.min_int_digits, want.min_int_digits);
    EXPECT_EQ(got.max_decimals, want.max_decimals);
    EXPECT_EQ(got.first_leading_zero, want.first_leading_zero);
    EXPECT_EQ(got.leading_zero_id, want.leading_zero_id);
    EXPECT_EQ(got.max_utf8, want.max_utf8);
    EXPECT_EQ(got.over_xpt_id, want.over_xpt_id);
    EXPECT_EQ(got.unmapped, want.unmapped);
    EXPECT_EQ(got.byte_met, want.byte_met);
    EXPECT_EQ(got.high_byte_id, want.high_byte_id);
    EXPECT_EQ(got.repeats, want.repeats);
}

// Each value goes two ways: straight into survey_value, and through a digest that is built and
// then taken. Both ways must end in the same ItemSurvey, for an item on its own and for a
// decomposed one.
TEST(SurveyDigest, TakesWhatSurveyValueTakes) {
    // 127 characters of two bytes each. In UTF-8 a character takes three, so the 254 bytes grow to
    // 381, more than a single byte can count.
    const std::string long_kanji = [] {
        std::string s;
        while (s.size() < 254) s += sj("表");
        return s;
    }();
    // Each inner list is the column of one small data set, and a value's place in it plus one is
    // its record ID: in the first list 007 belongs to ID 4. The lists mix plain numbers, leading
    // zeros, signs and points, 15 and 16 digits, and bytes above 7F, among them a lead byte with
    // no second byte after it.
    const std::vector<std::vector<std::string>> cases = {
        {"5", "12", "", "007", "1", "08"},
        {"1a", "2", "x3"},
        {"-0", "62.5", ".5", "5.", "-12.25"},
        {"1234567890123456", "1"},
        {"123456789012345", "00000000000000000001"},
        {"12345678", "123456789", "1e5", " 12", "."},
        {sj("漢字"), "\xB6\xC0", "ab\x88", long_kanji},
        {"13", "11", "", "31", "9", sj("表"), "\x7F"},
    };
    // items and decompose run in parallel: item 1 is surveyed whole, item 2 decomposed. The
    // results in got follow the same order, so got[0] belongs to item 1.
    SurveyDigestPlan plan;
    plan.items = {1, 2};
    plan.decompose = {0, 1};
    for (const auto& values : cases) {
        SCOPED_TRACE(values.front());
        ItemSurvey want_plain, want_decomposed;
        std::vector<ItemSurvey> got(2);
        // One buffer serves all rows of a list. The builder is handed no size, so the room has to
        // come from the same plan that is passed to it.
        std::vector<char> digest(survey_digest_room(plan));
        for (std::size_t r = 0; r < values.size(); ++r) {
            const auto id = static_cast<std::int32_t>(r + 1);
            survey_value(want_plain, values[r], id, false);
            survey_value(want_decomposed, values[r], id, true);
            // Fields are looked up by item number, which starts at 1, so place 0 is an empty
            // filler. Items 1 and 2 get the same value.
            const std::array<std::string_view, 3> field = {std::string_view(), values[r], values[r]};
            const char* end = build_survey_digest(digest.data(), field.data(), 0, &plan);
            take_survey_digest(got, std::string_view(digest.data(), static_cast<std::size_t>(end - digest.data())), id,
                               plan);
        }
        for (ItemSurvey& s : got) {  // the texts the pass reads again
            // Taking a digest leaves the ID of the failing value, and its text is fetched here
            // through that ID. 0 means that no value failed; ID 1, as for 1a in the second list,
            // is values[0].
            if (s.failure_id != 0) s.first_failure = values[static_cast<std::size_t>(s.failure_id - 1)];
            if (s.leading_zero_id != 0) s.first_leading_zero = values[static_cast<std::size_t>(s.leading_zero_id - 1)];
        }
        expect_same(want_plain, got[0]);
        expect_same(want_decomposed, got[1]);
    }
}

TEST(RowDigest, GivesEachValueOfTheRowBack) {
    // RECID, a number (item 1), a string (item 2) and a decomposed string (item 3) with codes 1, 3 and 9.
    Plan p;
    // The order here fixes the places in the row checked below: 0 is the record ID, 1 the number,
    // 2 the string, 3 the codes as a string, and 4 to 6 the codes 1, 3 and 9.
    p.vars = {{VarKind::record_id},     {VarKind::number, 1},     {VarKind::text, 2},      {VarKind::text, 3},
              {VarKind::dummy, 3, '1'}, {VarKind::dummy, 3, '3'}, {VarKind::dummy, 3, '9'}};
    std::string long_kanji;
    while (long_kanji.size() < 254) long_kanji += sj("表");
    struct Case {
        std::string number, text, codes;
        const char* value;  // the number as the row gives it
    };
    // The value column holds for the .sav plan: there 007 has to come back as the number 7, while
    // the CSV plan gives back the typed 007. The word missing is never parsed, since an empty
    // number is checked on a branch of its own.
    const Case cases[] = {
        {"0", "", "13", "0"},
        {"252", long_kanji, "9", "252"},
        {"253", "a", "", "253"},
        {"999999999", "", "2", "999999999"},
        {"1000000000", "x", "31", "1000000000"},
        {"62.5", "", "", "62.5"},
        {"-0", "", "", "-0"},
        {"", sj("漢字"), "139", "missing"},
        {"007", "", "", "7"},
    };
    for (const bool csv : {false, true}) {
        // The plan depends on the format, and the room on the plan, so both are made anew for .sav
        // and .csv.
        const RowDigestPlan plan = row_digest_plan(p, csv ? StatFormat::csv : StatFormat::sav);
        std::vector<char> digest(row_digest_room(plan));
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(csv ? "csv " : "sav ") + c.number + " " + c.codes);
            const std::array<std::string_view, 4> field = {std::string_view(), c.number, c.text, c.codes};
            const char* end = build_row_digest(digest.data(), field.data(), 0, &plan);
            // The 7 is the record ID, expected back as the integer in row[0]. The reader works on
            // the bytes in digest, which must stay untouched until the row has been checked.
            RowReader r =
                row_reader(plan, std::string_view(digest.data(), static_cast<std::size_t>(end - digest.data())), 7);
            std::vector<RowValue> row;
            for (std::size_t k = 0; k < plan.vars.size(); ++k) row.push_back(read_row_value(r, k));
            // The values are read in plan order, and after the last one the reader has to stand
            // exactly at the end of the digest: nothing left unread, nothing read beyond it.
            EXPECT_EQ(reinterpret_cast<const char*>(r.at), end);
            EXPECT_EQ(row[0].integer, 7);
            if (c.number.empty()) {
                EXPECT_EQ(row[1].kind, RowValue::Kind::missing);
            } else if (csv) {
                EXPECT_EQ(row[1].text, c.number);
            } else {
                EXPECT_EQ(row[1].kind, RowValue::Kind::number);
                const double want = std::string(c.value) == "-0" ? -0.0 : std::stod(c.value);
                // Compared by bytes because == takes -0.0 and 0.0 for equal, and the sign of -0
                // must survive.
                EXPECT_EQ(std::memcmp(&row[1].number, &want, sizeof want), 0) << row[1].number;
            }
            EXPECT_EQ(row[2].text, sjis_to_utf8(c.text));
            // A zero byte has to follow the text directly, just past the length the value reports.
            EXPECT_EQ(row[2].text.data()[row[2].text.size()], '\0');
            EXPECT_EQ(row[3].text, c.codes);
            for (std::size_t j = 0; j < 3; ++j) {
                const RowValue& d = row[4 + j];
                if (c.codes.empty()) {
                    EXPECT_EQ(d.kind, RowValue::Kind::missing);
                } else {
                    EXPECT_EQ(d.kind, RowValue::Kind::integer);
                    // The string "139" supplies the code for each place: codes 31 give 1, 1, 0
                    // whatever their order, and code 2 gives 0, 0, 0. An empty field is different,
                    // as it makes all three missing.
                    EXPECT_EQ(d.integer, c.codes.find("139"[j]) != std::string::npos ? 1 : 0);
                }
            }
        }
    }
}

TEST(StatExportAhead, TheWorkersGiveTheSameFilesAndMessages) {
    TempDir d;
    fresh_survey(d);
    const std::string out = (d.path / "OUT").string();
    for (const char* name : {".sav", ".zsav", ".dta", ".xpt", ".csv"}) {
        SCOPED_TRACE(name);
        std::string bytes[2], messages[2];
        // The run without workers fills index 0 and the run with three fills index 1, so the two
        // can be compared for each format.
        for (const int workers : {0, 3}) {
            start_session();
            set_drive_map({{'C', d.path.string(), false}});
            set_scan_ahead({workers, 64, 64});
            ::testing::internal::CaptureStderr();
            const int status =
                run_stat_export({out + name, "--data", (d.path / "SURVEY.EDF").string(), "--multi", "4"});
            messages[workers > 0] = ::testing::internal::GetCapturedStderr();
            // The default is put back before the ASSERT, which leaves the test on failure and
            // would otherwise hand the forced workers to later tests. The capture has ended by
            // then for the same reason.
            set_scan_ahead({});
            ASSERT_EQ(status, 0);
            bytes[workers > 0] = read_host_file(out + name);
        }
        EXPECT_EQ(bytes[1], bytes[0]);
        EXPECT_EQ(messages[1], messages[0]);
        // Equal messages could both be empty; this makes sure the warning is really there.
        EXPECT_NE(messages[0].find("1a"), std::string::npos);  // the age's failing value, read again
    }
}

}  // namespace
}  // namespace talyx::test
