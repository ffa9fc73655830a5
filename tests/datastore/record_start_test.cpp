// A record starts at the data file's first byte or right after CR LF. A pointer entry anywhere else (after
// a bare LF inside a value, after the bare CR that ends a field under the separator CR) reads as damaged
// and is never written through; the writer refuses values that would put such bytes into a record.
#include "datastore/store_state.h"
#include "datastore_fixture.h"
#include "program/program_state.h"

namespace talyx::testing_datastore {
namespace {

class RecordStartTest : public DataStoreTest {};

// Record 1 holds "a", LF, "b"; entry 2 points at the "b" (or, under the separator CR, at the field after
// a bare CR). Whatever is written to ID 2, record 1 keeps every byte.
TEST_F(RecordStartTest, AnEntryAfterABareLfOrCrIsDamagedAndNeverWrittenThrough) {
    struct Case {
        const char* name;
        char separator;
        int items;
        std::string data;
        std::int32_t entry;
        std::vector<std::string> record_1;
    } cases[] = {
        {"after LF", ',', 1, "a\nb,***\r\n", 2, {"a\nb"}},
        {"after CR", '\r', 2, "A\rB\r***\r\n", 2, {"A", "B"}},
        {"one byte in", ',', 1, "\nb,***\r\n", 1, {"\nb"}},
    };
    for (const Case& c : cases) {
        // Values that fit the length the damaged entry would give (in place) and values that do not.
        for (const std::vector<std::string>& values :
             {std::vector<std::string>(c.items, "c"), std::vector<std::string>(c.items, "LONGER VALUE")}) {
            SCOPED_TRACE(std::string(c.name) + " " + values[0]);
            use_layout(c.items, c.separator, 3);
            put("SURVEY.RSD", c.data);
            put("SURVEY.EPS", pointer_bytes({0, c.entry}));
            program().data_drive_free = 0;
            std::int32_t length = -1;
            EXPECT_EQ(read_id(2, length), record_status::not_at_record_start);
            EXPECT_TRUE(write_values(2, values, 7));
            const std::string data = get("SURVEY.RSD");
            EXPECT_EQ(data.substr(0, c.data.size()), c.data);  // no marker, no overwrite
            EXPECT_EQ(read_id(1, length), 0);
            EXPECT_EQ(values_of(c.items), c.record_1);
            EXPECT_EQ(read_id(2, length), 0);
            EXPECT_EQ(values_of(c.items), values);
            EXPECT_EQ(pointer_entries()[1], static_cast<std::int32_t>(c.data.size()));
        }
    }
}

// Values that could not be read back are refused and nothing is written; a bare LF stays allowed where it
// cannot end a record.
TEST_F(RecordStartTest, TheWriterRefusesValuesThatWouldBreakTheRecord) {
    struct Case {
        char separator;
        std::string value;
        bool written;
    } cases[] = {
        {',', "a\rb", false}, {',', "a,b", false},  {',', "a\nb", true}, {',', "\n", true},     {'\r', "a\rb", false},
        {'\r', "\nb", false}, {'\r', "a\n", false}, {'\r', "a,b", true}, {'\t', "a\tb", false}, {'\n', "a\nb", false},
    };
    const std::string data = "X*Y*Z*\r\n";  // read by no case: only its bytes are compared
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.separator) + " " + c.value);
        use_layout(2, c.separator, 1);
        put("SURVEY.RSD", data);
        put("SURVEY.EPS", pointer_bytes({0}));
        program().data_drive_free = 0;
        EXPECT_EQ(write_values(2, {"ok", c.value}, 0), c.written);
        if (!c.written) {
            EXPECT_EQ(get("SURVEY.RSD"), data);
            EXPECT_EQ(get("SURVEY.EPS"), pointer_bytes({0}));
            continue;
        }
        std::int32_t length = 0;
        EXPECT_EQ(read_id(2, length), 0);
        EXPECT_EQ(values_of(2), (std::vector<std::string>{"ok", c.value}));
    }
}

// A record appended to a data file that ends in a bare LF (or in no line end) gets CR LF before it, so
// that it starts after CR LF and reads back.
TEST_F(RecordStartTest, AnAppendAfterABareLfStartsAfterCrLf) {
    use_layout(1, ',', 2);
    for (const std::string& last : {std::string("A,**\n"), std::string("A,**"), std::string("A,**\r")}) {
        SCOPED_TRACE(last);
        put("SURVEY.RSD", last);
        put("SURVEY.EPS", pointer_bytes({0}));
        program().data_drive_free = 0;
        ASSERT_TRUE(write_values(2, {"B"}, 0));
        EXPECT_EQ(get("SURVEY.RSD"), last + "\r\nB,**\r\n");
        std::int32_t length = 0;
        EXPECT_EQ(read_id(2, length), 0);
        EXPECT_EQ(values_of(1), std::vector<std::string>{"B"});
        EXPECT_EQ(read_id(1, length), 0);
        EXPECT_EQ(values_of(1), std::vector<std::string>{"A"});
    }
}

}  // namespace
}  // namespace talyx::testing_datastore
