// Drive readiness, drive count, free space and allocation-unit size of the mapped drives.
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>

#include "dos/dos_files_internal.h"

namespace talyx {
namespace dosfs {

// Answers readiness, space and size questions by finding the mapped drive for a letter and asking
// the host about its directory. Write protection comes from the mapping's own flag or a host file
// system mounted read-only; when statvfs fails, the drive counts as not protected. Free space has
// a per-letter override in the shared drive state, and it is consulted before the host.
bool drive_write_protected(const DriveMapping& d) {
    if (d.read_only) return true;
    struct statvfs vfs;
    return ::statvfs(d.host_dir.c_str(), &vfs) == 0 && (vfs.f_flag & ST_RDONLY) != 0;
}

}  // namespace dosfs

int dos_drive_state(char letter) {
    const DriveMapping* d = dosfs::find_drive(letter);
    if (!d) return 255;
    struct stat st;
    if (::stat(d->host_dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return 254;
    if (dosfs::drive_write_protected(*d) || ::access(d->host_dir.c_str(), W_OK) != 0) return 224;
    return 0;
}

int drive_count() {
    const auto& map = drive_map();
    // The last entry is taken as the highest letter, so the map must be sorted by letter. With A
    // and C mapped the result is 3, the gap at B included.
    return map.empty() ? 0 : map.back().letter - 'A' + 1;
}

int dos_free_space(char letter, std::uint32_t& bytes) {
    bytes = 0;
    const DriveMapping* d = dosfs::find_drive(letter);
    if (!d) return io::invalid_drive;
    constexpr std::uint64_t cap = 0x7FFFFFFF;
    std::int64_t over = dosfs::drives().free_override[d->letter - 'A'];
    if (over >= 0) {
        bytes = static_cast<std::uint32_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(over), cap));
        return io::ok;
    }
    struct statvfs vfs;
    if (::statvfs(d->host_dir.c_str(), &vfs) != 0) return io::drive_not_ready;
    std::uint64_t unit = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
    std::uint64_t free = static_cast<std::uint64_t>(vfs.f_bavail);
    // Dividing first keeps free * unit from overflowing: with 4096-byte units, more than 524287
    // free units give the cap without multiplying.
    bytes =
        static_cast<std::uint32_t>(free > cap / std::max<std::uint64_t>(unit, 1) ? cap : std::min(free * unit, cap));
    return io::ok;
}

int dos_cluster_size(char letter, std::uint32_t& bytes) {
    bytes = 0;
    const DriveMapping* d = dosfs::find_drive(letter);
    if (!d) return io::invalid_drive;
    struct statvfs vfs;
    if (::statvfs(d->host_dir.c_str(), &vfs) != 0) return io::drive_not_ready;
    std::uint64_t unit = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
    bytes = static_cast<std::uint32_t>(std::clamp<std::uint64_t>(unit, 512, 32768));
    return io::ok;
}

void set_free_space_override(char letter, std::int64_t bytes) {
    // Clearing bit 0x20 makes a lower-case letter upper case: 0x63 becomes 0x43.
    letter = static_cast<char>(letter & ~0x20);
    if (letter < 'A' || letter > 'Z') return;
    dosfs::drives().free_override[letter - 'A'] = bytes < 0 ? -1 : bytes;
}

}  // namespace talyx
