/*
 * Loads and writes definition files on the mapped drive C and compares them as whole byte strings.
 * load_definition takes its path from program().current_target and spreads the file over program()
 * (title, separator, cushion length) and store() (item tables, widths, paths); write_definition
 * builds the file from that same state. A refused load empties current_target, so a test that
 * loads again after a refusal has to set the path first. The write tests start from a loaded old
 * file and check that it survives a lack of space and injected disk errors.
 */
#include "datastore/store_state.h"
#include "datastore_fixture.h"
#include "machine/machine.h"
#include "machine/memory_budget.h"
#include "program/messages.h"
#include "program/program_state.h"

namespace talyx::testing_datastore {
namespace {

class DefinitionTest : public DataStoreTest {};

// Eight bytes, so one copy takes a single 11-byte node in the item tables and counts as the 8 in
// the size estimate further down.
const std::string attr_default = "\x01 \x02N\x06\x07\x08\x09";
// The literal is split because a hex escape swallows the hex digits that follow it: "\x01B" in one
// piece would be the single byte 0x1B. The 0x0A near the end is a bare LF inside the value, so a
// line may end only at CR LF and not at any LF.
const std::string attr_csv =
    "\x01"
    "B\x02R\x06"
    "12\x07\x08"
    "1:3\x09\x0A"
    "3";

// separator, backup_base and csv_settings are the values expected in memory after the load, items
// the expected item count.
struct RoundTrip {
    const char* name;
    std::string file;     // as found on disk
    std::string written;  // as write_definition writes it back (empty: the same bytes)
    int items;
    std::uint8_t separator;
    std::string backup_base, csv_settings;
};

// Loads each file, checks the values in memory and writes it back byte for byte.
TEST_F(DefinitionTest, LoadsAndWritesBackByteForByte) {
    // With CR as the separator its line is CR CR LF, and the line after it is still the backup
    // base. An empty line, just CR LF, also loads as separator 0x0D but is written back as CR CR
    // LF, so that file changes. A file that stops after the separator loads with both remembered
    // lines empty and gains two CR LF when written.
    const RoundTrip cases[] = {
        {"no items",
         "TITLE\r\n0\r\n1\r\n25\r\n5\r\n,\r\nA:\\BK\\SURVEY\r\nOUT.CSV\x01"
         "1\x02"
         "9\r\n",
         "", 0, ',', "A:\\BK\\SURVEY",
         "OUT.CSV\x01"
         "1\x02"
         "9"},
        {"attribute with CSV flags and a lone LF",
         "\x92\xb2\x8d\xb8\r\n2\r\nQ1\r\n\x96\xbc\x91\x4f\r\n" + attr_csv + "\r\n" + attr_default +
             "\r\n5\r\n20\r\n3\r\n\t\r\n\r\n\r\n",
         "", 2, '\t', "", ""},
        {"older file without the remembered lines", "T\r\n1\r\nQ\r\n" + attr_default + "\r\n2\r\n25\r\n5\r\n,\r\n",
         "T\r\n1\r\nQ\r\n" + attr_default + "\r\n2\r\n25\r\n5\r\n,\r\n\r\n\r\n", 1, ',', "", ""},
        {"separator CR", "T\r\n1\r\nQ\r\n" + attr_default + "\r\n2\r\n25\r\n5\r\n\r\r\nBK\r\n\r\n", "", 1, 0x0D, "BK",
         ""},
        {"separator CR, empty backup base", "T\r\n1\r\nQ\r\n" + attr_default + "\r\n2\r\n25\r\n5\r\n\r\r\n\r\nCSV\r\n",
         "", 1, 0x0D, "", "CSV"},
        {"separator CR in an older file", "T\r\n1\r\nQ\r\n" + attr_default + "\r\n2\r\n25\r\n5\r\n\r\r\n",
         "T\r\n1\r\nQ\r\n" + attr_default + "\r\n2\r\n25\r\n5\r\n\r\r\n\r\n\r\n", 1, 0x0D, "", ""},
        {"empty separator line", "T\r\n1\r\nQ\r\n" + attr_default + "\r\n2\r\n25\r\n5\r\n\r\nBK\r\nCSV\r\n",
         "T\r\n1\r\nQ\r\n" + attr_default + "\r\n2\r\n25\r\n5\r\n\r\r\nBK\r\nCSV\r\n", 1, 0x0D, "BK", "CSV"},
    };
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(c.name);
        program().current_target = "C:\\SURVEY.EDF";
        put("SURVEY.EDF", c.file);
        load_definition();
        // An emptied target means the load was refused; going on would compare values left from
        // the previous case.
        ASSERT_EQ(program().current_target, "C:\\SURVEY.EDF");
        EXPECT_EQ(store().definition.item_count, c.items);
        EXPECT_EQ(program().env.separator, c.separator);
        EXPECT_EQ(store().definition.backup_base, c.backup_base);
        EXPECT_EQ(store().definition.csv_settings, c.csv_settings);
        EXPECT_EQ(store().definition.data_file_path, "C:\\SURVEY.RSD");
        EXPECT_EQ(store().definition.pointer_file_path, "C:\\SURVEY.EPS");
        ASSERT_TRUE(write_definition());
        EXPECT_EQ(get("SURVEY.EDF"), c.written.empty() ? c.file : c.written);
        // The new bytes go to SURVEY.$$D first, which is then renamed over the definition, so a
        // finished write leaves no such file.
        EXPECT_FALSE(host_exists("SURVEY.$$D"));
    }
}

TEST_F(DefinitionTest, LoadFillsTheTablesAndTheLayoutValues) {
    put("SURVEY.EDF", "\x92\xb2\x8d\xb8\r\n2\r\nQ1\r\n\x96\xbc\x91\x4f\r\n" + attr_csv + "\r\n" + attr_default +
                          "\r\n5\r\n20\r\n3\r\n\t\r\n\r\n\r\n");
    // The file has two items and never fills slot 3, so the slot reads empty below only if the
    // load also drops texts from an earlier one.
    ASSERT_TRUE(store_text(store().item_names, 3, "left from an earlier load"));
    load_definition();
    EXPECT_EQ(program().target_title, "\x92\xb2\x8d\xb8");
    EXPECT_EQ(fetch_text(store().item_names, 1), "Q1");
    EXPECT_EQ(fetch_text(store().item_names, 2), "\x96\xbc\x91\x4f");
    EXPECT_EQ(fetch_text(store().item_names, 3), "");
    EXPECT_EQ(fetch_text(store().attribute_strings, 1), attr_csv);
    EXPECT_EQ(fetch_text(store().attribute_strings, 2), attr_default);
    // The three lines after the attributes are name width, lines per screen and cushion length,
    // here 5, 20 and 3; the separator follows them.
    EXPECT_EQ(store().definition.name_width, 5);
    EXPECT_EQ(store().definition.lines_per_screen, 20);
    EXPECT_EQ(program().env.cushion_length, 3);
}

TEST_F(DefinitionTest, MissingFileDropsTheTargetWithoutAMessage) {
    program().target_title = "old";
    load_definition();  // a message box waiting for a key would end the test (no keys)
    EXPECT_EQ(program().current_target, "");
    EXPECT_EQ(program().target_title, "");
}

// Damaged files are refused with message 8, the target is dropped and the file stays as it was.
TEST_F(DefinitionTest, DamagedFilesAreRefused) {
    // Valid up to and including the attribute line, so the cases built on it fail in the layout
    // lines and not earlier.
    const std::string head = "T\r\n1\r\nQ\r\n" + attr_default + "\r\n";
    // Some cases would pass under a lenient reader. With the empty count line skipped, the 0 after
    // it would be taken as the count and the rest would fit; with -1 the item loops would run zero
    // times and the layout lines would read well.
    const std::pair<const char*, std::string> cases[] = {
        {"count not a number", "T\r\nabc\r\nQ\r\n"},
        {"count with trailing letters", "T\r\n1x\r\nQ\r\n" + attr_default + "\r\n2\r\n25\r\n5\r\n,\r\n"},
        {"count above 512", "T\r\n513\r\n"},
        {"negative count", "T\r\n-1\r\n2\r\n25\r\n5\r\n,\r\n"},
        {"empty count line", "T\r\n\r\n0\r\n2\r\n25\r\n5\r\n,\r\n"},
        {"ends in the names", "T\r\n3\r\nQ1\r\nQ2\r\n"},
        {"ends before the separator", head + "2\r\n25\r\n5\r\n"},
        {"name width not a number", head + "wide\r\n25\r\n5\r\n,\r\n"},
        {"name width above a byte", head + "256\r\n25\r\n5\r\n,\r\n"},
        {"lines per screen not a number", head + "2\r\n\r\n5\r\n,\r\n"},
        {"cushion not a number", head + "2\r\n25\r\n*****\r\n,\r\n"},
        {"only a title", "T"},
        {"empty file", ""},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        program().current_target = "C:\\SURVEY.EDF";
        program().target_title = "T";
        program().env.separator = ',';
        program().env.cushion_length = 5;
        put("SURVEY.EDF", bytes);
        const std::string page = page_at_key_wait([] { load_definition(); });
        EXPECT_TRUE(shows(page, "作業に失敗しました。C:\\SURVEY.EDF は扱えません。")) << page;
        EXPECT_EQ(program().current_target, "");
        EXPECT_EQ(program().target_title, "");
        // Separator and cushion length keep their values from before the refused load, while
        // target and title are emptied.
        EXPECT_EQ(program().env.separator, ',');
        EXPECT_EQ(program().env.cushion_length, 5);
        EXPECT_EQ(get("SURVEY.EDF"), bytes);
    }
}

TEST_F(DefinitionTest, DefinitionThatDoesNotFitTheMemoryIsDropped) {
    std::string file = "T\r\n40\r\n";
    for (int i = 1; i <= 40; ++i) file += "QUESTION NUMBER " + std::to_string(i) + "\r\n";  // 2 nodes each
    for (int i = 1; i <= 40; ++i) file += attr_default + "\r\n";                            // 1 node each
    file += "20\r\n25\r\n5\r\n,\r\n\r\n\r\n";
    put("SURVEY.EDF", file);
    // 100 nodes of 16 bytes hold the 40 names (80 nodes) but not the 40 attribute strings as well.
    set_memory_budget(pc98().mem_used + 100 * 16);  // 120 nodes are needed
    const std::string page = page_at_key_wait([] { load_definition(); });
    EXPECT_TRUE(shows(page, "メモリが足りません。C:\\SURVEY.EDF は扱えません。")) << page;
    EXPECT_EQ(program().current_target, "");
    EXPECT_EQ(program().target_title, "");
    EXPECT_EQ(get("SURVEY.EDF"), file);

    // The tables may still hold texts from the refused load. They are released before mem_used is
    // read for the next limit, as otherwise those nodes would count as used and the load would get
    // more room than the 121 nodes meant.
    set_memory_budget(1 << 20);
    release_table(store().item_names);
    release_table(store().attribute_strings);
    set_memory_budget(pc98().mem_used + 121 * 16);  // the last store's spare node fits too
    program().current_target = "C:\\SURVEY.EDF";
    load_definition();
    EXPECT_EQ(program().current_target, "C:\\SURVEY.EDF");
    EXPECT_EQ(fetch_text(store().item_names, 40), "QUESTION NUMBER 40");
}

// Memory and disk differ on purpose. Name width 1, 25 lines, cushion 5 and the comma come from
// loading the old file; title, item count and the one item are then changed in memory only, so the
// disk holds old_file until a write succeeds.
class DefinitionWriteTest : public DefinitionTest {
protected:
    const std::string old_file = "OLD\r\n0\r\n1\r\n25\r\n5\r\n,\r\n\r\n\r\n";
    void SetUp() override {
        DefinitionTest::SetUp();
        put("SURVEY.EDF", old_file);
        load_definition();
        program().target_title = "NEW TITLE";
        store().definition.item_count = 1;
        ASSERT_TRUE(store_text(store().item_names, 1, "Q"));
        ASSERT_TRUE(store_text(store().attribute_strings, 1, attr_default));
    }
};

TEST_F(DefinitionWriteTest, TooLittleSpaceWritesNothing) {
    // 31 + 9 (title) + 1 + 8 = 49 bytes expected.
    EXPECT_EQ(definition_size_estimate(), 49);
    set_free_space_override('C', 48);
    EXPECT_FALSE(write_definition());
    EXPECT_TRUE(shows(test::screen_text(), "ドライブ C の空き容量が少なすぎます。"));  // left open ('R')
    EXPECT_EQ(get("SURVEY.EDF"), old_file);

    // Free space equal to the estimate is enough.
    set_free_space_override('C', 49);
    EXPECT_TRUE(write_definition());
    EXPECT_EQ(get("SURVEY.EDF"), "NEW TITLE\r\n1\r\nQ\r\n" + attr_default + "\r\n1\r\n25\r\n5\r\n,\r\n\r\n\r\n");
}

TEST_F(DefinitionWriteTest, FailedWriteKeepsTheOldFile) {
    const std::string new_file = "NEW TITLE\r\n1\r\nQ\r\n" + attr_default + "\r\n1\r\n25\r\n5\r\n,\r\n\r\n\r\n";
    // An error while writing or closing strikes before the rename, so the old definition is
    // untouched; the temporary file has to be removed all the same.
    for (FaultOp op : {FaultOp::write, FaultOp::close}) {
        SCOPED_TRACE(static_cast<int>(op));
        clear_faults();
        inject_fault(op, 1, io::disk_write_error);
        EXPECT_FALSE(write_definition());
        EXPECT_TRUE(shows(test::screen_text(), "ファイル C:\\SURVEY.EDF の書き込みに失敗しました。"));
        EXPECT_EQ(get("SURVEY.EDF"), old_file);
        EXPECT_FALSE(host_exists("SURVEY.$$D"));
    }

    // The new file cannot be moved over the old one (nor synced first): nothing is written under the
    // name directly, the old definition stays whole.
    for (FaultOp op : {FaultOp::rename, FaultOp::sync}) {
        SCOPED_TRACE(static_cast<int>(op));
        clear_faults();
        inject_fault(op, 1, io::device_io_error);
        EXPECT_FALSE(write_definition());
        EXPECT_EQ(get("SURVEY.EDF"), old_file);
        EXPECT_FALSE(host_exists("SURVEY.$$D"));
    }
    // The same state in memory now writes through, which shows that the failed attempts changed
    // nothing a retry needs.
    clear_faults();
    EXPECT_TRUE(write_definition());
    EXPECT_EQ(get("SURVEY.EDF"), new_file);
    EXPECT_FALSE(host_exists("SURVEY.$$D"));
}

}  // namespace
}  // namespace talyx::testing_datastore
