// Host facts in DOS terms: error numbers, attribute bytes and packed time stamps.
#include <sys/xattr.h>

#include <cerrno>

#include "dos/dos_files_internal.h"

namespace talyx::dosfs {
namespace {

// Hidden, system and archive live in this extended attribute (one byte) where the file system keeps
// user attributes; a file without it has the archive bit only.
constexpr const char* attr_xattr = "user.talyx.dosattr";
// Read-only is not stored here, because entry_attr derives it from the owner's write permission.
constexpr std::uint8_t stored_bits = dos_attr::hidden | dos_attr::system | dos_attr::archive;

}  // namespace

int errno_to_io(int err, int not_found) {
    switch (err) {
        case 0: return io::ok;
        // The caller picks this result, since ENOENT alone does not tell a missing file from a
        // missing directory on the way.
        case ENOENT: return not_found;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP: return io::path_not_found;
        case EACCES:
        case EPERM:
        case EEXIST:
        case ENOTEMPTY:
        case EISDIR:
        case EBUSY:
        case ETXTBSY: return io::access_denied;
        case EMFILE:
        case ENFILE: return io::too_many_files;
        case EROFS: return io::write_protected;
        case ENOSPC:
        case EDQUOT:
        case EFBIG: return io::disk_write_error;
        case EXDEV: return io::not_same_device;
        case EBADF: return io::file_not_open;
        default: return io::device_io_error;
    }
}

std::uint8_t entry_attr(const std::string& host_path, const struct stat& st) {
    if (S_ISDIR(st.st_mode)) return dos_attr::directory;
    std::uint8_t attr = dos_attr::archive;
    unsigned char stored = 0;
    // Only a read of exactly one byte counts: a missing attribute, or a longer value (which fails
    // with ERANGE), leaves the archive default.
    if (::getxattr(host_path.c_str(), attr_xattr, &stored, 1) == 1) attr = stored & stored_bits;
    if ((st.st_mode & S_IWUSR) == 0) attr |= dos_attr::read_only;
    return attr;
}

bool store_attr(const std::string& host_path, std::uint8_t attr) {
    attr &= stored_bits;
    if (attr == dos_attr::archive) {
        // Archive alone is what entry_attr reports without the attribute, so it is stored by
        // removing it; ENODATA means it was already absent.
        if (::removexattr(host_path.c_str(), attr_xattr) != 0 && errno != ENODATA && errno != ENOTSUP) return false;
        return true;
    }
    // A file system without user attributes counts as success, although the bits are not kept.
    if (::setxattr(host_path.c_str(), attr_xattr, &attr, 1, 0) != 0) return errno == ENOTSUP;
    return true;
}

void reset_stored_attr(int fd) { ::fremovexattr(fd, attr_xattr); }

void mark_archive(int fd) {
    unsigned char stored = 0;
    // A file without the attribute already reads as archive, so nothing needs writing.
    if (::fgetxattr(fd, attr_xattr, &stored, 1) != 1 || (stored & dos_attr::archive)) return;
    stored |= dos_attr::archive;
    if ((stored & stored_bits) == dos_attr::archive) ::fremovexattr(fd, attr_xattr);
    else ::fsetxattr(fd, attr_xattr, &stored, 1, 0);
}

void pack_time(std::time_t t, std::uint16_t& date, std::uint16_t& time) {
    std::tm tm{};
    ::localtime_r(&t, &tm);
    int year = tm.tm_year + 1900;
    if (year < 1980) {
        date = (0 << 9) | (1 << 5) | 1;
        time = 0;
        return;
    }
    if (year > 2107) {
        date = static_cast<std::uint16_t>((127 << 9) | (12 << 5) | 31);
        time = static_cast<std::uint16_t>((23 << 11) | (59 << 5) | 29);
        return;
    }
    // 2024-03-15 13:45:31 packs to date (44 << 9) | (3 << 5) | 15 = 586Fh and time (13 << 11) |
    // (45 << 5) | 15 = 6DAFh. Seconds are halved to fit five bits, so unpack_time gives back
    // 13:45:30.
    date = static_cast<std::uint16_t>(((year - 1980) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
    time = static_cast<std::uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
}

std::time_t unpack_time(std::uint16_t date, std::uint16_t time) {
    std::tm tm{};
    tm.tm_year = (date >> 9) + 80;
    tm.tm_mon = ((date >> 5) & 0x0F) - 1;
    tm.tm_mday = date & 0x1F;
    tm.tm_hour = time >> 11;
    tm.tm_min = (time >> 5) & 0x3F;
    tm.tm_sec = (time & 0x1F) * 2;
    // A negative value makes mktime work out itself whether daylight saving time applies; 0 would
    // shift summer times by the saving offset.
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

}  // namespace talyx::dosfs
