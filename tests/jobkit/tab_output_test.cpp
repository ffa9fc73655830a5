// The range and output prompts, the result file's checks and the router of result blocks.
#include "jobkit/tab_output.h"

#include "dos/path_utils.h"
#include "jobkit_fixture.h"
#include "machine/console_driver.h"
#include "program/file_utils.h"
#include "program/program_state.h"
#include "support/printer_sink.h"
#include "ui/ui_state.h"

namespace talyx::testing_jobkit {
namespace {

using TabOutputTest = JobKitTest;

TEST_F(TabOutputTest, TheRangeIsCorrectedInOrder) {
    struct Case {
        const char* keys;
        int records;
        std::int32_t first, last;
    };
    const Case cases[] = {
        {"<RET><RET>", 3, 1, 3},              // the defaults: 1 and the record count
        {"<DEL>0<RET><RET>", 3, 1, 3},        // a first ID of 0 starts at 1
        {"<DEL>-5<RET><RET>", 3, 1, 3},       // so does a negative one
        {"<DEL>x<RET><RET>", 3, 1, 3},        // and a text that is no number
        {"<DEL>9<RET><RET>", 3, 3, 3},        // beyond the count: the count
        {"<DEL>2<RET><DEL>1<RET>", 3, 2, 2},  // a last ID below the first: the first
        {"<RET><DEL>99<RET>", 3, 1, 3},       // a last ID beyond the count is cut
        {"<RET><RET>", 0, 0, 0},              // no records: 0 to 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        std::vector<std::string> records(static_cast<std::size_t>(c.records), "A,*");
        use_records({"Q1"}, records);
        test::push_keys(c.keys);
        TabOutput out;
        ASSERT_TRUE(ask_id_range(out));
        EXPECT_EQ(out.first_id, c.first);
        EXPECT_EQ(out.last_id, c.last);
        EXPECT_EQ(ui().help_page, 43);
    }
    test::push_keys("<ESC>");
    TabOutput out;
    EXPECT_FALSE(ask_id_range(out));
    test::push_keys("<RET><ESC>");
    EXPECT_FALSE(ask_id_range(out));
}

TEST_F(TabOutputTest, TheOutputPromptOffersTheDefaultFileOfTheMode) {
    program().env.data_dir = "C:\\DATA\\";
    mkdir("DATA");
    const std::pair<const char*, std::string> cases[] = {
        {"1", ""},
        {"2<RET>", "C:\\DATA\\RESULT.CSV"},
        {"3<RET>", "C:\\DATA\\RESULT.TXT"},
        {"4<RET>", "C:\\DATA\\RESULT.CSV"},
        {"5<RET>", "C:\\DATA\\RESULT.TXT"},
    };
    int mode = 0;
    for (const auto& [keys, file] : cases) {
        SCOPED_TRACE(keys);
        test::push_keys(keys);
        TabOutput out;
        ASSERT_TRUE(ask_output(out));
        EXPECT_EQ(out.mode, ++mode);
        EXPECT_EQ(out.result_file, file);
    }
    EXPECT_EQ(test::row_text(11, 16, 30), sjis_to_utf8(sj("ﾌﾟﾘﾝﾀｰ+ﾃｷｽﾄﾌｧｲﾙ  出力ﾌｧｲﾙ名 = ")));
    program().env.data_dir = "C:\\";
    std::string keys = "2";
    for (int i = 0; i < 13; ++i) keys += "<DEL>";
    test::push_keys(keys + "out.csv<RET>");  // typed names are expanded to a full path
    TabOutput out;
    ASSERT_TRUE(ask_output(out));
    EXPECT_EQ(out.result_file, "C:\\OUT.CSV");
    test::push_keys("2<ESC>");
    EXPECT_FALSE(ask_output(out));
    test::push_keys("<ESC>");
    EXPECT_FALSE(ask_output(out));
}

// One block through every mode: the printer's bytes, the CSV file and the text file.
TEST_F(TabOutputTest, ABlockGoesToTheOutputsOfItsMode) {
    program().site.pcode[9] = "<PAGE>";
    const std::vector<std::string> block = {marked("ﾀｲﾄﾙ"),         marked("空のﾃﾞｰﾀ数 |1"),
                                            marked("ﾃﾞｰﾀ   |ｶｳﾝﾄ"), marked("1      |15"),
                                            marked("\"a\" |2"),     std::string(1, '\xFF') + marked("b|3")};
    const std::string csv = sj("\"ﾀｲﾄﾙ\"\r\n\"空のﾃﾞｰﾀ数\",1\r\n\"ﾃﾞｰﾀ\",\"ｶｳﾝﾄ\"\r\n\"1\",15\r\n") +
                            "\"\"\"a\"\"\",2\r\n\"\xFF"
                            "b\",3\r\n\r\n\r\n";
    const std::string text = sj("ﾀｲﾄﾙ\r\n空のﾃﾞｰﾀ数 1\r\nﾃﾞｰﾀ   ｶｳﾝﾄ\r\n1      15\r\n") +
                             "\"a\" 2\r\n\xFF"
                             "b3\r\n\r\n\r\n";
    for (int mode = 1; mode <= 5; ++mode) {
        SCOPED_TRACE(mode);
        program().site.pcode[1] = "<K>";
        program().site.pcode[2] = "<A>";
        test::PrinterSink sink;
        TabOutput out;
        out.mode = mode;
        out.result_file = mode_writes_csv(mode) ? "C:\\RESULT.CSV" : "C:\\RESULT.TXT";
        ASSERT_TRUE(truncate_result_file(out));
        put_block(block);
        ASSERT_TRUE(route_result_block(out));
        EXPECT_FALSE(host_exists("TEMPFILE.$$$"));
        if (mode_writes_csv(mode)) {
            EXPECT_EQ(get("RESULT.CSV"), csv);
        }
        if (mode_writes_text(mode)) {
            EXPECT_EQ(get("RESULT.TXT"), text);
        }
        const std::string p = sink.printed();
        if (mode_prints(mode)) {
            EXPECT_EQ(p.substr(0, 6), sj("ﾀｲﾄﾙ\r\n")) << p;
            EXPECT_NE(p.find("<K>"), std::string::npos);
            EXPECT_EQ(p.substr(p.size() - 6), "<PAGE>");
            EXPECT_NE(p.find(sj("1      15\r\n")), std::string::npos);
        } else {
            EXPECT_EQ(p, "");
        }
        ASSERT_EQ(delete_file(mode_writes_csv(mode) ? "C:\\RESULT.CSV" : "C:\\RESULT.TXT") == 0, mode > 1);
    }
}

// The data set's own files, the work file and the environment file are refused as result files, however
// they are named.
TEST_F(TabOutputTest, TheDataSetsFilesAreNoResultFiles) {
    set_drive_map({{'C', root, false}, {'D', root, false}});
    put("SURVEY.RSD", "A,*\r\n");
    put("SURVEY.EPS", std::string(4, '\0'));
    put("SURVEY.EDF", "x");
    put("TALYX.DEF", "settings");
    program().program_dir = "C:\\";
    for (const char* path :
         {"C:\\SURVEY.RSD", "D:\\SURVEY.EPS", "D:\\survey.edf", "C:\\X\\..\\TEMPFILE.$$$", "D:\\TALYX.DEF"}) {
        SCOPED_TRACE(path);
        TabOutput out;
        out.mode = 2;
        out.result_file = expand_path(path);
        test::push_keys("<SNAP><RET>");
        EXPECT_FALSE(truncate_result_file(out));
        EXPECT_NE(test::snapshot(test::snapshot_count()).find(sjis_to_utf8(sj("結果記録用ファイルを作成できません。"))),
                  std::string::npos);
    }
    EXPECT_EQ(get("SURVEY.RSD"), "A,*\r\n");
    EXPECT_EQ(get("SURVEY.EDF"), "x");
    EXPECT_EQ(get("TALYX.DEF"), "settings");
    EXPECT_TRUE(same_host_file("C:\\NEW.CSV", "D:\\NEW.CSV"));
    EXPECT_FALSE(same_host_file("C:\\NEW.CSV", "C:\\OLD.CSV"));
}

// A result file that cannot be created (a directory, a read-only file, a missing directory or a
// write-protected drive) gives message 18.
TEST_F(TabOutputTest, AResultFileThatCannotBeCreatedGivesMessage18) {
    mkdir("DIR.CSV");
    put("RO.CSV", "old");
    ASSERT_EQ(dos_set_attr("C:\\RO.CSV", dos_attr::read_only), 0);
    set_drive_map({{'C', root, false}, {'P', root, true}});
    for (const char* path : {"C:\\DIR.CSV", "C:\\RO.CSV", "C:\\NONE\\R.CSV", "P:\\R.CSV", "Q:\\R.CSV"}) {
        SCOPED_TRACE(path);
        TabOutput out;
        out.mode = 3;
        out.result_file = path;
        test::push_keys("<RET>");
        EXPECT_FALSE(truncate_result_file(out));
    }
    EXPECT_EQ(get("RO.CSV"), "old");
}

// Every failed write, flush or close while routing makes the result false; the work file is gone.
TEST_F(TabOutputTest, AFailedWriteWhileRoutingIsReported) {
    const std::vector<std::string> block = {marked("ﾀｲﾄﾙ"), marked("1      |15")};
    for (FaultOp op : {FaultOp::write, FaultOp::flush, FaultOp::close}) {
        TabOutput out;
        out.mode = 3;
        out.result_file = "C:\\RESULT.TXT";
        ASSERT_TRUE(truncate_result_file(out));
        put_block(block);
        clear_faults();
        ASSERT_TRUE(route_result_block(out));
        const int calls = fault_op_count(op);
        if (op != FaultOp::flush) {
            ASSERT_GT(calls, 0);
        }
        for (int n = 1; n <= calls; ++n) {
            SCOPED_TRACE(n);
            put_block(block);
            clear_faults();
            inject_fault(op, n, io::disk_write_error);
            EXPECT_FALSE(route_result_block(out));
            EXPECT_TRUE(out.route_failed);
            EXPECT_FALSE(host_exists("TEMPFILE.$$$"));
            out.route_failed = false;
        }
    }
}

}  // namespace
}  // namespace talyx::testing_jobkit
