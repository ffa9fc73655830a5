#pragma once
// What the fuzz targets share: a scratch drive C: for the whole run, a fresh session before every input,
// and the stop for a broken invariant. A target is one file in targets/ that defines
// LLVMFuzzerTestOneInput; docs/TESTING.md ("Fuzzing") tells how to add one.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "dos/dos_files.h"
#include "host/host_headless.h"
#include "program/program_state.h"
#include "support/host_files.h"
#include "support/session.h"

namespace talyx::fuzz {

// The input is a finding: the message names the invariant, and the abort makes libFuzzer keep the input
// (and fails the corpus replay of `make test`).
[[noreturn]] inline void fail(const char* what) {
    std::fprintf(stderr, "fuzz: %s\n", what);
    std::abort();
}
inline void check(bool holds, const char* what) {
    if (!holds) fail(what);
}

inline std::string bytes_of(const std::uint8_t* data, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// The scratch directory mapped as C: (made on first use, removed when the run ends). It lies in memory
// (/dev/shm) where there is one, so that the syncs of every save cost next to nothing.
struct ScratchDir {
    std::filesystem::path path;
    ScratchDir() {
        if (std::filesystem::is_directory("/dev/shm")) {
            std::string pattern = "/dev/shm/talyx-fuzz-XXXXXX";
            if (::mkdtemp(pattern.data()) != nullptr) path = pattern;
        }
        if (path.empty()) path = test::make_temp_dir("talyx-fuzz");
        if (path.empty()) fail("no temporary directory");
    }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};
inline const std::filesystem::path& drive_c() {
    static const ScratchDir dir;
    return dir.path;
}

// The RETURN keys the message boxes of this input may still take. They are given one at a time as the
// program waits for a key (the headless host presses a script's keys only then, so this is the same as
// a script of them), which spares every input the reading of a script it mostly does not use.
inline int& returns_left() {
    static int left = 0;
    return left;
}
inline void give_return() {
    if (returns_left() <= 0) throw test::NoMoreKeys();
    --returns_left();
    std::string error;
    if (!headless_add_script("<RET>", error)) fail("the RETURN key does not read");
}

// Before every input: an empty drive C: with room to spare, no faults, a fresh session whose message
// boxes find up to keys RETURN keys to close them, the program's own files in C:\PROG\.
inline void start_input(int keys = 64) {
    const std::filesystem::path& dir = drive_c();
    for (const auto& entry : std::filesystem::directory_iterator(dir)) std::filesystem::remove_all(entry.path());
    std::filesystem::create_directories(dir / "PROG");
    set_drive_map({{'C', dir.string(), false}});
    clear_faults();
    set_free_space_override('C', 10'000'000);
    test::start_session();
    returns_left() = keys;
    headless_on_keys_ran_out(give_return);
    program().program_dir = "C:\\PROG\\";
    program().program_name = "TALYX";
}

inline void put_file(const std::string& relative, const std::string& bytes) {
    test::write_host_file(drive_c() / relative, bytes);
}
inline std::string get_file(const std::string& relative) { return test::read_host_file(drive_c() / relative); }

}  // namespace talyx::fuzz
