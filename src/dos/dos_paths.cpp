// DOS paths: expansion (drive, current directory, upper case, "." and "..") and resolution onto the
// host directory of the drive, one component at a time and without regard to ASCII letter case.
#include <dirent.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>

#include "dos/dos_files_internal.h"
#include "text/sjis.h"
#include "text/text_utils.h"

namespace talyx {
namespace dosfs {
namespace {

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The host entry of directory dir that the DOS name stands for: the exact spelling when it exists,
// else the byte-wise smallest host name that is seen under that DOS name (so the choice between
// "Data" and "data" never depends on the directory's order). Empty when there is none.
// An exact spelling leaves its lstat in st, and exact true.
std::string find_host_entry(const std::string& dir, const std::string& dos_name, const std::string& spelled,
                            struct stat& st, bool& exact) {
    exact = ::lstat((dir + "/" + spelled).c_str(), &st) == 0;
    if (exact) return spelled;  // the smallest spelling of all
    DIR* d = ::opendir(dir.c_str());
    if (!d) return {};
    std::string best;
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name, seen;
        if (!host_to_dos_name(name, seen) || seen != dos_name) continue;
        if (best.empty() || name < best) best = name;
    }
    ::closedir(d);
    return best;
}

// True when the host path (which exists) lies inside the drive's host directory once symbolic links
// are followed.
bool inside_drive(const std::string& host, const DriveMapping& drive) {
    char real_root[PATH_MAX], real_path[PATH_MAX];
    if (!::realpath(drive.host_dir.c_str(), real_root) || !::realpath(host.c_str(), real_path)) return false;
    std::string rel;
    return relative_below(real_root, real_path, rel);
}

}  // namespace

int resolve(std::string_view dos_path, ResolvedPath& out) {
    out = ResolvedPath{};
    out.dos = dos_expand_path(dos_path);
    out.drive = find_drive(out.dos[0]);
    if (!out.drive) return io::invalid_drive;
    out.components = split_components(std::string_view(out.dos).substr(2));
    out.host = out.drive->host_dir;
    out.is_root = out.components.empty();
    // The drive's host directory must exist as a directory. An entry found in it under its exact
    // spelling shows that it does, so the host is asked about it only when none is.
    struct stat st;
    auto root_is_directory = [&] { return ::stat(out.drive->host_dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode); };
    if (out.is_root && !root_is_directory()) return io::path_not_found;
    bool via_link = false;
    for (std::size_t i = 0; i < out.components.size(); ++i) {
        const std::string& c = out.components[i];
        bool last = i + 1 == out.components.size();
        std::string spelled;
        if (!valid_83(c) || !dos_to_host_name(c, spelled)) return io::path_not_found;
        bool exact = false;
        std::string found = find_host_entry(out.host, c, spelled, st, exact);
        if (i == 0 && !exact && !root_is_directory()) return io::path_not_found;
        if (found.empty()) {
            if (!last) return io::path_not_found;
            out.host += "/" + spelled;  // a name that does not exist yet (create) is spelled as given
            break;
        }
        out.host += "/" + found;
        if (!exact && ::lstat(out.host.c_str(), &st) != 0) return io::path_not_found;
        if (S_ISLNK(st.st_mode)) {
            via_link = true;
            if (::stat(out.host.c_str(), &st) != 0) return io::path_not_found;  // a dangling link
        }
        if (!last && !S_ISDIR(st.st_mode)) return io::path_not_found;
        if (last) {
            out.exists = true;
            out.mode = st.st_mode;
        }
    }
    if (out.is_root) out.exists = true;
    // Symbolic links are followed while they stay inside the drive's directory.
    if (via_link) {
        std::string existing = out.exists ? out.host : out.host.substr(0, out.host.rfind('/'));
        if (!inside_drive(existing, *out.drive)) return io::path_not_found;
    }
    return io::ok;
}

}  // namespace dosfs

std::string dos_expand_path(std::string_view path) {
    auto& t = dosfs::drives();
    char drive = t.current_drive;
    std::string_view rest = path;
    if (rest.size() >= 2 && rest[1] == ':' && !is_sjis_lead(static_cast<std::uint8_t>(rest[0]))) {
        drive = rest[0];
        if (dosfs::is_letter(drive)) drive = static_cast<char>(drive & ~0x20);
        rest.remove_prefix(2);
    }
    std::vector<std::string> parts;
    bool absolute = !rest.empty() && (rest[0] == '\\' || rest[0] == '/');
    if (!absolute && drive >= 'A' && drive <= 'Z') parts = dosfs::split_components(t.current_dir[drive - 'A']);
    // Does the text end in a separator (one that is not the second byte of a double-width character)?
    const std::uint8_t last = last_char(rest);
    const bool trailing = last == '\\' || last == '/';
    for (auto& c : dosfs::split_components(rest)) {
        if (c == ".") continue;
        if (c == "..") {
            if (!parts.empty()) parts.pop_back();  // never above the root
            continue;
        }
        parts.push_back(dosfs::upper_dos(c));
    }
    std::string out;
    out += drive;
    out += ":\\";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) out += '\\';
        out += parts[i];
    }
    if (trailing && !parts.empty()) out += '\\';
    return out;
}

int dos_host_path(std::string_view dos_path, std::string& host_path) {
    dosfs::ResolvedPath r;
    int rc = dosfs::resolve(dos_path, r);
    if (rc == io::ok) host_path = r.host;
    return rc;
}

}  // namespace talyx
