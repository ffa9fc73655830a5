/*
 * Collects the export's bytes in a buffer of 1 MiB and writes them to a temporary file that takes
 * OUT's place only at the end. The order is open_output, any number of output_write calls, then
 * commit_output or abandon_output. The first error stays in the OutputFile, and later writes and
 * the commit see it and do no more work on the file than removing it.
 */
#include "statexport/output_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "dos/dos_files.h"

namespace talyx {
namespace {

constexpr std::size_t block = std::size_t{1} << 20;

// The host errno an injected I/O code stands for.
int errno_of(int io_code) { return io_code == io::disk_write_error ? ENOSPC : EIO; }

bool fail(OutputFile& f, int error) {
    // The first error is kept, since later ones are often only its consequence.
    if (!f.failed) f.error = error;
    f.failed = true;
    return false;
}

bool write_all(OutputFile& f, const char* p, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(f.fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        // A write that takes nothing without an error counts as a full disk; going round again
        // could loop for ever.
        if (w <= 0) return fail(f, w < 0 ? errno : ENOSPC);
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

bool flush_buffer(OutputFile& f) {
    const bool ok = write_all(f, f.buffer.data(), f.buffer.size());
    f.buffer.clear();
    return ok;
}

std::string directory_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace

bool open_output(OutputFile& f, const std::string& out) {
    f = OutputFile{};
    f.out = out;
    // The temporary name extends OUT's own path, so both lie in one directory and the final rename
    // can replace OUT in one step. mkstemp fills in the six X in place.
    std::string pattern = out + ".tmp-XXXXXX";
    host_file_operation();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) return fail(f, errno);
    f.fd = fd;
    f.temp = pattern;
    // The mode a new file gets (0666 less the umask), or the old OUT's own.
    struct stat st;
    mode_t mode = 0;
    if (::stat(out.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        mode = st.st_mode & 07777;
    } else {
        // The umask can be read only by setting it, so it is set to 0 and put straight back. With
        // a umask of 022 the mode becomes 0644; mkstemp alone would leave 0600.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd, mode) != 0) {
        // errno is saved first because the close and unlink in abandon_output may change it.
        const int e = errno;
        abandon_output(f);
        return fail(f, e);
    }
    f.buffer.reserve(block);
    return true;
}

bool output_write(OutputFile& f, const void* data, std::size_t n) {
    if (f.failed) return false;
    if (const int injected = host_file_fault(FaultOp::write); injected != 0) return fail(f, errno_of(injected));
    const char* p = static_cast<const char*>(data);
    // What is buffered goes out before new bytes that would not fit, which keeps the bytes in
    // order when a piece of 1 MiB or more is then written directly, past the buffer.
    if (f.buffer.size() + n > block && !flush_buffer(f)) return false;
    if (n >= block) return write_all(f, p, n);
    f.buffer.insert(f.buffer.end(), p, p + n);
    return true;
}

bool commit_output(OutputFile& f) {
    bool ok = !f.failed;
    if (ok) {
        if (const int injected = host_file_fault(FaultOp::flush); injected != 0) ok = fail(f, errno_of(injected));
        else ok = flush_buffer(f);
    }
    if (ok) {
        // The data must be on the disk before the rename, or a crash could leave OUT's name on an
        // incomplete file.
        if (const int injected = host_file_fault(FaultOp::sync); injected != 0) ok = fail(f, errno_of(injected));
        else if (::fsync(f.fd) != 0) ok = fail(f, errno);
    }
    if (ok) {
        const int injected = host_file_fault(FaultOp::close);
        const int closed = ::close(f.fd);
        // The descriptor is given up even when close reports an error, so abandon_output does not
        // close it a second time.
        f.fd = -1;
        if (injected != 0) ok = fail(f, errno_of(injected));
        else if (closed != 0) ok = fail(f, errno);
    }
    if (ok) {
        if (const int injected = host_file_fault(FaultOp::rename); injected != 0) ok = fail(f, errno_of(injected));
        else if (::rename(f.temp.c_str(), f.out.c_str()) != 0) ok = fail(f, errno);
    }
    if (!ok) {
        abandon_output(f);
        return false;
    }
    f.temp.clear();
    // The new name on the disk too; the file is in place whatever this gives.
    if (host_file_fault(FaultOp::sync) == 0) {
        const int dir = ::open(directory_of(f.out).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ignore_status(::fsync(dir));
            ::close(dir);
        }
    }
    return true;
}

void abandon_output(OutputFile& f) {
    // Clearing fd and temp makes a second call harmless, and one after a successful commit finds
    // nothing to close or remove.
    if (f.fd >= 0) ::close(f.fd);
    f.fd = -1;
    if (!f.temp.empty()) {
        host_file_operation();
        ::unlink(f.temp.c_str());
    }
    f.temp.clear();
    f.buffer.clear();
}

}  // namespace talyx
