// Directory search, attributes, and the changes of directory entries: make and remove directories,
// delete and rename files; the syncs of files and directories to the disk. The read-only attribute (no
// owner write bit on the host) is enforced here, since the super-user would pass the kernel's own
// permission test.
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>

#include "dos/dos_files_internal.h"
#include "text/sjis.h"

namespace talyx {
namespace {

// The attribute bits that hide an entry from a search unless the caller asks for them. Read-only
// and archive are not among them, so they never keep an entry out.
constexpr std::uint8_t masked_bits = dos_attr::hidden | dos_attr::system | dos_attr::directory | dos_attr::volume;

// Every masked bit the entry has must also be in the mask: a hidden directory needs both hidden
// and directory, while a plain file passes with mask 0.
bool mask_admits(std::uint8_t attr, std::uint8_t mask) { return (attr & masked_bits & ~mask) == 0; }

DosDirEntry make_entry(const std::string& name, const std::string& host, const struct stat& st) {
    DosDirEntry e;
    e.name = name;
    e.attr = dosfs::entry_attr(host, st);
    // The size field has 32 bits, so a larger file is reported as 4294967295 bytes instead of
    // wrapping round to a small number.
    e.size = S_ISDIR(st.st_mode) ? 0 : static_cast<std::uint32_t>(std::min<std::int64_t>(st.st_size, 0xFFFFFFFF));
    dosfs::pack_time(st.st_mtime, e.date, e.time);
    return e;
}

// Where the last component of an expanded DOS path starts (after its "\").
std::size_t last_component_start(std::string_view path) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < path.size(); ++i) {
        // The second byte of a double-byte character can have the value of "\", so the pair is
        // skipped whole. Without this a name could be cut in the middle of a character.
        if (is_sjis_lead(static_cast<std::uint8_t>(path[i])) && i + 1 < path.size()) {
            ++i;
        } else if (path[i] == '\\') {
            start = i + 1;
        }
    }
    return start;
}

// Every visible entry of a host directory by DOS name; of host names that only differ in the case
// of ASCII letters the byte-wise smallest stands for the DOS name (as in path resolution).
std::map<std::string, std::string> visible_entries(const std::string& host_dir) {
    // The map also sorts the names, so a wildcard search returns its matches in byte order of the
    // DOS names. A directory that cannot be opened counts as empty.
    std::map<std::string, std::string> seen;
    DIR* d = ::opendir(host_dir.c_str());
    if (!d) return seen;
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name, dos;
        if (!dosfs::host_to_dos_name(name, dos)) continue;
        auto [it, fresh] = seen.emplace(dos, name);
        // With "Readme.txt" and "README.TXT" side by side, the second one wins whatever order
        // readdir delivers, because "E" sorts before "e".
        if (!fresh && name < it->second) it->second = name;
    }
    ::closedir(d);
    return seen;
}

// A change of an existing entry: 0 when the drive takes changes, else 150.
int writable_drive(const dosfs::ResolvedPath& r) {
    return dosfs::drive_write_protected(*r.drive) ? io::write_protected : io::ok;
}

// fsync of a host file or directory. A file system that cannot sync (EINVAL) has nothing to flush.
int sync_host(const std::string& host_path, int flags) {
    const int fd = ::open(host_path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return dosfs::errno_to_io(errno, io::file_not_found);
    int rc = io::ok;
    // A signal may interrupt the flush, which is then tried again; any other failure ends the
    // loop.
    while (::fsync(fd) != 0) {
        if (errno == EINTR) continue;
        if (errno != EINVAL) rc = dosfs::errno_to_io(errno, io::device_io_error);
        break;
    }
    ::close(fd);
    return rc;
}

}  // namespace

