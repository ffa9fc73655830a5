// Open files: buffered reading (up to 64 KiB at a time) and gathered writing. Written bytes wait in the
// pending run and reach the host at flush, seek elsewhere, size-independent reads, close, or when the
// run reaches 64 KiB. The read buffer always shows what the file holds, pending bytes included.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "dos/dos_files_internal.h"
#include "text/text_utils.h"

namespace talyx {
namespace {

constexpr std::size_t buffer_size = 64 * 1024;
constexpr std::size_t first_fill_size = 4 * 1024;

void reset(DosFile& f) {
    f.fd = -1;
    f.writable = false;
    f.pos = 0;
    f.buffer.bytes.reset();
    f.buffer_start = 0;
    f.buffer_len = 0;
    std::string().swap(f.pending);
    f.pending_start = 0;
    f.written = false;
    f.time_set = false;
}

std::int64_t pending_end(const DosFile& f) { return f.pending_start + static_cast<std::int64_t>(f.pending.size()); }

// Passes the pending run to the host. On failure the run is dropped (and with it what the read buffer
// showed of it), so that nothing of it turns up later.
int flush_pending(DosFile& f) {
    std::size_t done = 0;
    // pwrite may take only part of the run, so the loop goes on from done until everything has
    // been passed on.
    while (done < f.pending.size()) {
        ssize_t r = ::pwrite(f.fd, f.pending.data() + done, f.pending.size() - done,
                             f.pending_start + static_cast<std::int64_t>(done));
        if (r < 0 && errno == EINTR) continue;
        // A result of 0 counts as a write error; going round again could loop forever without
        // progress.
        if (r <= 0) {
            int rc = r < 0 ? dosfs::errno_to_io(errno, io::disk_write_error) : io::disk_write_error;
            f.pending.clear();
            f.buffer_len = 0;
            return rc;
        }
        done += static_cast<std::size_t>(r);
    }
    f.pending.clear();
    return io::ok;
}

bool in_buffer(const DosFile& f) {
    // The sign is tested before the unsigned comparison, otherwise a position before the buffer
    // would turn into a huge offset. With start 65536 and length 100, position 65636 is already
    // outside.
    std::int64_t off = f.pos - f.buffer_start;
    return off >= 0 && static_cast<std::uint64_t>(off) < f.buffer_len;
}

// Reads the buffer from the current position (after passing pending bytes on). A fill that goes on where
// the last one ended reads the whole buffer; any other reads what the caller wants, at least a page: a
// record or a pointer entry read by its ID costs the copy of a page, not of 64 KiB, and a pass that reads
// on takes whole buffers from its second fill.
int fill_buffer(DosFile& f, std::size_t want) {
    if (!f.pending.empty())
        if (int rc = flush_pending(f)) return rc;
    if (!f.buffer.bytes) f.buffer.bytes = std::make_unique_for_overwrite<char[]>(buffer_size);
    const bool goes_on = f.buffer_len > 0 && f.pos == f.buffer_start + static_cast<std::int64_t>(f.buffer_len);
    const std::size_t size = goes_on ? buffer_size : std::clamp(want, first_fill_size, buffer_size);
    f.buffer_start = f.pos;
    f.buffer_len = 0;
    for (;;) {
        ssize_t r = ::pread(f.fd, f.buffer.data(), size, f.pos);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return dosfs::errno_to_io(errno, io::device_io_error);
        f.buffer_len = static_cast<std::size_t>(r);
        return io::ok;
    }
}

// A refill for a read of the caller's: the fault injector's read (counted, no kill point) first.
int refill_buffer(DosFile& f) {
    if (int fault = dosfs::take_fault(FaultOp::read)) return fault;
    return fill_buffer(f, 1);
}

// Copies written bytes into the part of the read buffer they cover.
void patch_buffer(DosFile& f, std::int64_t at, const char* data, std::size_t n) {
    // Only the overlap is copied and the buffer never grows. If it covers offsets 100 to 199 and
    // 50 bytes are written at 180, lo is 180 and hi is 200, so 20 bytes land at index 80.
    std::int64_t lo = std::max(at, f.buffer_start);
    std::int64_t hi =
        std::min(at + static_cast<std::int64_t>(n), f.buffer_start + static_cast<std::int64_t>(f.buffer_len));
    if (lo < hi)
        std::memcpy(f.buffer.data() + (lo - f.buffer_start), data + (lo - at), static_cast<std::size_t>(hi - lo));
}

int write_bytes(DosFile& f, const char* data, std::size_t n) {
    if (n == 0) return io::ok;
    // The run must stay contiguous and within 64 KiB. A run of 60000 bytes followed by 6000 more
    // is flushed first, and the 6000 start a new run.
    if (!f.pending.empty() && (f.pos != pending_end(f) || f.pending.size() + n > buffer_size))
        if (int rc = flush_pending(f)) return rc;
    // The pending run is empty by now, since any run plus a block this large exceeds the limit
    // above. The bytes therefore reach the host in the order they were written.
    if (n >= buffer_size) {  // a large block goes straight to the host
        std::size_t done = 0;
        while (done < n) {
            ssize_t r = ::pwrite(f.fd, data + done, n - done, f.pos + static_cast<std::int64_t>(done));
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) {
                f.buffer_len = 0;  // the host holds part of the block now
                return r < 0 ? dosfs::errno_to_io(errno, io::disk_write_error) : io::disk_write_error;
            }
            done += static_cast<std::size_t>(r);
        }
    } else {
        if (f.pending.empty()) f.pending_start = f.pos;
        f.pending.append(data, n);
    }
    // Needs the position from before the write, so it comes ahead of the advance.
    patch_buffer(f, f.pos, data, n);
    f.pos += static_cast<std::int64_t>(n);
    f.written = true;
    return io::ok;
}

int check_writable(const DosFile& f) {
    if (f.fd < 0) return io::file_not_open;
    return f.writable ? io::ok : io::access_denied;
}

// Opens the host file of a resolved path (a regular file only: devices and pipes are refused).
int open_resolved(DosFile& f, const dosfs::ResolvedPath& r, int flags, bool writable) {
    // The descriptor is not inherited by programs this process executes.
    int fd = ::open(r.host.c_str(), flags | O_CLOEXEC, 0666);
    if (fd < 0) return dosfs::errno_to_io(errno, io::file_not_found);
    reset(f);
    f.fd = fd;
    f.dos_path = r.dos;
    f.host_path = r.host;
    f.writable = writable;
    return io::ok;
}

// Closes without counting a close for the fault injector (a reopen through the same record).
void drop_open(DosFile& f) {
    if (f.fd < 0) return;
    flush_pending(f);
    ::close(f.fd);
    reset(f);
}

}  // namespace

