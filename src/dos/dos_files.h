#pragma once
// MS-DOS file services on the drive map. Every file operation of the program goes through here.
// DOS paths are upper case with "\" (for example C:\DATA\SURVEY.EDF) and Shift-JIS; each component is
// resolved case-insensitively against the host directory the drive letter maps to (TALYX_DRIVES).
// Failures come back as the DOS-era I/O result numbers that messages and exit codes show.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace talyx {

namespace io {
inline constexpr int ok = 0;
inline constexpr int file_not_found = 2;
inline constexpr int path_not_found = 3;
inline constexpr int too_many_files = 4;
inline constexpr int access_denied = 5;
inline constexpr int invalid_drive = 15;
inline constexpr int current_directory = 16;  // removing the current directory of a drive
inline constexpr int not_same_device = 17;    // rename across drives
inline constexpr int no_more_files = 18;
inline constexpr int lock_violation = 33;  // another program holds a lock that refuses this one
inline constexpr int seek_error = 25;      // a negative file position
inline constexpr int read_past_end = 100;
inline constexpr int disk_write_error = 101;  // write failed or disk full
inline constexpr int file_not_open = 103;
inline constexpr int write_protected = 150;  // the drive refuses changes
inline constexpr int drive_not_ready = 152;  // mapped, but its host directory is missing
inline constexpr int device_io_error = 162;  // hardware failure (host EIO, or an injected I/O error)
}  // namespace io

// DOS file attribute bits.
namespace dos_attr {
inline constexpr std::uint8_t read_only = 0x01, hidden = 0x02, system = 0x04, volume = 0x08, directory = 0x10,
                              archive = 0x20;
}

// A file's read buffer: allocated at the first read and left uninitialized (a read fills what it gives),
// so that opening a file neither zeroes nor touches its 64 KiB.
struct FileBuffer {
    std::unique_ptr<char[]> bytes;
    char* data() { return bytes.get(); }
    const char* data() const { return bytes.get(); }
    char operator[](std::size_t i) const { return bytes[i]; }
};

// An open file: buffered, so that reading byte by byte costs no system call per byte.
struct DosFile {
    int fd = -1;
    std::string dos_path;
    std::string host_path;
    bool writable = false;
    std::int64_t pos = 0;           // logical position
    FileBuffer buffer;              // read buffer
    std::int64_t buffer_start = 0;  // file offset of buffer[0]
    std::size_t buffer_len = 0;
    std::string pending;  // written bytes not yet passed to the host
    std::int64_t pending_start = 0;
    bool written = false;   // something was written since the open
    bool time_set = false;  // file_set_time was called: the stamp is applied again at close
    std::uint16_t set_date = 0, set_time = 0;
};

enum class OpenMode { read, read_write };

[[nodiscard]] int file_open(DosFile& f, std::string_view dos_path, OpenMode mode);  // existing file
[[nodiscard]] int file_create(DosFile& f, std::string_view dos_path);  // create or truncate; read and write
[[nodiscard]] int file_close(DosFile& f);                              // flushes; 103 when not open
// An intended ignore of a status: the caller has nothing better to do when the operation fails (closing or
// removing after another failure, a best-effort clean-up). Every ignored status goes through here.
inline void ignore_status(int) {}
// Closes a file when it is open, ignoring the result.
void close_quietly(DosFile& f);
[[nodiscard]] int file_flush(DosFile& f);
[[nodiscard]] int file_read(DosFile& f, void* data, std::size_t n,
                            std::size_t& got);  // short count at the end, status 0
// Reads up to n bytes at offset at of a file opened for reading only, without moving its position or
// touching its buffer (got: the bytes read, fewer only at the end of the file). The one file call that may
// run on another thread while the opening thread goes on using the file, as long as the file stays open
// and unwritten meanwhile: the streaming reader's workers read the data file's blocks with it.
[[nodiscard]] int file_read_at(const DosFile& f, std::int64_t at, void* data, std::size_t n, std::size_t& got);
[[nodiscard]] int file_read_byte_slow(DosFile& f, std::uint8_t& b);  // refills the buffer
// One byte; 100 at the end. The buffer's bytes cost no call into the host.
inline int file_read_byte(DosFile& f, std::uint8_t& b) {
    std::int64_t off = f.pos - f.buffer_start;
    if (off >= 0 && static_cast<std::uint64_t>(off) < f.buffer_len) {
        b = static_cast<std::uint8_t>(f.buffer[static_cast<std::size_t>(off)]);
        ++f.pos;
        return io::ok;
    }
    return file_read_byte_slow(f, b);
}
[[nodiscard]] int file_write(DosFile& f, const void* data, std::size_t n);
[[nodiscard]] int file_write(DosFile& f, std::string_view bytes);
[[nodiscard]] int file_seek(DosFile& f, std::int64_t pos);
// Fills the read buffer with a whole buffer's worth of bytes from at, for a pass that reads on from
// there (a seek and a read fill only a page at first); the position moves to at. Refused with
// io::access_denied, nothing done, while written bytes wait in the write run. Counted as a refill.
[[nodiscard]] int file_fill_from(DosFile& f, std::int64_t at);
std::int64_t file_pos(const DosFile& f);
[[nodiscard]] int file_length(DosFile& f, std::int64_t& size);
[[nodiscard]] int file_truncate(DosFile& f);  // at the current position
// Gives to the execute permission of from (the owner, group and other execute bits of the host file): the
// host knows a program by them, where DOS knew it by its extension. A copy keeps them.
[[nodiscard]] int file_keep_execute(const DosFile& from, DosFile& to);
bool file_at_end(DosFile& f);
// Text lines: a line ends at CR and the LF after it is skipped; a lone LF is part of the line.
// At most max_bytes are kept, cut on a whole Shift-JIS character (a lead byte whose second byte would be
// cut off goes too); the rest of the line is skipped. Reading at the end gives 100.
[[nodiscard]] int file_read_line(DosFile& f, std::string& line, std::size_t max_bytes = 255);
[[nodiscard]] int file_write_line(DosFile& f, std::string_view text);  // text + CR LF

