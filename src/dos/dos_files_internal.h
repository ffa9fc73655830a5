#pragma once
// Shared inner parts of the MS-DOS file services (dos_files.h): the drive table with the current
// directories, DOS name rules, path resolution onto the host, host error numbers, attributes and
// packed time stamps. Only the dos_*.cpp files of the file services include this.
#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "dos/dos_files.h"

namespace talyx::dosfs {

// The drive table and what the program currently stands on.
struct DriveTable {
    bool loaded = false;
    std::vector<DriveMapping> map;  // sorted by letter
    char current_drive = 'C';
    std::array<std::string, 26> current_dir{};  // per drive: components joined by "\", empty at the root
    std::array<std::int64_t, 26> free_override = no_overrides();  // negative: measure
    static constexpr std::array<std::int64_t, 26> no_overrides() {
        std::array<std::int64_t, 26> none{};
        none.fill(-1);
        return none;
    }
    bool program_dir_known = false;
    std::string program_dir;
    bool installed = false;  // program_dir is the per-user directory of an installed program
    struct SharedPlace {
        std::string host;  // the executable's directory, its ../share/talyx
        std::string dos;   // its DOS directory once a file was found there, else empty
    };
    std::vector<SharedPlace> shared_places;  // an installed program's, in the order they are searched
    std::string executable_override;         // tests: stands in for /proc/self/exe
};

// The fault injector's counts and armed faults (dos_fault_injector.cpp).
struct Fault {
    int count = 0;    // calls counted since clear_faults
    int fail_at = 0;  // the count that fails; 0 = none
    bool persistent = false;
    int error = 0;
};
struct FaultInjector {
    std::array<Fault, static_cast<std::size_t>(FaultOp::read) + 1> faults{};  // per FaultOp, read the last
    int file_ops = 0;                                                         // file operations since clear_faults
    int kill_at = 0;  // the file operation that ends the process; 0 = none
};

// The DOS layer's mutable state in one struct. It has no reset of its own, and a session reset leaves
// it: the program sets both parts once at its start (TALYX_DRIVES, TALYX_FAULT), and the tests set them
// before they start a session (set_drive_map, clear_faults, inject_fault), which start each part afresh.
struct DosState {
    DriveTable drives;
    FaultInjector faults;
};
DosState& dos_state();

// The table, loaded from TALYX_DRIVES on first use.
DriveTable& drives();
// The mapping of a letter (either case), or nullptr.
const DriveMapping* find_drive(char letter);
// The relative part of host path below host directory root ("" when they are the same); false when path
// does not lie inside root.
bool relative_below(const std::string& root, const std::string& path, std::string& rel);

// ---- DOS names (Shift-JIS bytes) ----
// A valid 8.3 name: 1-8 bytes of name, an optional dot and 0-3 bytes of extension (measured in
// Shift-JIS bytes), double-width characters complete, no blanks, control or DOS-reserved characters.
bool valid_83(std::string_view name);
// Upper-cases the ASCII letters of single-byte characters (never the second byte of a double-width one).
std::string upper_dos(std::string_view text);
// The DOS name a host directory entry is seen under; false when the entry is invisible (no clean
// UTF-8 to Shift-JIS conversion, or no valid 8.3 name).
bool host_to_dos_name(std::string_view host_name, std::string& dos_name);
// The host (UTF-8) spelling of a DOS name; false when the name has no clean conversion.
bool dos_to_host_name(std::string_view dos_name, std::string& host_name);
// Splits a DOS path (after the drive) into components at "\" and "/", keeping double-width
// characters whole (their second byte may be 5Ch).
std::vector<std::string> split_components(std::string_view path);

// ---- Resolution ----
struct ResolvedPath {
    std::string dos;   // the expanded DOS path
    std::string host;  // host path (the last component spelled as on the host)
    const DriveMapping* drive = nullptr;
    std::vector<std::string> components;  // the DOS components below the drive root
    bool exists = false;                  // the last component exists on the host
    bool is_root = false;
    mode_t mode = 0;  // when it exists below the root: its type and permissions, links followed
};
// Expands and resolves a DOS path. 0, 3 (a directory on the way is missing, a name is invalid or the
// path leaves the drive) or 15 (no such drive).
int resolve(std::string_view dos_path, ResolvedPath& out);

// ---- Host errors and attributes ----
// The I/O result number for a host errno; not_found is used for ENOENT.
int errno_to_io(int err, int not_found);
// True when changes on the drive are refused (":ro" in the map, or a read-only host file system).
bool drive_write_protected(const DriveMapping& d);
// The DOS attribute byte of a host entry.
std::uint8_t entry_attr(const std::string& host_path, const struct stat& st);
// Keeps the hidden, system and archive bits of attr for a file (where the file system allows).
bool store_attr(const std::string& host_path, std::uint8_t attr);
// Restores the archive-only default of a file whose stored attributes are gone (a new or truncated file).
void reset_stored_attr(int fd);
// Sets the archive bit of a file that was written (when its stored attributes lack it).
void mark_archive(int fd);

// Packed DOS date and time of a host time, and back (local time; clamped to 1980-2107).
void pack_time(std::time_t t, std::uint16_t& date, std::uint16_t& time);
std::time_t unpack_time(std::uint16_t date, std::uint16_t time);

// ---- Fault injector ----
// Counts one call of op (and one file operation for the kill point); a non-zero result is the injected
// error that call must fail with.
int take_fault(FaultOp op);
// Counts one file operation that no fault is injected into (create, truncate, delete, ...): the kill
// point may end the process here.
void pass_kill_point();

}  // namespace talyx::dosfs