int file_open(DosFile& f, std::string_view dos_path, OpenMode mode) {
    drop_open(f);
    dosfs::ResolvedPath r;
    if (int rc = dosfs::resolve(dos_path, r)) return rc;
    if (r.is_root) return io::access_denied;
    if (!r.exists) return io::file_not_found;
    if (!S_ISREG(r.mode)) return io::access_denied;
    bool write = mode == OpenMode::read_write;
    if (write) {
        // A drive mapped read-only refuses at once; a read-only host file system refuses the open itself
        // (EROFS), so its state is asked of the host only where the file's own mode would answer first.
        if (r.drive->read_only) return io::write_protected;
        if ((r.mode & S_IWUSR) == 0)  // the read-only attribute
            return dosfs::drive_write_protected(*r.drive) ? io::write_protected : io::access_denied;
    }
    return open_resolved(f, r, write ? O_RDWR : O_RDONLY, write);
}

int file_create(DosFile& f, std::string_view dos_path) {
    dosfs::pass_kill_point();
    drop_open(f);
    dosfs::ResolvedPath r;
    if (int rc = dosfs::resolve(dos_path, r)) return rc;
    if (r.is_root) return io::access_denied;
    if (dosfs::drive_write_protected(*r.drive)) return io::write_protected;
    if (r.exists && (!S_ISREG(r.mode) || (r.mode & S_IWUSR) == 0)) return io::access_denied;
    if (int rc = open_resolved(f, r, O_RDWR | O_CREAT | O_TRUNC, true)) return rc;
    dosfs::reset_stored_attr(f.fd);
    f.written = true;
    return io::ok;
}

