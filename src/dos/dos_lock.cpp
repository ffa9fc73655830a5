// Record locks between programs on one data set or work file: open-file-description locks on the whole
// of a lock file, never waited for.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "dos/dos_files_internal.h"

namespace talyx {
namespace {

// Opens the lock file, creating it when missing; -1 when it cannot be had. A file that may only be read
// (a write-protected drive) still takes a shared lock.
int open_lock_file(const dosfs::ResolvedPath& r) {
    if (!r.exists && dosfs::drive_write_protected(*r.drive)) return -1;
    int fd = ::open(r.host.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
        fd = ::open(r.host.c_str(), O_RDONLY | O_CLOEXEC);
    return fd;
}

// One attempt at the lock on an open descriptor: 0, EAGAIN/EACCES (held elsewhere) or the host's error.
int set_lock(int fd, LockKind kind) {
    struct flock l {};
    l.l_type = kind == LockKind::exclusive ? F_WRLCK : F_RDLCK;
    l.l_whence = SEEK_SET;
    l.l_start = 0;
    l.l_len = 0;  // the whole file, however it grows
    l.l_pid = 0;  // required by open-file-description locks
    for (;;) {
        if (::fcntl(fd, F_OFD_SETLK, &l) == 0) return 0;
        if (errno != EINTR) return errno;
    }
}

}  // namespace

std::string dos_host_file(std::string_view dos_path) {
    dosfs::ResolvedPath r;
    if (dosfs::resolve(dos_path, r) != io::ok || r.is_root) return {};
    return r.host;
}

int dos_lock_file(std::string_view lock_path, LockKind kind, DosLock& lock) {
    if (int fault = dosfs::take_fault(FaultOp::lock)) return fault;
    if (lock.fd >= 0) {  // a held lock changes its kind
        const int err = set_lock(lock.fd, kind);
        if (err == 0) lock.kind = kind;
        if (err == 0) return io::ok;
        return err == EAGAIN || err == EACCES ? io::lock_violation : dosfs::errno_to_io(err, io::device_io_error);
    }
    dosfs::ResolvedPath r;
    if (int rc = dosfs::resolve(lock_path, r)) return rc;
    if (r.is_root) return io::access_denied;
    const int fd = open_lock_file(r);
    if (fd < 0) return dosfs::errno_to_io(errno, io::access_denied);
    const int err = set_lock(fd, kind);
    if (err != 0) {
        ::close(fd);
        if (err == EAGAIN || err == EACCES) return io::lock_violation;
        // EBADF: an exclusive lock on a file opened for reading only; ENOLCK, EOPNOTSUPP, EINVAL: a file
        // system without record locks.
        return dosfs::errno_to_io(err, io::device_io_error);
    }
    lock.fd = fd;
    lock.kind = kind;
    lock.host_path = r.host;
    return io::ok;
}

void dos_unlock_file(DosLock& lock) {
    if (lock.fd >= 0) ::close(lock.fd);  // closing the description ends its locks
    lock = DosLock{};
}

}  // namespace talyx