// Collects all matches at once and hands out the first; dos_find_next then walks the stored list.
// Files made or deleted between the calls therefore do not disturb a running search. The record is
// emptied first, so after a failed search dos_find_next reports no more files.
int dos_find_first(std::string_view pattern, std::uint8_t attr_mask, DosFindRecord& rec) {
    rec = DosFindRecord{};
    std::string full = dos_expand_path(pattern);
    std::size_t cut = last_component_start(full);
    std::string name_pattern = full.substr(cut), dir = full.substr(0, cut);
    dosfs::ResolvedPath where;
    // The directory is checked before the name, so a wrong directory gives path not found even
    // when the name is also bad.
    if (dosfs::resolve(dir, where) != io::ok || !where.exists) return io::path_not_found;
    struct stat st;
    if (::stat(where.host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return io::path_not_found;
    bool wild = has_wildcards(name_pattern);
    if (name_pattern.empty()) return io::file_not_found;
    if (!wild) {
        dosfs::ResolvedPath r;
        // An exact name goes through path resolution instead of a directory scan. "." and ".." are
        // refused here and can be found only with wildcards.
        if (name_pattern == "." || name_pattern == ".." || !dosfs::valid_83(name_pattern) ||
            dosfs::resolve(full, r) != io::ok || !r.exists || ::stat(r.host.c_str(), &st) != 0)
            return io::file_not_found;
        DosDirEntry e = make_entry(r.components.back(), r.host, st);
        if (!mask_admits(e.attr, attr_mask)) return io::file_not_found;
        rec.matches.push_back(e);
    } else {
        // The dot entries appear only below the root and only if directories are asked for. Both
        // carry the time and attributes of the searched directory itself.
        if (!where.is_root && (attr_mask & dos_attr::directory)) {
            for (const char* dots : {".", ".."}) {
                if (dos_name_matches(name_pattern, dots)) rec.matches.push_back(make_entry(dots, where.host, st));
            }
        }
        for (const auto& [dos, host] : visible_entries(where.host)) {
            if (!dos_name_matches(name_pattern, dos)) continue;
            std::string path = where.host + "/" + host;
            struct stat est, lst;
            // lstat tells whether the entry is a link, stat describes what it leads to. A link
            // with no target fails the second call and is left out.
            if (::lstat(path.c_str(), &lst) != 0 || ::stat(path.c_str(), &est) != 0) continue;
            if (S_ISLNK(lst.st_mode)) {  // a link is seen only while it stays inside the drive
                dosfs::ResolvedPath r;
                // dir still ends with its "\", so adding the name gives a full DOS path.
                if (dosfs::resolve(dir + dos, r) != io::ok) continue;
            }
            DosDirEntry e = make_entry(dos, path, est);
            if (mask_admits(e.attr, attr_mask)) rec.matches.push_back(std::move(e));
        }
    }
    // An empty result has two codes: no more files for a pattern, file not found for an exact
    // name.
    if (rec.matches.empty()) return wild ? io::no_more_files : io::file_not_found;
    rec.entry = rec.matches[0];
    // Match 0 is already in rec.entry, so the next call continues with match 1.
    rec.next = 1;
    return io::ok;
}

int dos_find_next(DosFindRecord& rec) {
    if (rec.next >= rec.matches.size()) return io::no_more_files;
    rec.entry = rec.matches[rec.next++];
    return io::ok;
}

int dos_get_attr(std::string_view path, std::uint8_t& attr) {
    attr = 0;
    dosfs::ResolvedPath r;
    // Apart from an invalid drive, any failure to resolve the path is reported as path not found.
    if (int rc = dosfs::resolve(path, r)) return rc == io::invalid_drive ? rc : io::path_not_found;
    if (!r.exists) return io::file_not_found;
    struct stat st;
    if (::stat(r.host.c_str(), &st) != 0) return dosfs::errno_to_io(errno, io::file_not_found);
    attr = dosfs::entry_attr(r.host, st);
    return io::ok;
}

int dos_set_attr(std::string_view path, std::uint8_t attr) {
    dosfs::pass_kill_point();
    dosfs::ResolvedPath r;
    if (int rc = dosfs::resolve(path, r)) return rc;
    if (!r.exists) return io::file_not_found;
    // The directory and volume bits describe what an entry is and cannot be given to it by a
    // change of attributes.
    if (r.is_root || (attr & (dos_attr::directory | dos_attr::volume))) return io::access_denied;
    if (int rc = writable_drive(r)) return rc;
    struct stat st;
    if (::stat(r.host.c_str(), &st) != 0) return dosfs::errno_to_io(errno, io::file_not_found);
    if (!S_ISDIR(st.st_mode)) {
        mode_t mode = st.st_mode & 07777;
        // Setting read-only removes all three write bits, while clearing it gives back the owner's
        // alone: 0664 becomes 0444 and then 0644. Directories keep their host mode, and for them
        // the attribute is only stored.
        mode_t want = (attr & dos_attr::read_only) ? mode & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH)
                                                   : mode | (mode & S_IWUSR ? 0 : S_IWUSR);
        if (want != mode && ::chmod(r.host.c_str(), want) != 0) return dosfs::errno_to_io(errno, io::access_denied);
    }
    if (!dosfs::store_attr(r.host, attr)) return io::access_denied;
    return io::ok;
}

int dos_mkdir(std::string_view path) {
    dosfs::pass_kill_point();
    dosfs::ResolvedPath r;
    if (int rc = dosfs::resolve(path, r)) return rc;
    // Any existing entry of that name, file or directory, makes the call fail with access denied.
    if (r.is_root || r.exists) return io::access_denied;
    if (int rc = writable_drive(r)) return rc;
    if (::mkdir(r.host.c_str(), 0777) != 0) return dosfs::errno_to_io(errno, io::path_not_found);
    return io::ok;
}

int dos_rmdir(std::string_view path) {
    dosfs::pass_kill_point();
    dosfs::ResolvedPath r;
    if (int rc = dosfs::resolve(path, r)) return rc;
    if (!r.exists) return io::path_not_found;
    if (r.is_root) return io::access_denied;
    struct stat st;
    if (::stat(r.host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return io::path_not_found;
    // The current directory of the drive, or one it lies in, stays.
    std::string current = dos_current_dir(r.drive->letter) + "\\";
    // Both paths get a closing "\" before the comparison, so that only whole components match.
    // With C:\AB as current directory C:\A can still be removed, but with C:\A\B it cannot.
    std::string target = r.dos + "\\";
    if (current.compare(0, target.size(), target) == 0) return io::current_directory;
    if (int rc = writable_drive(r)) return rc;
    if (::rmdir(r.host.c_str()) != 0) return dosfs::errno_to_io(errno, io::path_not_found);
    return io::ok;
}

int dos_delete(std::string_view path) {
    dosfs::pass_kill_point();
    dosfs::ResolvedPath r;
    if (int rc = dosfs::resolve(path, r)) return rc;
    if (r.is_root) return io::access_denied;
    if (!r.exists) return io::file_not_found;
    struct stat st;
    if (::stat(r.host.c_str(), &st) != 0) return dosfs::errno_to_io(errno, io::file_not_found);
    // The host's unlink looks at the permissions of the directory and not at those of the file, so
    // a read-only file would vanish without this test.
    if (S_ISDIR(st.st_mode) || (st.st_mode & S_IWUSR) == 0) return io::access_denied;
    if (int rc = writable_drive(r)) return rc;
    if (::unlink(r.host.c_str()) != 0) return dosfs::errno_to_io(errno, io::file_not_found);
    return io::ok;
}

int dos_rename(std::string_view old_path, std::string_view new_path) {
    if (int fault = dosfs::take_fault(FaultOp::rename)) return fault;
    dosfs::ResolvedPath from, to;
    if (int rc = dosfs::resolve(old_path, from)) return rc;
    if (from.is_root) return io::access_denied;
    if (!from.exists) return io::file_not_found;
    // A bad drive letter in the new name counts as another drive, not as an invalid one.
    if (int rc = dosfs::resolve(new_path, to)) return rc == io::invalid_drive ? io::not_same_device : rc;
    if (to.drive != from.drive) return io::not_same_device;
    if (to.is_root) return io::access_denied;
    // Must precede the test for an existing target: a new name that leads to the same host entry
    // does exist and would otherwise be denied. Nothing is renamed in this case.
    if (to.host == from.host) return io::ok;  // the same entry
    if (to.exists) return io::access_denied;
    struct stat st;
    if (::stat(from.host.c_str(), &st) != 0) return dosfs::errno_to_io(errno, io::file_not_found);
    if (!S_ISDIR(st.st_mode) && (st.st_mode & S_IWUSR) == 0) return io::access_denied;
    if (int rc = writable_drive(from)) return rc;
    // The target was absent when it was resolved, but another process may have created it since.
    // The no-replace flag makes the kernel refuse then, where a plain rename would overwrite the
    // file.
    int r = ::renameat2(AT_FDCWD, from.host.c_str(), AT_FDCWD, to.host.c_str(), RENAME_NOREPLACE);
    if (r != 0 && (errno == EINVAL || errno == ENOSYS) && ::access(to.host.c_str(), F_OK) != 0)
        r = ::rename(from.host.c_str(), to.host.c_str());  // a file system without the no-replace form
    // EINVAL is also the host's answer when a directory is to be moved below itself, which is
    // reported as access denied.
    if (r != 0) return errno == EINVAL ? io::access_denied : dosfs::errno_to_io(errno, io::path_not_found);
    return io::ok;
}

int dos_sync_file(std::string_view path) {
    if (int fault = dosfs::take_fault(FaultOp::sync)) return fault;
    dosfs::ResolvedPath r;
    if (int rc = dosfs::resolve(path, r)) return rc;
    if (r.is_root || !r.exists) return io::file_not_found;
    // Opening for reading is enough for fsync, so a read-only file can be flushed too.
    return sync_host(r.host, O_RDONLY);
}

int dos_sync_dir(std::string_view directory) {
    if (int fault = dosfs::take_fault(FaultOp::sync)) return fault;
    dosfs::ResolvedPath r;
    if (int rc = dosfs::resolve(directory, r)) return rc;
    if (!r.is_root && !r.exists) return io::path_not_found;
    // O_DIRECTORY makes the open fail if the path names a file.
    return sync_host(r.host, O_RDONLY | O_DIRECTORY);
}

}  // namespace talyx
