#include <sys/xattr.h>

#include "support/dos_fixture.h"

namespace talyx {
namespace {

using DosFileIo = DosDriveTest;

// A CR ends a line and an LF right behind it is swallowed, while an LF without a CR stays in the
// text. So the two CRs after same end that line and then an empty one.
TEST_F(DosFileIo, ReadLineEndsAtCrAndKeepsALoneLf) {
    put("T.TXT", std::string("one\r\ntwo\rthree\nsame\r\r\n") + std::string(300, 'x') + "\r\nlast");
    DosFile f;
    ASSERT_EQ(file_open(f, "C:\\T.TXT", OpenMode::read), io::ok);
    std::string line;
    const char* expected[] = {"one", "two", "three\nsame", ""};
    for (const char* e : expected) {
        ASSERT_EQ(file_read_line(f, line), io::ok);
        EXPECT_EQ(line, e);
    }
    // Of the 300 characters 255 are returned and 45 dropped, so the next call starts at last and
    // not inside the long line.
    ASSERT_EQ(file_read_line(f, line, 255), io::ok);
    EXPECT_EQ(line, std::string(255, 'x'));  // the rest of the long line is skipped
    ASSERT_EQ(file_read_line(f, line), io::ok);
    EXPECT_EQ(line, "last");  // a last line without CR
    EXPECT_TRUE(file_at_end(f));
    EXPECT_EQ(file_read_line(f, line), io::read_past_end);
    EXPECT_EQ(file_close(f), io::ok);
    EXPECT_EQ(file_close(f), io::file_not_open);
    EXPECT_EQ(file_read_line(f, line), io::file_not_open);
}

TEST_F(DosFileIo, ReadLineAcrossTheBufferBoundary) {
    // A CR as the last byte of one buffer and its LF as the first of the next.
    std::string first(65535, 'a');
    // The 65535 letters and the CR make 65536 bytes, which leaves the LF for the next fill. If it
    // were not swallowed there, the second line would come back as an LF followed by b.
    put("B.TXT", first + "\r\nb\r\n");
    DosFile f;
    ASSERT_EQ(file_open(f, "C:\\B.TXT", OpenMode::read), io::ok);
    std::string line;
    // The limit is raised above 65535 so that the first line comes back whole.
    ASSERT_EQ(file_read_line(f, line, 70000), io::ok);
    EXPECT_EQ(line, first);
    ASSERT_EQ(file_read_line(f, line), io::ok);
    EXPECT_EQ(line, "b");
    EXPECT_EQ(file_read_line(f, line), io::read_past_end);
    close_quietly(f);
}

TEST_F(DosFileIo, BufferedWritesSeeksAndReadsAgree) {
    DosFile f;
    ASSERT_EQ(file_create(f, "C:\\MIX.DAT"), io::ok);
    ASSERT_EQ(file_write(f, "0123456789"), io::ok);
    std::int64_t size = 0;
    ASSERT_EQ(file_length(f, size), io::ok);
    EXPECT_EQ(size, 10);  // pending bytes count
    ASSERT_EQ(file_seek(f, 2), io::ok);
    std::uint8_t b = 0;
    // Reading the 2 at offset 2 moves the position to 3, where the next write must land even if
    // the buffer has read further ahead. It replaces the 3 and the 4, giving 012AB56789.
    ASSERT_EQ(file_read_byte(f, b), io::ok);
    EXPECT_EQ(b, '2');
    ASSERT_EQ(file_write(f, "AB"), io::ok);  // at 3, over bytes the read buffer holds
    ASSERT_EQ(file_seek(f, 0), io::ok);
    char buf[16] = {};
    std::size_t got = 0;
    ASSERT_EQ(file_read(f, buf, sizeof buf, got), io::ok);
    EXPECT_EQ(std::string(buf, got), "012AB56789");
    ASSERT_EQ(file_seek(f, 20), io::ok);  // past the end: the gap reads as zero bytes
    ASSERT_EQ(file_write_line(f, "end"), io::ok);
    // Truncating at 8 drops the last two old bytes, the gap and the line written at 20, and leaves
    // the position at the new end.
    ASSERT_EQ(file_seek(f, 8), io::ok);
    ASSERT_EQ(file_truncate(f), io::ok);
    EXPECT_TRUE(file_at_end(f));
    EXPECT_EQ(file_read_byte(f, b), io::read_past_end);
    ASSERT_EQ(file_length(f, size), io::ok);
    EXPECT_EQ(size, 8);
    ASSERT_EQ(file_close(f), io::ok);
    EXPECT_EQ(get("MIX.DAT"), "012AB567");
    EXPECT_EQ(file_seek(f, 0), io::file_not_open);
}

TEST_F(DosFileIo, LargeBlocksAndByteReadsMatchTheHostFile) {
    std::string big;
    for (int i = 0; i < 200000; ++i) big += static_cast<char>(i * 7);
    DosFile f;
    ASSERT_EQ(file_create(f, "C:\\BIG.BIN"), io::ok);
    ASSERT_EQ(file_write(f, big.substr(0, 100)), io::ok);
    // The three writes of 100, 150000 and 49900 bytes take the file through a part-filled buffer,
    // a block too big for it and a remainder, which must arrive in that order.
    ASSERT_EQ(file_write(f, big.substr(100, 150000)), io::ok);  // larger than the buffer
    ASSERT_EQ(file_write(f, big.substr(150100)), io::ok);
    ASSERT_EQ(file_seek(f, 0), io::ok);
    std::string back;
    std::uint8_t b;
    while (file_read_byte(f, b) == io::ok) back += static_cast<char>(b);
    // Comparing down to a bool keeps a mismatch from printing 200000 bytes.
    EXPECT_EQ(back == big, true);
    ASSERT_EQ(file_seek(f, 1000), io::ok);
    std::string part(120000, '\0');
    std::size_t got = 0;
    ASSERT_EQ(file_read(f, part.data(), part.size(), got), io::ok);
    EXPECT_EQ(got, part.size());
    EXPECT_EQ(part == big.substr(1000, 120000), true);
    ASSERT_EQ(file_seek(f, 199990), io::ok);
    ASSERT_EQ(file_read(f, part.data(), 100, got), io::ok);
    EXPECT_EQ(got, 10u);  // a short count at the end is no error
    ASSERT_EQ(file_close(f), io::ok);
    EXPECT_EQ(get("BIG.BIN") == big, true);
}

// A read after a seek fills a page, a read that goes on fills the whole buffer: reads of every size across
// those ends give the host file's bytes, also right after a write into the buffer.
// A fill from an offset holds a whole buffer from there (reads within it need the host no more); it is
// refused while written bytes wait.
TEST_F(DosFileIo, AFillFromAnOffsetHoldsAWholeBuffer) {
    std::string bytes;
    for (int i = 0; i < 150000; ++i) bytes += static_cast<char>(i * 7 + i / 253);
    put("FILL.BIN", bytes);
    DosFile f;
    ASSERT_EQ(file_open(f, "C:\\FILL.BIN", OpenMode::read_write), io::ok);
    ASSERT_EQ(file_fill_from(f, 70000), io::ok);
    EXPECT_EQ(file_pos(f), 70000);
    EXPECT_EQ(f.buffer_start, 70000);
    EXPECT_EQ(f.buffer_len, std::size_t{65536});
    EXPECT_EQ(std::string_view(f.buffer.data(), f.buffer_len), std::string_view(bytes).substr(70000, 65536));
    ASSERT_EQ(file_fill_from(f, 140000), io::ok);  // near the end: what there is
    EXPECT_EQ(f.buffer_len, std::size_t{10000});
    ASSERT_EQ(file_write(f, "W"), io::ok);
    EXPECT_EQ(file_fill_from(f, 0), io::access_denied);
    EXPECT_EQ(file_pos(f), 140001);
    EXPECT_EQ(file_close(f), io::ok);
}

TEST_F(DosFileIo, ReadsAfterSeeksMatchTheHostFileAcrossFillEnds) {
    std::string bytes;
    for (int i = 0; i < 150000; ++i) bytes += static_cast<char>(i * 13 + i / 251);
    put("FILL.BIN", bytes);
    struct Read {
        std::int64_t at;  // -1: on from where the last read ended
        std::size_t n;
    };
    const Read reads[] = {{4090, 4},   {-1, 4},    {-1, 8},    {0, 4096},   {-1, 1},      {65530, 5000},
                          {-1, 70000}, {4095, 2},  {-1, 4094}, {-1, 61442}, {-1, 3},      {149990, 100},
                          {70000, 1},  {-1, 4095}, {-1, 1},    {-1, 65536}, {100, 120000}};
    DosFile f;
    ASSERT_EQ(file_open(f, "C:\\FILL.BIN", OpenMode::read_write), io::ok);
    std::int64_t pos = 0;
    for (const Read& r : reads) {
        if (r.at >= 0) {
            ASSERT_EQ(file_seek(f, r.at), io::ok);
            pos = r.at;
        }
        std::string got_bytes(r.n, '\0');
        std::size_t got = 0;
        ASSERT_EQ(file_read(f, got_bytes.data(), r.n, got), io::ok);
        got_bytes.resize(got);
        EXPECT_EQ(got_bytes == bytes.substr(static_cast<std::size_t>(pos), r.n), true) << r.at << " " << r.n;
        pos += static_cast<std::int64_t>(got);
    }
    // A write lands in what the buffer shows; the bytes after it are read from the host.
    ASSERT_EQ(file_seek(f, 5000), io::ok);
    ASSERT_EQ(file_write(f, "WRITTEN"), io::ok);
    bytes.replace(5000, 7, "WRITTEN");
    ASSERT_EQ(file_seek(f, 4990), io::ok);
    std::string back(9000, '\0');
    std::size_t got = 0;
    ASSERT_EQ(file_read(f, back.data(), back.size(), got), io::ok);
    EXPECT_EQ(back == bytes.substr(4990, 9000), true);
    ASSERT_EQ(file_close(f), io::ok);
    EXPECT_EQ(get("FILL.BIN") == bytes, true);
}

TEST_F(DosFileIo, OpenErrors) {
    put("DIR/F.TXT", "x");
    DosFile f;
    EXPECT_EQ(file_open(f, "C:\\NONE.TXT", OpenMode::read), io::file_not_found);
    EXPECT_EQ(file_open(f, "C:\\NODIR\\F.TXT", OpenMode::read), io::path_not_found);
    EXPECT_EQ(file_open(f, "C:\\DIR", OpenMode::read), io::access_denied);
    EXPECT_EQ(file_open(f, "Q:\\F.TXT", OpenMode::read), io::invalid_drive);
    EXPECT_EQ(file_create(f, "C:\\DIR"), io::access_denied);
    ASSERT_EQ(file_open(f, "C:\\DIR\\F.TXT", OpenMode::read), io::ok);
    // The mode is checked while the file is open; once it is closed, the same write reports
    // file_not_open instead.
    EXPECT_EQ(file_write(f, "y"), io::access_denied);  // opened for reading
    EXPECT_EQ(file_close(f), io::ok);
    EXPECT_EQ(file_write(f, "y"), io::file_not_open);
}

// On the host, root may write to a file whatever its mode bits say. The refusals must therefore
// come from the DOS layer's own look at the attribute, for opening to write, creating, deleting
// and renaming alike.
TEST_F(DosFileIo, ReadOnlyAttributeIsEnforcedEvenForTheSuperUser) {
    put("RO.TXT", "keep");
    ASSERT_EQ(dos_set_attr("C:\\RO.TXT", dos_attr::read_only), io::ok);
    std::uint8_t attr = 0;
    ASSERT_EQ(dos_get_attr("C:\\RO.TXT", attr), io::ok);
    EXPECT_EQ(attr, dos_attr::read_only);
    DosFile f;
    EXPECT_EQ(file_open(f, "C:\\RO.TXT", OpenMode::read_write), io::access_denied);
    EXPECT_EQ(file_create(f, "C:\\RO.TXT"), io::access_denied);
    EXPECT_EQ(dos_delete("C:\\RO.TXT"), io::access_denied);
    EXPECT_EQ(dos_rename("C:\\RO.TXT", "C:\\RW.TXT"), io::access_denied);
    ASSERT_EQ(file_open(f, "C:\\RO.TXT", OpenMode::read), io::ok);
    close_quietly(f);
    EXPECT_EQ(get("RO.TXT"), "keep");
    ASSERT_EQ(dos_set_attr("C:\\RO.TXT", dos_attr::archive), io::ok);
    EXPECT_EQ(dos_delete("C:\\RO.TXT"), io::ok);
}

TEST_F(DosFileIo, HiddenAndSystemBitsAreKeptWhereTheFileSystemAllows) {
    put("H.TXT", "h");
    unsigned char probe = 0;
    // Tries an extended attribute directly, because some file systems do not take them; there the
    // test is skipped and not failed.
    if (::setxattr((root + "/H.TXT").c_str(), "user.probe", &probe, 1, 0) != 0)
        GTEST_SKIP() << "no user extended attributes here";
    ASSERT_EQ(dos_set_attr("C:\\H.TXT", dos_attr::hidden | dos_attr::system), io::ok);
    std::uint8_t attr = 0;
    ASSERT_EQ(dos_get_attr("C:\\H.TXT", attr), io::ok);
    EXPECT_EQ(attr, dos_attr::hidden | dos_attr::system);
    DosFindRecord rec;
    // A mask of 0 passes over hidden and system files, and H.TXT is the only file, so the search
    // finds nothing until both bits are in the mask.
    EXPECT_EQ(dos_find_first("C:\\*.*", 0, rec), io::no_more_files);
    ASSERT_EQ(dos_find_first("C:\\*.*", dos_attr::hidden | dos_attr::system, rec), io::ok);
    // Writing the file sets the archive bit again; creating it anew forgets the others.
    DosFile f;
    ASSERT_EQ(file_open(f, "C:\\H.TXT", OpenMode::read_write), io::ok);
    ASSERT_EQ(file_write(f, "x"), io::ok);
    ASSERT_EQ(file_close(f), io::ok);
    ASSERT_EQ(dos_get_attr("C:\\H.TXT", attr), io::ok);
    EXPECT_EQ(attr, dos_attr::hidden | dos_attr::system | dos_attr::archive);
    ASSERT_EQ(file_create(f, "C:\\H.TXT"), io::ok);
    ASSERT_EQ(file_close(f), io::ok);
    ASSERT_EQ(dos_get_attr("C:\\H.TXT", attr), io::ok);
    EXPECT_EQ(attr, dos_attr::archive);
}

TEST_F(DosFileIo, TimeStampRoundTripSurvivesLaterWrites) {
    // Packed DOS format: the year counts from 1980 in the bits from 9 up, the month starts at bit
    // 5 and the day at bit 0; hours start at bit 11, minutes at bit 5, and seconds are stored
    // halved. 56 seconds becomes 28, while an odd second could not survive the round trip.
    const std::uint16_t date = ((1993 - 1980) << 9) | (4 << 5) | 1, time = (12 << 11) | (34 << 5) | (56 / 2);
    DosFile f;
    ASSERT_EQ(file_create(f, "C:\\T.DAT"), io::ok);
    ASSERT_EQ(file_write(f, "abc"), io::ok);
    ASSERT_EQ(file_set_time(f, date, time), io::ok);
    ASSERT_EQ(file_write(f, "def"), io::ok);  // the stamp given holds through the close
    ASSERT_EQ(file_close(f), io::ok);
    ASSERT_EQ(file_open(f, "C:\\T.DAT", OpenMode::read), io::ok);
    std::uint16_t d = 0, t = 0;
    ASSERT_EQ(file_get_time(f, d, t), io::ok);
    EXPECT_EQ(d, date);
    EXPECT_EQ(t, time);
    close_quietly(f);
    DosFindRecord rec;
    ASSERT_EQ(dos_find_first("C:\\T.DAT", 0, rec), io::ok);
    // The directory entry must agree with the open file on the stamp, and its size of 6 counts the
    // bytes written after the stamp was set.
    EXPECT_EQ(rec.entry.date, date);
    EXPECT_EQ(rec.entry.time, time);
    EXPECT_EQ(rec.entry.size, 6u);
}

struct FaultCase {
    FaultOp op;
    int error;
    const char* host_after;  // what the host file holds afterwards
};

TEST_F(DosFileIo, FaultInjectorFailsTheNthOperation) {
    const FaultCase cases[] = {
        {FaultOp::write, io::disk_write_error, "ab"},  // the third write passes nothing on
        {FaultOp::flush, io::device_io_error, "ab"},   // the flush drops what it held
        {FaultOp::close, io::disk_write_error, "ab"},
    };
    for (const auto& c : cases) {
        clear_faults();
        DosFile f;
        ASSERT_EQ(file_create(f, "C:\\F.DAT"), io::ok);
        ASSERT_EQ(file_write(f, "a"), io::ok);
        ASSERT_EQ(file_write(f, "b"), io::ok);
        // Puts a and b on the host before the fault is armed. The flush has to come first, or it
        // would use up the flush fault itself; after it, only c is at stake in each case.
        ASSERT_EQ(file_flush(f), io::ok);
        inject_fault(c.op, 1, c.error);
        int rc = file_write(f, "c");
        if (c.op == FaultOp::write) {
            EXPECT_EQ(rc, c.error);
        }
        if (c.op == FaultOp::flush) {
            EXPECT_EQ(file_flush(f), c.error);
        }
        // With a write or flush fault, c is already lost and the close succeeds. With a close
        // fault, c was accepted into the buffer and is lost here, so the host file still holds ab.
        int close_rc = file_close(f);
        EXPECT_EQ(close_rc, c.op == FaultOp::close ? c.error : io::ok);
        EXPECT_EQ(get("F.DAT"), c.host_after) << static_cast<int>(c.op);
    }
    // The nth call counts from the injection; a persistent fault stays until cleared.
    clear_faults();
    DosFile f;
    ASSERT_EQ(file_create(f, "C:\\G.DAT"), io::ok);
    // The first write passes, and from the second on each one fails, file_write_line included.
    // Failed calls are counted too, hence 3; after clearing, 4 goes through and the file holds 14.
    inject_persistent_fault(FaultOp::write, 2, io::disk_write_error);
    EXPECT_EQ(file_write(f, "1"), io::ok);
    EXPECT_EQ(file_write_line(f, "2"), io::disk_write_error);
    EXPECT_EQ(file_write(f, "3"), io::disk_write_error);
    EXPECT_EQ(fault_op_count(FaultOp::write), 3);
    clear_faults();
    EXPECT_EQ(file_write(f, "4"), io::ok);
    ASSERT_EQ(file_close(f), io::ok);
    EXPECT_EQ(get("G.DAT"), "14");
    put("R.TXT", "r");
    // A fault set with inject_fault strikes once: the first rename fails and leaves R.TXT in
    // place, and the same call then succeeds.
    inject_fault(FaultOp::rename, 1, io::device_io_error);
    EXPECT_EQ(dos_rename("C:\\R.TXT", "C:\\S.TXT"), io::device_io_error);
    EXPECT_TRUE(host_exists("R.TXT"));
    EXPECT_EQ(dos_rename("C:\\R.TXT", "C:\\S.TXT"), io::ok);
    EXPECT_TRUE(host_exists("S.TXT"));
}

TEST_F(DosFileIo, ReadFaultsCountEachReadCallAndEachRefillButNoKillPoint) {
    const std::string bytes(70 * 1024, 'x');  // more than one 64 KiB buffer
    put("R.DAT", bytes);
    clear_faults();
    DosFile f;
    ASSERT_EQ(file_open(f, "C:\\R.DAT", OpenMode::read), io::ok);
    std::uint8_t b = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) ASSERT_EQ(file_read_byte(f, b), io::ok);
    // Three refills (a page, then a whole buffer and the rest), not one count per byte.
    EXPECT_EQ(fault_op_count(FaultOp::read), 3);
    char block[16] = {};
    std::size_t got = 0;
    ASSERT_EQ(file_read_at(f, 0, block, sizeof block, got), io::ok);  // the workers' call: not counted
    ASSERT_EQ(file_seek(f, 0), io::ok);
    inject_fault(FaultOp::read, 2, io::device_io_error);
    EXPECT_EQ(file_read(f, block, sizeof block, got), io::ok);
    EXPECT_EQ(file_read(f, block, sizeof block, got), io::device_io_error);
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(file_pos(f), 16);  // the failed read moved nothing
    EXPECT_EQ(fault_op_count(FaultOp::read), 5);
    EXPECT_EQ(file_op_count(), 0);  // reads are no kill points
    ASSERT_EQ(file_seek(f, static_cast<std::int64_t>(bytes.size()) - 1), io::ok);
    inject_fault(FaultOp::read, 1, io::device_io_error);
    EXPECT_EQ(file_read_byte(f, b), io::device_io_error);  // a refill that fails
    EXPECT_EQ(file_read_byte(f, b), io::ok);
    close_quietly(f);
}

}  // namespace
}  // namespace talyx