int file_close(DosFile& f) {
    if (f.fd < 0) return io::file_not_open;
    // An injected failure still closes the descriptor and resets the record; only the pending
    // bytes, the stamp and the archive mark are left out.
    if (int fault = dosfs::take_fault(FaultOp::close)) {
        f.pending.clear();
        ::close(f.fd);
        reset(f);
        return fault;
    }
    int rc = flush_pending(f);
    // The flush above changes the host's modification time, so the requested stamp goes on after
    // it. UTIME_OMIT leaves the access time alone.
    if (f.time_set) {
        std::time_t t = dosfs::unpack_time(f.set_date, f.set_time);
        struct timespec times[2] = {{0, UTIME_OMIT}, {t, 0}};
        ::futimens(f.fd, times);
    }
    if (f.written) dosfs::mark_archive(f.fd);
    // An earlier flush error is kept in preference to a close error. The record is reset either
    // way, so a second close gives file_not_open.
    if (::close(f.fd) != 0 && rc == io::ok) rc = dosfs::errno_to_io(errno, io::device_io_error);
    reset(f);
    return rc;
}

void close_quietly(DosFile& f) {
    if (f.fd >= 0) ignore_status(file_close(f));
}

int file_flush(DosFile& f) {
    if (f.fd < 0) return io::file_not_open;
    if (int fault = dosfs::take_fault(FaultOp::flush)) {
        f.pending.clear();
        // The read buffer may show the bytes just dropped, so it has to be read again.
        f.buffer_len = 0;
        return fault;
    }
    return flush_pending(f);
}

int file_read(DosFile& f, void* data, std::size_t n, std::size_t& got) {
    got = 0;
    if (f.fd < 0) return io::file_not_open;
    if (int fault = dosfs::take_fault(FaultOp::read)) return fault;  // one count per call
    char* out = static_cast<char*>(data);
    while (got < n) {
        if (in_buffer(f)) {
            auto off = static_cast<std::size_t>(f.pos - f.buffer_start);
            std::size_t k = std::min(n - got, f.buffer_len - off);
            std::memcpy(out + got, f.buffer.data() + off, k);
            got += k;
            f.pos += static_cast<std::int64_t>(k);
            continue;
        }
        if (n - got >= buffer_size) {  // a large block comes straight from the host
            if (!f.pending.empty())
                if (int rc = flush_pending(f)) return rc;
            ssize_t r = ::pread(f.fd, out + got, n - got, f.pos);
            if (r < 0 && errno == EINTR) continue;
            if (r < 0) return dosfs::errno_to_io(errno, io::device_io_error);
            if (r == 0) break;
            got += static_cast<std::size_t>(r);
            f.pos += r;
            continue;
        }
        if (int rc = fill_buffer(f, n - got)) return rc;
        if (f.buffer_len == 0) break;
    }
    return io::ok;
}

int file_read_at(const DosFile& f, std::int64_t at, void* data, std::size_t n, std::size_t& got) {
    got = 0;
    if (f.fd < 0) return io::file_not_open;
    char* out = static_cast<char*>(data);
    while (got < n) {
        // Bypasses the pending run and changes nothing in the record, which is why the file must
        // have no unwritten bytes.
        const ssize_t r = ::pread(f.fd, out + got, n - got, at + static_cast<std::int64_t>(got));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return dosfs::errno_to_io(errno, io::device_io_error);
        if (r == 0) break;
        got += static_cast<std::size_t>(r);
    }
    return io::ok;
}

