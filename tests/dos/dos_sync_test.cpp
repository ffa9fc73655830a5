// Syncs of files and directories to the disk, as whole-file replacements use them.
#include "support/dos_fixture.h"

namespace talyx {
namespace {

using DosSync = DosDriveTest;

TEST_F(DosSync, FilesAndDirectoriesSyncAndMissingOnesAreNamed) {
    put("SUB/FILE.DAT", "bytes");
    EXPECT_EQ(dos_sync_file("C:\\SUB\\FILE.DAT"), io::ok);
    EXPECT_EQ(dos_sync_file("C:\\SUB\\NONE.DAT"), io::file_not_found);
    for (const char* dir : {"C:\\", "C:\\SUB\\", "C:\\SUB"}) EXPECT_EQ(dos_sync_dir(dir), io::ok) << dir;
    EXPECT_EQ(dos_sync_dir("C:\\NONE\\"), io::path_not_found);
    EXPECT_EQ(fault_op_count(FaultOp::sync), 6);
    inject_fault(FaultOp::sync, 1, io::device_io_error);
    EXPECT_EQ(dos_sync_file("C:\\SUB\\FILE.DAT"), io::device_io_error);
    EXPECT_EQ(dos_sync_file("C:\\SUB\\FILE.DAT"), io::ok);
}

}  // namespace
}  // namespace talyx
