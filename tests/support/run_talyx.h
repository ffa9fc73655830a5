#pragma once
// Runs the built talyx program headless as a subprocess: a key script in, exit status, standard output,
// standard error and snapshots out. Each run gets its own scratch directory (the current directory of
// the program unless cwd is given).
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "program/program_state.h"
#include "support/snapshots.h"

namespace talyx::test {

// A temporary directory, removed with everything in it when the value goes away.
struct TempDir {
    std::filesystem::path path;
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    // Writes a file (bytes as given: Shift-JIS stays Shift-JIS) under the directory, making folders.
    std::filesystem::path write(const std::string& relative, const std::string& bytes) const;
    std::string read(const std::string& relative) const;  // empty when missing
    bool exists(const std::string& relative) const;
};

struct RunOptions {
    std::string keys;                                      // key-script text
    std::vector<std::string> args;                         // command-line arguments
    std::vector<std::pair<std::string, std::string>> env;  // added or replaced variables
    std::filesystem::path cwd;                             // default: a fresh scratch directory
    bool snap_attrs = false;                               // TALYX_SNAP_ATTRS=1
    int timeout_seconds = 60;                              // then the program is killed
    std::string binary;  // the program run: TALYX_BINARY unless given (TALYX_VERIFY_BINARY, ...)
};

struct RunResult {
    int status = -1;  // exit status; 128 + signal when a signal ended it; -1 on time-out
    std::string out;
    std::string err;
    std::string snap_file;           // the whole snapshot file
    std::vector<std::string> snaps;  // each snapshot: its header line and rows
};

// Every TALYX_* variable of the test's own environment is removed first; TALYX_DISPLAY=headless,
// TALYX_KEYS and TALYX_SNAP are set, TALYX_PROGRAM_DIR is the run's directory unless env gives it,
// standard input is /dev/null.
RunResult run_talyx(const RunOptions& options);

// Options for a run in the host folder drive_c, mapped as drive C: (more_drives, such as
// ";A=/some/dir:ro", is added to TALYX_DRIVES), with the program's own files (TALYX.DEF, TALYX.INI) in
// its folder PROG, which is made.
RunOptions on_drive_c(const std::filesystem::path& drive_c, const std::string& more_drives = "");

// run_talyx on the keys with the options of on_drive_c (drive_c), env added to its variables.
RunResult run_on_drive_c(const std::filesystem::path& drive_c, const std::string& keys,
                         const std::vector<std::pair<std::string, std::string>>& env = {});

}  // namespace talyx::test