int file_read_byte_slow(DosFile& f, std::uint8_t& b) {
    if (f.fd < 0) return io::file_not_open;
    if (int rc = refill_buffer(f)) return rc;
    if (f.buffer_len == 0) return io::read_past_end;
    b = static_cast<std::uint8_t>(f.buffer[0]);
    ++f.pos;
    return io::ok;
}

int file_write(DosFile& f, const void* data, std::size_t n) {
    if (int rc = check_writable(f)) return rc;
    // Returns before write_bytes, so the position, the run and the read buffer are unchanged.
    if (int fault = dosfs::take_fault(FaultOp::write)) return fault;
    return write_bytes(f, static_cast<const char*>(data), n);
}

int file_write(DosFile& f, std::string_view bytes) { return file_write(f, bytes.data(), bytes.size()); }

int file_write_line(DosFile& f, std::string_view text) {
    if (int rc = check_writable(f)) return rc;
    // The text and its line end count as one write for the injector.
    if (int fault = dosfs::take_fault(FaultOp::write)) return fault;
    if (int rc = write_bytes(f, text.data(), text.size())) return rc;
    return write_bytes(f, "\r\n", 2);
}

int file_fill_from(DosFile& f, std::int64_t at) {
    if (f.fd < 0) return io::file_not_open;
    if (at < 0) return io::seek_error;
    if (!f.pending.empty()) return io::access_denied;
    if (int fault = dosfs::take_fault(FaultOp::read)) return fault;
    f.pos = at;
    return fill_buffer(f, buffer_size);
}

int file_seek(DosFile& f, std::int64_t pos) {
    if (f.fd < 0) return io::file_not_open;
    if (pos < 0) return io::seek_error;
    // A seek to the end of the run keeps it, since the next write would continue it. The read
    // buffer is kept on every seek, so moving within it costs no host read.
    if (!f.pending.empty() && pos != pending_end(f))
        if (int rc = flush_pending(f)) return rc;
    f.pos = pos;
    return io::ok;
}

std::int64_t file_pos(const DosFile& f) { return f.pos; }

int file_length(DosFile& f, std::int64_t& size) {
    size = 0;
    if (f.fd < 0) return io::file_not_open;
    struct stat st;
    if (::fstat(f.fd, &st) != 0) return dosfs::errno_to_io(errno, io::device_io_error);
    // Pending bytes may reach past the host's size: with 1000 bytes on the host and a run of 30
    // starting at 990, the length is 1020.
    size = std::max<std::int64_t>(st.st_size, f.pending.empty() ? 0 : pending_end(f));
    return io::ok;
}

int file_truncate(DosFile& f) {
    dosfs::pass_kill_point();
    if (int rc = check_writable(f)) return rc;
    // Bytes left pending would be written after the cut and could lengthen the file again.
    if (!f.pending.empty())
        if (int rc = flush_pending(f)) return rc;
    if (::ftruncate(f.fd, f.pos) != 0) return dosfs::errno_to_io(errno, io::disk_write_error);
    // The buffer must not show bytes beyond the new end. Starting at 0 with 5000 bytes, a cut at
    // 3000 keeps 3000; a cut before its start empties it.
    std::int64_t keep = f.pos - f.buffer_start;
    if (keep < static_cast<std::int64_t>(f.buffer_len)) f.buffer_len = keep > 0 ? static_cast<std::size_t>(keep) : 0;
    f.written = true;
    return io::ok;
}

