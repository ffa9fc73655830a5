// The conversion's build without a screen: old records in, the new data and pointer files out, byte for
// byte, with the reader's workers off and forced on in tiny blocks (they build the lines then).
#include "design/record_conversion.h"

#include <cstdint>
#include <string>
#include <vector>

#include "datastore/record_stream.h"
#include "design_change_survey.h"
#include "design_fixture.h"

namespace talyx::testing_design {
namespace {

const std::string sonant = "\x83\x5C";  // "ソ", whose second byte is "\"

struct ConversionCase {
    const char* what;
    int old_count;
    char old_separator;
    std::string old_data, old_pointers;
    std::vector<int> map;  // new items 1..n
    char new_separator;
    std::vector<std::string> expected;  // the new records, in ID order
    bool blanked;                       // the notice is due
};

class RecordConversionTest : public DesignTest {
protected:
    const LiveRecordFiles files{"C:\\SURVEY.RSD", "C:\\SURVEY.EPS", "C:\\W.$$3", "C:\\W.$$2"};

    int build(const ConversionCase& c, int& notices, std::int32_t& failed_id) {
        put("SURVEY.RSD", c.old_data);
        put("SURVEY.EPS", c.old_pointers);
        ConversionPlan plan;
        plan.old_count = c.old_count;
        plan.old_separator = static_cast<std::uint8_t>(c.old_separator);
        plan.new_count = static_cast<int>(c.map.size());
        plan.new_separator = static_cast<std::uint8_t>(c.new_separator);
        plan.cushion_length = 3;
        for (std::size_t i = 0; i < c.map.size(); ++i) plan.map[i + 1] = static_cast<std::uint16_t>(c.map[i]);
        ConversionWatch watch;
        watch.blanked = [&notices] { ++notices; };
        return build_converted_records(plan, files, watch, failed_id);
    }
};

TEST_F(RecordConversionTest, EachIdTakesTheMappedOldValuesInTheNewLayout) {
    // Three records of 2 items, the second moved once (its garbage copy left in the middle).
    const std::string r1 = "a,b,*\r\n", old_r2 = "\xBA\xDE\xD0$,*\r\n", r3 = "e,f,*\r\n", r2 = "c,d,*****\r\n";
    const std::string moved_data = r1 + old_r2 + r3 + r2;
    const std::string moved_pointers = pointer_bytes(
        {0, static_cast<std::int32_t>((r1 + old_r2 + r3).size()), static_cast<std::int32_t>((r1 + old_r2).size())});
    const std::vector<std::string> cr_records = {"x\ry\r**\r\n", "p\rq\r**\r\n"};
    const std::vector<std::string> in_values = {"1,a\tb,*\r\n", "2,a\nb,*\r\n", "3," + sonant + "x,*\r\n",
                                                "4,z z,*\r\n"};
    // A record longer than the reader's windows (its value cut at 255 bytes), read out of order.
    const std::string small = "s,t,*\r\n", long_record = "1," + std::string(70000, 'x') + "\tz,*\r\n";
    const std::string long_pointers = pointer_bytes({static_cast<std::int32_t>(small.size()), 0});
    const std::vector<ConversionCase> cases = {
        {"an inserted item (map 0), the others in their new places",
         2,
         ',',
         moved_data,
         moved_pointers,
         {0, 2, 1},
         ',',
         {",b,a,***\r\n", ",d,c,***\r\n", ",f,e,***\r\n"},
         false},
        {"old count + 1 is the old cushion, beyond it and 0 empty",
         2,
         ',',
         moved_data,
         moved_pointers,
         {3, 4, 0, 1},
         ',',
         {"*,,,a,***\r\n", "*****,,,c,***\r\n", "*,,,e,***\r\n"},
         false},
        {"',' to TAB: a TAB in a value becomes a blank",
         2,
         ',',
         records_of(in_values),
         pointers_of(in_values),
         {1, 2},
         '\t',
         {"1\ta b\t***\r\n", "2\ta\nb\t***\r\n", "3\t" + sonant + "x\t***\r\n", "4\tz z\t***\r\n"},
         true},
        {"',' to CR",
         2,
         ',',
         moved_data,
         moved_pointers,
         {1, 2},
         '\r',
         {"a\rb\r***\r\n", "c\rd\r***\r\n", "e\rf\r***\r\n"},
         false},
        {"CR back to ','",
         2,
         '\r',
         records_of(cr_records),
         pointers_of(cr_records),
         {1, 2},
         ',',
         {"x,y,***\r\n", "p,q,***\r\n"},
         false},
        {"under CR an LF in a value becomes a blank as well",
         2,
         ',',
         records_of(in_values),
         pointers_of(in_values),
         {2},
         '\r',
         {"a\tb\r***\r\n", "a b\r***\r\n", sonant + "x\r***\r\n", "z z\r***\r\n"},
         true},
        {"'\\' inside a double-width character blanks the whole character",
         2,
         ',',
         records_of(in_values),
         pointers_of(in_values),
         {2},
         '\\',
         {"a\tb\\***\r\n", "a\nb\\***\r\n", "  x\\***\r\n", "z z\\***\r\n"},
         true},
        {"CR kept: an LF that begins a record's first value is blanked when it moves behind a CR",
         2,
         '\r',
         "\nx\ry\r**\r\n",
         pointers_of({"\nx\ry\r**\r\n"}),
         {2, 1},
         '\r',
         {"y\r x\r***\r\n"},
         true},
        {"no records", 2, ',', "", "", {1, 2}, '\t', {}, false},
        {"a record longer than the windows",
         2,
         ',',
         small + long_record,
         long_pointers,
         {2, 1},
         '\t',
         {std::string(255, 'x') + "\t1\t***\r\n", "t\ts\t***\r\n"},
         false},
    };
    for (const ScanAheadSetting& setting : {ScanAheadSetting{0, 0, 0}, ScanAheadSetting{2, 16, 8}}) {
        set_scan_ahead(setting);
        for (const ConversionCase& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.what << ", workers " << setting.workers);
            int notices = 0;
            std::int32_t failed_id = -1;
            ASSERT_EQ(build(c, notices, failed_id), conversion::done);
            EXPECT_EQ(get("W.$$3"), records_of(c.expected));
            EXPECT_EQ(get("W.$$2"), pointers_of(c.expected));
            EXPECT_EQ(notices, c.blanked ? 1 : 0);  // once per conversion, however many bytes
            EXPECT_EQ(get("SURVEY.RSD"), c.old_data);
        }
    }
    set_scan_ahead({});
}

// A blank as the new separator would split the values that hold one: the build stops at the first.
TEST_F(RecordConversionTest, ABlankSeparatorRefusesValuesThatHoldBlanks) {
    const std::vector<std::string> records = {"1,a,*\r\n", "2,z z,*\r\n", "3,y y,*\r\n"};
    const ConversionCase c{"blank", 2, ',', records_of(records), pointers_of(records), {1, 2}, ' ', {}, false};
    int notices = 0;
    std::int32_t failed_id = 0;
    EXPECT_EQ(build(c, notices, failed_id), conversion::blank_in_value);
    EXPECT_EQ(failed_id, 2);
    EXPECT_EQ(notices, 0);
}

// A pointer into a record's middle gives the reader's status, with the ID.
TEST_F(RecordConversionTest, AnUnreadableRecordGivesTheReadersStatus) {
    const ConversionCase c{"damaged", 2, ',', "1,a,*\r\n2,b,*\r\n", pointer_bytes({0, 9}), {1, 2}, ',', {}, false};
    int notices = 0;
    std::int32_t failed_id = 0;
    EXPECT_EQ(build(c, notices, failed_id), record_status::not_at_record_start);
    EXPECT_EQ(failed_id, 2);
}

}  // namespace
}  // namespace talyx::testing_design
