// File utilities: path pieces, numbers, delete and rename codes, and the copy that never leaves its
// destination half-written.
#include "program/file_utils.h"

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "dos/dos_files.h"
#include "support/drive_fixture.h"
#include "text/number_text.h"

namespace talyx {
namespace {

using test::DriveFixture;

std::string pattern_bytes(std::size_t n, int seed) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + static_cast<std::size_t>(seed)) % 251);
    return s;
}

void stamp(std::string_view path, std::uint16_t date, std::uint16_t time) {
    DosFile f;
    ASSERT_EQ(file_open(f, path, OpenMode::read_write), io::ok);
    ASSERT_EQ(file_set_time(f, date, time), io::ok);
    ASSERT_EQ(file_close(f), io::ok);
}

void stamp_of(std::string_view path, std::uint16_t& date, std::uint16_t& time) {
    DosFile f;
    ASSERT_EQ(file_open(f, path, OpenMode::read), io::ok);
    ASSERT_EQ(file_get_time(f, date, time), io::ok);
    close_quietly(f);
}

TEST(PathPieces, ExtensionDirectoryAndName) {
    const std::vector<std::tuple<std::string, std::string, std::string>> cases{
        {"A:\\DATA\\SURVEY.EDF", ".EPS", "A:\\DATA\\SURVEY.EPS"},
        {"A:\\DATA\\SURVEY", ".RSD", "A:\\DATA\\SURVEY.RSD"},
        {"A:\\D.X\\SURVEY", ".RSD", "A:\\D.X\\SURVEY.RSD"},  // a dot in a directory is no extension
        {"SURVEY.EDF", "", "SURVEY"},
        // "ソ" is 83h 5Ch: its second byte is no directory mark
        {"A:\\\x83\x5C.EDF", ".BKF", "A:\\\x83\x5C.BKF"},
    };
    for (const auto& [path, ext, want] : cases) EXPECT_EQ(change_extension(path, ext), want) << path;
    EXPECT_EQ(directory_part("A:\\DATA\\SURVEY.EDF"), "A:\\DATA\\");
    EXPECT_EQ(name_part("A:\\DATA\\SURVEY.EDF"), "SURVEY.EDF");
    EXPECT_EQ(directory_part("A:X.EDF"), "A:");
    EXPECT_EQ(name_part(std::string("A:\\\x83\x5C", 5)), std::string("\x83\x5C", 2));
}

TEST(NumberText, RightAlignedWithoutFillWhenNarrow) {
    EXPECT_EQ(int_text(42, 4), "  42");
    EXPECT_EQ(int_text(12345, 0), "12345");
    EXPECT_EQ(int_text(12345, 3), "12345");
    EXPECT_EQ(int_text(-7, 3), " -7");
    EXPECT_EQ(int_text(-2147483647 - 1, 0), "-2147483648");
}

TEST(FileUtilities, SizesDeleteAndRenameCodes) {
    DriveFixture d;
    test::write_host_file(d.a / "ONE.DAT", std::string(1234, 'x'));
    EXPECT_EQ(file_size("A:\\ONE.DAT"), 1234);
    EXPECT_EQ(file_size("A:\\NONE.DAT"), 0);
    EXPECT_GT(cluster_size("A:\\ONE.DAT"), 0);

    EXPECT_EQ(rename_file("A:\\ONE.DAT", "A:\\TWO.DAT"), 0);
    EXPECT_EQ(rename_file("A:\\ONE.DAT", "A:\\TWO.DAT"), io::file_not_found);
    EXPECT_EQ(delete_file("A:\\TWO.DAT"), 0);
    EXPECT_EQ(delete_file("A:\\TWO.DAT"), io::file_not_found);
}

