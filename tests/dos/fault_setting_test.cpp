// The fault setting of the real program (TALYX_FAULT): what it arms, and what it refuses without arming
// anything.
#include "support/dos_fixture.h"

namespace talyx {
namespace {

using FaultSetting = DosDriveTest;

TEST_F(FaultSetting, ArmsFaultsAndRefusesWhatItCannotRead) {
    std::string error;
    // Each clause gives an operation, which call of it fails, and the error, by name or number: a
    // bare 5 comes back as access_denied, EIO as device_io_error.
    ASSERT_TRUE(arm_faults("write:2:ENOSPC,rename:1:5,flush:1+:EIO,read:1:EIO", error)) << error;
    DosFile f;
    ASSERT_EQ(file_create(f, "C:\\A.DAT"), io::ok);
    EXPECT_EQ(file_write(f, "one"), io::ok);
    EXPECT_EQ(file_write(f, "two"), io::disk_write_error);
    // Without "+" a fault is spent once it has struck, so the third write passes.
    EXPECT_EQ(file_write(f, "three"), io::ok);
    EXPECT_EQ(file_flush(f), io::device_io_error);
    EXPECT_EQ(file_flush(f), io::device_io_error);  // "+": every later one too
    close_quietly(f);
    EXPECT_EQ(dos_rename("C:\\A.DAT", "C:\\B.DAT"), io::access_denied);
    put("R.DAT", "r");
    DosFile r;
    ASSERT_EQ(file_open(r, "C:\\R.DAT", OpenMode::read), io::ok);
    std::uint8_t b = 0;
    EXPECT_EQ(file_read_byte(r, b), io::device_io_error);
    EXPECT_EQ(file_read_byte(r, b), io::ok);
    close_quietly(r);

    for (const char* bad : {"write:3", "write:0:EIO", "write:x:EIO", "write:1:ENOPE", "read:1", "exit:0", "exit",
                            "write:1:EIO,,", "write:1:EIO,exit:-1"}) {
        // The flush fault armed above is persistent and would otherwise last into this loop.
        clear_faults();
        error.clear();
        EXPECT_FALSE(arm_faults(bad, error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
        put("C.DAT", "");
        DosFile g;
        ASSERT_EQ(file_open(g, "C:\\C.DAT", OpenMode::read_write), io::ok);
        // This is the first write since clearing. In the last two settings a valid write:1:EIO
        // comes before the bad part, so arming clause by clause would make it fail.
        EXPECT_EQ(file_write(g, "x"), io::ok) << bad << ": nothing may be armed";
        close_quietly(g);
    }
}

}  // namespace
}  // namespace talyx