// File time stamps as DOS packs them: date = (year - 1980) << 9 | month << 5 | day,
// time = hour << 11 | minute << 5 | second / 2.
[[nodiscard]] int file_get_time(DosFile& f, std::uint16_t& date, std::uint16_t& time);
[[nodiscard]] int file_set_time(DosFile& f, std::uint16_t date, std::uint16_t time);

// Paths and directories.
std::string dos_expand_path(std::string_view path);  // drive and directory completed, upper case, . and .. resolved
[[nodiscard]] int dos_host_path(std::string_view dos_path, std::string& host_path);  // 0, 3 (path) or 15 (drive)
[[nodiscard]] int dos_mkdir(std::string_view path);
[[nodiscard]] int dos_rmdir(std::string_view path);
[[nodiscard]] int dos_delete(std::string_view path);
[[nodiscard]] int dos_rename(std::string_view old_path, std::string_view new_path);
[[nodiscard]] int dos_get_attr(std::string_view path, std::uint8_t& attr);
[[nodiscard]] int dos_set_attr(std::string_view path, std::uint8_t attr);

// Directory search. Names are 8.3, upper case, Shift-JIS; host names that are no valid 8.3 name are
// invisible. An entry matches when its attributes are within the mask (hidden, system, directory and
// volume entries only when the mask asks for them).
struct DosDirEntry {
    std::string name;
    std::uint8_t attr = 0;
    std::uint32_t size = 0;
    std::uint16_t date = 0, time = 0;
};
struct DosFindRecord {
    DosDirEntry entry;                 // the current match
    std::vector<DosDirEntry> matches;  // the search's results, in the order the system gives them
    std::size_t next = 0;
};
// dos_find_first gives 2 when a pattern without wildcards names nothing, 18 when a wildcard pattern
// matches nothing (both mean "no entries"), 3 when the directory is missing.
[[nodiscard]] int dos_find_first(std::string_view pattern, std::uint8_t attr_mask,
                                 DosFindRecord& rec);  // 0, 2, 3 or 18
[[nodiscard]] int dos_find_next(DosFindRecord& rec);   // 0 or 18
// True when an 8.3 name matches a DOS wildcard pattern ("*" fills its part with "?", "?" matches any
// byte or the blank padding, the name and extension parts are matched separately).
bool dos_name_matches(std::string_view pattern, std::string_view name);
// True when a name or path holds a wildcard ("*" or "?"; neither is ever the second byte of a character).
bool has_wildcards(std::string_view text);
// True when name is a file name the drives can take: 1-8 bytes of name and at most 3 of extension after
// one ".", whole Shift-JIS characters, no blank, control byte or reserved character (docs/HOST.md).
bool valid_dos_name(std::string_view name);

// Drives.
int dos_drive_state(char letter);  // 0 ready, 224 write-protected, 254 not ready, 255 no such drive
int drive_count();                 // the highest mapped letter (A = 1)
[[nodiscard]] int dos_free_space(char letter, std::uint32_t& bytes);  // capped at 7FFFFFFFh
[[nodiscard]] int dos_cluster_size(char letter, std::uint32_t& bytes);
char dos_current_drive();
std::string dos_current_dir(char letter);                 // "C:\DATA" (the root is "C:\"); empty for an unmapped letter
[[nodiscard]] int dos_change_dir(std::string_view path);  // the current directory of the path's drive: 0, 3 or 15
// The program's own directory as a DOS path ending in "\": TALYX_PROGRAM_DIR when set, else the
// executable's directory, else for an installed program (its directory takes no changes, or its parent
// holds share/talyx) the per-user directory $XDG_CONFIG_HOME/talyx or ~/.config/talyx, made when missing.
std::string dos_program_dir();
bool dos_program_installed();  // program_dir is an installed program's per-user directory
// An installed program's shared file name (a DOS name): its DOS path in the executable's directory,
// else in the executable's ../share/talyx, the directory mapped read-only on the next free letter when no
// drive holds it; empty for any other run and when neither holds the file.
std::string dos_shared_program_file(std::string_view name);
// The running executable as a DOS path: in its directory on the drive that holds it, else in that
// directory mapped read-only on the next free letter; empty when its host name has no DOS name.
std::string dos_executable_file();
void set_executable_path(std::string host_path);  // tests: stands in for /proc/self/exe ("" restores it)
// The DOS path of a host file: its directory on the mapped drive that holds it, else mapped on the next
// free letter as program_dir is; the file name as the drives see it. Empty when the name is invisible to
// the drives (no valid 8.3 name, a name that does not convert to Shift-JIS).
std::string dos_path_of_host_file(std::string_view host_path);