TEST(CopyFile, TwentyThousandBytesWithTheirTimeStamp) {
    DriveFixture d;
    const std::string content = pattern_bytes(20000, 3);
    test::write_host_file(d.a / "SRC.DAT", content);
    const std::uint16_t date = (13 << 9) | (4 << 5) | 1, time = (9 << 11) | (30 << 5) | 10;  // 1993-04-01 09:30:20
    stamp("A:\\SRC.DAT", date, time);

    bool ok = copy_file("A:\\SRC.DAT", "A:\\SUB\\..\\COPY.DAT");
    ASSERT_TRUE(ok);
    EXPECT_EQ(test::read_host_file(d.a / "COPY.DAT"), content);
    std::uint16_t got_date = 0, got_time = 0;
    stamp_of("A:\\COPY.DAT", got_date, got_time);
    EXPECT_EQ(got_date, date);
    EXPECT_EQ(got_time, time);
    EXPECT_EQ(test::host_names(d.a), (std::vector<std::string>{"COPY.DAT", "SRC.DAT"}));

    // The copy is written as one block of 16,384 bytes, no block of 4,096, 28 blocks of 128 and the last
    // 32 bytes: 30 writes, so failing the 30th fails the copy and a 31st is never reached.
    inject_fault(FaultOp::write, 30, io::disk_write_error);
    ok = copy_file("A:\\SRC.DAT", "A:\\C30.DAT");
    EXPECT_FALSE(ok);
    clear_faults();
    inject_fault(FaultOp::write, 31, io::disk_write_error);
    ok = copy_file("A:\\SRC.DAT", "A:\\C31.DAT");
    EXPECT_TRUE(ok);
    clear_faults();
    EXPECT_EQ(test::host_names(d.a), (std::vector<std::string>{"C31.DAT", "COPY.DAT", "SRC.DAT"}));
}

TEST(CopyFile, ReadOnlySourceGivesReadOnlyCopy) {
    DriveFixture d;
    test::write_host_file(d.a / "RO.DAT", "read only");
    ASSERT_EQ(dos_set_attr("A:\\RO.DAT", dos_attr::read_only), io::ok);
    bool ok = copy_file("A:\\RO.DAT", "A:\\COPY.DAT");
    ASSERT_TRUE(ok);
    EXPECT_EQ(test::read_host_file(d.a / "COPY.DAT"), "read only");
    for (const char* p : {"A:\\RO.DAT", "A:\\COPY.DAT"}) {
        std::uint8_t attr = 0;
        ASSERT_EQ(dos_get_attr(p, attr), io::ok);
        EXPECT_NE(attr & dos_attr::read_only, 0) << p;
    }
    // A read-only file in the way is not overwritten.
    test::write_host_file(d.a / "NEW.DAT", "new");
    ok = copy_file("A:\\NEW.DAT", "A:\\COPY.DAT");
    EXPECT_FALSE(ok);
    EXPECT_EQ(test::read_host_file(d.a / "COPY.DAT"), "read only");
}

TEST(CopyFile, AProgramStaysAProgramAndAPlainFilePlain) {
    DriveFixture d;
    namespace fs = std::filesystem;
    for (const auto& [name, mode] : {std::pair{"RUN", fs::perms::owner_all | fs::perms::group_read |
                                                          fs::perms::group_exec | fs::perms::others_exec},
                                     std::pair{"TEXT", fs::perms::owner_read | fs::perms::owner_write}}) {
        SCOPED_TRACE(name);
        test::write_host_file(d.a / name, "#!/bin/sh\n");
        fs::permissions(d.a / name, mode);
        test::write_host_file(d.a / "OLD", "old");  // a copy over an older file takes the source's bits too
        fs::permissions(d.a / "OLD", fs::perms::owner_all);
        ASSERT_TRUE(copy_file(std::string("A:\\") + name, "A:\\OLD"));
        const fs::perms exec = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
        EXPECT_EQ(fs::status(d.a / "OLD").permissions() & exec, mode & exec);
    }
}