int file_keep_execute(const DosFile& from, DosFile& to) {
    if (from.fd < 0 || to.fd < 0) return io::file_not_open;
    struct stat source, destination;
    if (::fstat(from.fd, &source) != 0 || ::fstat(to.fd, &destination) != 0)
        return dosfs::errno_to_io(errno, io::device_io_error);
    constexpr mode_t execute = S_IXUSR | S_IXGRP | S_IXOTH;
    const mode_t now = destination.st_mode & 07777;
    const mode_t want = (now & ~execute) | (source.st_mode & execute);
    if (want != now && ::fchmod(to.fd, want) != 0) return dosfs::errno_to_io(errno, io::access_denied);
    return io::ok;
}

bool file_at_end(DosFile& f) {
    if (f.fd < 0) return true;
    if (in_buffer(f)) return false;
    return refill_buffer(f) != io::ok || f.buffer_len == 0;
}

int file_read_line(DosFile& f, std::string& line, std::size_t max_bytes) {
    line.clear();
    if (f.fd < 0) return io::file_not_open;
    bool any = false;
    bool cut = false;
    // A line cut at max_bytes is cut on a whole character: a lead byte whose second byte was cut off goes.
    auto end_line = [&]() {
        if (cut && !line.empty() && char_kind(line, static_cast<int>(line.size())) == 1) line.pop_back();
    };
    for (;;) {
        if (!in_buffer(f)) {
            if (int rc = refill_buffer(f)) return rc;
            if (f.buffer_len == 0) {  // a last line without CR
                end_line();
                return any ? io::ok : io::read_past_end;
            }
        }
        auto off = static_cast<std::size_t>(f.pos - f.buffer_start);
        const char* start = f.buffer.data() + off;
        std::size_t avail = f.buffer_len - off;
        const void* cr = std::memchr(start, '\r', avail);
        std::size_t take = cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - start) : avail;
        const std::size_t room = max_bytes - std::min(line.size(), max_bytes);
        if (take > room) cut = true;
        line.append(start, std::min(take, room));
        f.pos += static_cast<std::int64_t>(take);
        any = true;
        if (!cr) continue;
        end_line();
        ++f.pos;  // the CR
        std::uint8_t next = 0;
        std::int64_t at = f.pos;
        if (file_read_byte(f, next) == io::ok && next != '\n') f.pos = at;  // only an LF belongs to the end
        return io::ok;
    }
}

int file_get_time(DosFile& f, std::uint16_t& date, std::uint16_t& time) {
    date = time = 0;
    if (f.fd < 0) return io::file_not_open;
    // The requested stamp is reported even after later writes have changed the host's time, since
    // close will apply it again.
    if (f.time_set) {
        date = f.set_date;
        time = f.set_time;
        return io::ok;
    }
    // Passing the run on first lets the host's modification time reflect those writes.
    if (!f.pending.empty())
        if (int rc = flush_pending(f)) return rc;
    struct stat st;
    if (::fstat(f.fd, &st) != 0) return dosfs::errno_to_io(errno, io::device_io_error);
    dosfs::pack_time(st.st_mtime, date, time);
    return io::ok;
}

int file_set_time(DosFile& f, std::uint16_t date, std::uint16_t time) {
    dosfs::pass_kill_point();
    if (f.fd < 0) return io::file_not_open;
    const DriveMapping* d = f.dos_path.empty() ? nullptr : dosfs::find_drive(f.dos_path[0]);
    if (d && dosfs::drive_write_protected(*d)) return io::write_protected;
    // Flushed before stamping, as writing the run afterwards would replace the new time.
    if (!f.pending.empty())
        if (int rc = flush_pending(f)) return rc;
    struct timespec times[2] = {{0, UTIME_OMIT}, {dosfs::unpack_time(date, time), 0}};
    if (::futimens(f.fd, times) != 0) return dosfs::errno_to_io(errno, io::access_denied);
    // Remembered only once the host has accepted the stamp, so a refused one is not tried again at
    // close.
    f.time_set = true;
    f.set_date = date;
    f.set_time = time;
    return io::ok;
}

}  // namespace talyx