struct DriveMapping {
    char letter = 0;
    std::string host_dir;
    bool read_only = false;
};
// Reads TALYX_DRIVES ("A=/media/stick;C=/home/me/survey:ro"); without it C: is the current directory.
void load_drive_map();
const std::vector<DriveMapping>& drive_map();
void set_drive_map(const std::vector<DriveMapping>& map);  // tests

// Durability: flushes a file's bytes, or a directory's entries, from the host's cache to the disk.
// Whole-file replacements sync the new file before they move it into place and its directory after.
[[nodiscard]] int dos_sync_file(std::string_view path);
[[nodiscard]] int dos_sync_dir(std::string_view directory);  // "C:\DATA\" or "C:\DATA"

// Test seam: the nth call (1 = the next one) of an operation fails with the given I/O code.
// Counted are the calls of file_write and file_write_line (write), file_flush (flush), file_close of an
// open file (close), dos_rename (rename) and dos_sync_file / dos_sync_dir (sync). A failed write passes
// nothing of its bytes on; a failed flush or close drops the bytes still buffered, so the host file
// lacks them as after a real failure.
// The lock calls (dos_lock_file: lock) are counted apart; they are no file operation of the kill points,
// and an injected error makes the file system refuse the lock (io::lock_violation: as held elsewhere).
// Reads (read) are counted apart too, and are no kill point either: every file_read call and every
// refill of a file's read buffer (file_read_byte, file_read_line, file_at_end, file_fill_from) on the calling thread; a
// failed one reads nothing. file_read_at, the streaming reader's workers' call, is not counted.
enum class FaultOp { write, flush, close, rename, sync, lock, read };
void inject_fault(FaultOp op, int nth, int error);
// The nth call and every later one fail (a disk that stays full) until clear_faults.
void inject_persistent_fault(FaultOp op, int nth, int error);
void clear_faults();             // also restarts the counts and disarms the kill point
int fault_op_count(FaultOp op);  // calls counted since clear_faults

// Kill points: the process ends with _exit(kill_point_status) at the nth file operation from now, before
// the operation takes effect, as if it were killed there (bytes still buffered in an open file are lost).
// File operations are those that can change the disk: every call counted above, and file_create,
// file_truncate, file_set_time, dos_delete, dos_set_attr, dos_mkdir and dos_rmdir.
inline constexpr int kill_point_status = 86;
void inject_kill(int nth);
int file_op_count();  // file operations since clear_faults
// Host files written outside the drive map (the statistics export's output, a host path): each of their
// writes, flushes, closes, renames and syncs passes through host_file_fault first, and each other change
// (a create, a delete) through host_file_operation, so that the injector and the kill points count them as
// they count the calls above. host_file_fault gives the injected I/O code (0: none).
[[nodiscard]] int host_file_fault(FaultOp op);
void host_file_operation();

// Arms the injector from a test setting such as "write:3:ENOSPC", "close:1:EIO", "rename:1:5",
// "write:2+:ENOSPC" (that call and every later one) or "exit:7" (a kill point); several are separated by
// ",". Errors are ENOSPC, EIO, EACCES, EROFS or an I/O code in decimal. False (with a reason) when the
// setting cannot be read; nothing is armed then.
[[nodiscard]] bool arm_faults(std::string_view setting, std::string& error);

// Record locks between programs: the host's open-file-description locks on the whole of a lock file, on
// a descriptor of its own opened close-on-exec (a child program does not inherit it; a kill of the
// holder ends the lock with the process). A lock is never waited for. The lock file is created when it
// is missing (and never deleted: two programs must always lock the same file).
enum class LockKind { shared, exclusive };
struct DosLock {
    int fd = -1;
    LockKind kind = LockKind::shared;
    std::string host_path;  // the lock file on the host: two DOS paths of one file name one lock
};
// Takes the lock: io::ok when taken; io::lock_violation when another program holds a lock that refuses
// it (a shared one against an exclusive, an exclusive against any); any other code when locks are not to
// be had here (the lock file cannot be made or opened, the file system refuses record locks: ENOLCK,
// EOPNOTSUPP, EINVAL). A DosLock already held is changed to the kind asked in one step (or left as it
// was when that is refused).
[[nodiscard]] int dos_lock_file(std::string_view lock_path, LockKind kind, DosLock& lock);
// Gives the lock up and closes its descriptor (nothing when not held).
void dos_unlock_file(DosLock& lock);
// The host file a DOS path stands for (resolved as the file calls do), or empty.
std::string dos_host_file(std::string_view dos_path);

// Test seam: pretend a drive has this many bytes free (negative: measure again).
void set_free_space_override(char letter, std::int64_t bytes);

}  // namespace talyx