TEST(CopyFile, RefusedBeforeAnythingIsOpened) {
    DriveFixture d;
    test::write_host_file(d.a / "SRC.DAT", "source");
    test::write_host_file(d.b / "OLD.DAT", "old");
    set_drive_map({{'A', d.a.string(), false}, {'B', d.b.string(), true}, {'C', (d.root / "gone").string(), false}});
    const std::vector<std::pair<std::string, std::string>> refused{
        {"A:\\SRC.DAT", "A:\\SRC.DAT"},                                          // onto itself
        {"A:\\SRC.DAT", "a:\\x\\..\\src.dat"},                                   // onto itself, spelt otherwise
        {"A:\\SRC.DAT", "B:\\OLD.DAT"},                                          // write-protected drive
        {"A:\\SRC.DAT", "B:\\NEW.DAT"},        {"A:\\NONE.DAT", "A:\\NEW.DAT"},  // no source
        {"C:\\SRC.DAT", "A:\\NEW.DAT"},                                          // source drive not ready
        {"A:\\SRC.DAT", "C:\\NEW.DAT"},                                          // destination drive not ready
        {"A:\\SRC.DAT", "D:\\NEW.DAT"},                                          // no such drive
    };
    for (const auto& [from, to] : refused) {
        bool ok = copy_file(from, to);
        EXPECT_FALSE(ok) << from << " -> " << to;
    }
    EXPECT_EQ(test::host_names(d.a), (std::vector<std::string>{"SRC.DAT"}));
    EXPECT_EQ(test::host_names(d.b), (std::vector<std::string>{"OLD.DAT"}));
    EXPECT_EQ(test::read_host_file(d.a / "SRC.DAT"), "source");
    EXPECT_EQ(test::read_host_file(d.b / "OLD.DAT"), "old");
}

// Every write, flush, close and rename of a copy over an existing file fails in turn: the destination
// is always byte for byte its old or its new content, a failure of the output keeps the old one and is
// reported, and no spare file is left behind.
TEST(CopyFile, AFailureAtAnyStepKeepsTheOldDestination) {
    DriveFixture d;
    const std::string fresh = pattern_bytes(20000, 1);
    const std::string old = pattern_bytes(5000, 2);
    test::write_host_file(d.a / "WORK.$$$", fresh);
    for (FaultOp op : {FaultOp::write, FaultOp::flush, FaultOp::close, FaultOp::rename}) {
        const int op_number = static_cast<int>(op);
        // A clean copy counts the calls.
        test::write_host_file(d.a / "DATA.RSD", old);
        clear_faults();
        bool ok = copy_file("A:\\WORK.$$$", "A:\\DATA.RSD");
        ASSERT_TRUE(ok);
        const int calls = fault_op_count(op);
        ASSERT_GT(calls, 0) << "op " << op_number;
        for (int nth = 1; nth <= calls; ++nth) {
            test::write_host_file(d.a / "DATA.RSD", old);
            clear_faults();
            inject_fault(op, nth, nth % 2 ? io::disk_write_error : io::device_io_error);
            ok = copy_file("A:\\WORK.$$$", "A:\\DATA.RSD");
            clear_faults();
            SCOPED_TRACE("op " + std::to_string(op_number) + " call " + std::to_string(nth));
            EXPECT_EQ(test::read_host_file(d.a / "DATA.RSD"), ok ? fresh : old);
            EXPECT_EQ(test::host_names(d.a), (std::vector<std::string>{"DATA.RSD", "WORK.$$$"}));
            // Only the close of the source may fail without harm; every call on the copy counts.
            const bool source_close = op == FaultOp::close && nth == calls;
            EXPECT_EQ(ok, source_close);
        }
    }
}

TEST(CopyFile, AFailedCopyOntoANewNameLeavesNothing) {
    DriveFixture d;
    test::write_host_file(d.a / "SRC.DAT", pattern_bytes(300, 5));
    for (FaultOp op : {FaultOp::write, FaultOp::close, FaultOp::rename}) {
        inject_fault(op, 1, io::disk_write_error);
        bool ok = copy_file("A:\\SRC.DAT", "A:\\NEW.DAT");
        clear_faults();
        EXPECT_FALSE(ok);
        EXPECT_EQ(test::host_names(d.a), (std::vector<std::string>{"SRC.DAT"}));
    }
}

}  // namespace
}  // namespace talyx
