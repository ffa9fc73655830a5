// The drive map (TALYX_DRIVES), the current drive and directories, and the program's own directory.
#include <dirent.h>
#include <limits.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "dos/dos_files_internal.h"

namespace talyx {
namespace dosfs {
namespace {

std::string host_cwd() {
    char buf[PATH_MAX];
    return ::getcwd(buf, sizeof buf) ? std::string(buf) : std::string("/");
}

// An absolute host directory without trailing "/".
std::string absolute_dir(std::string dir) {
    // An empty or relative path is taken from the host's current directory. The loop below stops
    // at one character, so the root stays "/".
    if (dir.empty() || dir[0] != '/') dir = host_cwd() + "/" + dir;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

// realpath fails for a path that does not exist; the path is then used as it was given.
std::string real_or_same(const std::string& path) {
    char buf[PATH_MAX];
    return ::realpath(path.c_str(), buf) ? std::string(buf) : path;
}

// The DOS directory (components joined by "\") that leads from the drive's root to the host directory
// rel below it; false when some component has no DOS name or the name leads elsewhere.
bool dos_dir_of(const DriveMapping& d, const std::string& rel, const std::string& host_dir, std::string& dos) {
    dos.clear();
    std::size_t start = 0;
    while (start < rel.size()) {
        std::size_t slash = rel.find('/', start);
        if (slash == std::string::npos) slash = rel.size();
        std::string name;
        if (!host_to_dos_name(rel.substr(start, slash - start), name)) return false;
        if (!dos.empty()) dos += '\\';
        dos += name;
        start = slash + 1;
    }
    // The finished DOS path is resolved back and must reach the same device and inode. If "src"
    // and "SRC" lie side by side, both have one DOS name but it leads to only one of them, so the
    // other is refused here.
    std::string path = std::string(1, d.letter) + ":\\" + dos;
    ResolvedPath r;
    struct stat a, b;
    if (resolve(path, r) != io::ok || ::stat(r.host.c_str(), &a) != 0 || ::stat(host_dir.c_str(), &b) != 0)
        return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The mapped drive whose host directory holds host_dir (the longest such), with the DOS directory.
const DriveMapping* drive_holding(const std::string& host_dir, std::string& dos_dir) {
    const DriveMapping* best = nullptr;
    std::size_t best_len = 0;
    // Both sides are compared as real paths, so a symbolic link in either does not hide that one
    // lies below the other.
    std::string real = real_or_same(host_dir);
    for (const auto& d : drives().map) {
        std::string root = real_or_same(d.host_dir), rel, dos;
        // With C on /home and D on /home/data, the directory /home/data/x belongs to D. Of two
        // drives with the same root the first in the map stays.
        if (!relative_below(root, real, rel) || (best && root.size() <= best_len)) continue;
        // A deeper drive that has no DOS path to the directory is passed over, so a shorter one
        // can still be chosen.
        if (!dos_dir_of(d, rel, real, dos)) continue;
        best = &d;
        best_len = root.size();
        dos_dir = dos;
    }
    return best;
}

// Chooses the current drive and directory from the host's current directory.
void settle_current(DriveTable& t) {
    // The directories are cleared before the search because they belong to the former map. If no
    // drive holds the host's directory, the result is the root of C.
    t.current_dir.fill(std::string());
    t.current_drive = 'C';
    std::string dos;
    if (const DriveMapping* d = drive_holding(host_cwd(), dos)) {
        t.current_drive = d->letter;
        t.current_dir[d->letter - 'A'] = dos;
    }
}

void install(DriveTable& t, std::vector<DriveMapping> map) {
    for (auto& d : map) {
        d.letter = static_cast<char>(d.letter & ~0x20);
        d.host_dir = absolute_dir(d.host_dir);
    }
    std::stable_sort(map.begin(), map.end(), [](auto& a, auto& b) { return a.letter < b.letter; });
    // A letter given twice: the later mapping holds.
    std::vector<DriveMapping> unique;
    for (auto& d : map) {
        if (!unique.empty() && unique.back().letter == d.letter) unique.back() = d;
        else unique.push_back(d);
    }
    t.map = std::move(unique);
    t.loaded = true;
    t.program_dir_known = false;
    t.program_dir.clear();
    t.shared_places.clear();
    settle_current(t);
}

}  // namespace

bool relative_below(const std::string& root, const std::string& path, std::string& rel) {
    if (path == root) {
        rel.clear();
        return true;
    }
    // The added "/" keeps /data from holding /database. The root directory has its slash already
    // and gets no second one.
    std::string prefix = root == "/" ? root : root + "/";
    if (path.compare(0, prefix.size(), prefix) != 0) return false;
    rel = path.substr(prefix.size());
    return true;
}

namespace {

// Reads mappings separated by ";": "c=/srv/a; D=/srv/b:ro" gives C on /srv/a and D, read-only, on
// /srv/b. Items of another form are skipped without an error.
std::vector<DriveMapping> parse_drives(const char* text) {
    std::vector<DriveMapping> map;
    std::string s = text;
    std::size_t start = 0;
    while (start <= s.size()) {
        std::size_t end = s.find(';', start);
        if (end == std::string::npos) end = s.size();
        std::string item = s.substr(start, end - start);
        start = end + 1;
        while (!item.empty() && (item.back() == ' ' || item.back() == '\t')) item.pop_back();
        std::size_t lead = item.find_first_not_of(" \t");
        if (lead == std::string::npos) continue;
        item.erase(0, lead);
        char letter = static_cast<char>(item[0] & ~0x20);
        if (item.size() < 3 || letter < 'A' || letter > 'Z' || item[1] != '=') continue;  // not a mapping
        DriveMapping d;
        d.letter = letter;
        d.host_dir = item.substr(2);
        if (d.host_dir.size() >= 3 && d.host_dir.compare(d.host_dir.size() - 3, 3, ":ro") == 0) {
            d.read_only = true;
            d.host_dir.erase(d.host_dir.size() - 3);
        }
        // An item such as "D=:ro" has no directory left once the suffix is cut, and is dropped.
        if (!d.host_dir.empty()) map.push_back(d);
    }
    return map;
}

}  // namespace

DriveTable& drives() {
    DriveTable& t = dos_state().drives;
    if (!t.loaded) load_drive_map();
    return t;
}

// Takes either case of the letter. The result points into the map, so it must not be kept across a
// new map or the first call of dos_program_dir, which may add a drive.
const DriveMapping* find_drive(char letter) {
    letter = static_cast<char>(letter & ~0x20);
    for (const auto& d : drives().map)
        if (d.letter == letter) return &d;
    return nullptr;
}

}  // namespace dosfs

void load_drive_map() {
    auto& t = dosfs::dos_state().drives;
    const char* text = std::getenv("TALYX_DRIVES");
    std::vector<DriveMapping> map;
    if (text && *text) map = dosfs::parse_drives(text);
    if (map.empty()) map.push_back(DriveMapping{'C', dosfs::host_cwd(), false});
    t.loaded = true;  // before install: resolving the current directory uses the table
    dosfs::install(t, std::move(map));
}

const std::vector<DriveMapping>& drive_map() { return dosfs::drives().map; }

void set_drive_map(const std::vector<DriveMapping>& map) {
    auto& t = dosfs::dos_state().drives;
    t.free_override.fill(-1);
    t.loaded = true;
    dosfs::install(t, map);
}

char dos_current_drive() { return dosfs::drives().current_drive; }

std::string dos_current_dir(char letter) {
    const DriveMapping* d = dosfs::find_drive(letter);
    if (!d) return {};
    // The root comes out as "C:\" with its backslash, a subdirectory as "C:\WORK" without one.
    return std::string(1, d->letter) + ":\\" + dosfs::drives().current_dir[d->letter - 'A'];
}

int dos_change_dir(std::string_view path) {
    dosfs::ResolvedPath r;
    int rc = dosfs::resolve(path, r);
    if (rc != io::ok) return rc;
    struct stat st;
    if (!r.exists || ::stat(r.host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return io::path_not_found;
    std::string joined;
    for (const auto& c : r.components) joined += (joined.empty() ? "" : "\\") + c;
    // Changes the remembered directory of that one drive; the current drive and the host's own
    // current directory stay as they are.
    dosfs::drives().current_dir[r.drive->letter - 'A'] = joined;
    return io::ok;
}

namespace dosfs {
namespace {

// The executable's host path: /proc/self/exe, or the path a test stands in for it.
std::string executable_path() {
    std::string path = dos_state().drives.executable_override;
    if (path.empty()) {
        char buf[PATH_MAX];
        ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
        path = n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : host_cwd() + "/talyx";
    }
    return path;
}

// The executable's host directory.
std::string executable_dir() {
    const std::string path = executable_path();
    return absolute_dir(path.substr(0, path.rfind('/')));
}

bool is_directory(const std::string& host) {
    struct stat st;
    return ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string parent_dir(const std::string& host) {
    std::size_t slash = host.rfind('/');
    return slash == 0 || slash == std::string::npos ? std::string("/") : host.substr(0, slash);
}

// An installed program: its directory takes no changes (by the drive states' tests: a drive marked
// ":ro" that holds it, a read-only file system, a directory the user may not write), or its parent holds
// share/talyx as the install lays it out (so a run as root, who may write anywhere, counts too).
bool installed_at(const std::string& exe_dir) {
    std::string dos;
    const DriveMapping* d = drive_holding(exe_dir, dos);
    struct statvfs vfs;
    if ((d && d->read_only) || (::statvfs(exe_dir.c_str(), &vfs) == 0 && (vfs.f_flag & ST_RDONLY) != 0) ||
        ::access(exe_dir.c_str(), W_OK) != 0)
        return true;
    const std::string parent = parent_dir(exe_dir);
    return is_directory((parent == "/" ? "" : parent) + "/share/talyx");
}

// The per-user directory of an installed program's settings: $XDG_CONFIG_HOME/talyx (an absolute
// path), else $HOME/.config/talyx, made (mode 700) when missing; empty when there is none to be had.
std::string user_config_dir() {
    std::string base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
        base = std::string(home) + "/.config";
    } else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') {
        base = std::string(pw->pw_dir) + "/.config";
    } else {
        return {};
    }
    const std::string dir = absolute_dir(base + "/talyx");
    for (const std::string& d : {absolute_dir(base), dir})
        if (!is_directory(d) && ::mkdir(d.c_str(), 0700) != 0 && !is_directory(d)) return {};
    return dir;
}

// The DOS directory (ending in "\") of a host directory: on the mapped drive that holds it (the
// longest), else mapped on the letter after the highest one in use (else the first free letter from
// C:), which joins the map.
std::string dos_dir_of_host(DriveTable& t, const std::string& host, bool read_only) {
    std::string dos;
    if (const DriveMapping* d = drive_holding(host, dos))
        return std::string(1, d->letter) + ":\\" + dos + (dos.empty() ? "" : "\\");
    char letter = 0;
    char highest = t.map.empty() ? 'B' : t.map.back().letter;
    if (highest < 'Z' && highest >= 'B') letter = static_cast<char>(highest + 1);
    for (char c = 'C'; !letter && c <= 'Z'; ++c)
        if (!find_drive(c)) letter = c;
    if (!letter) return "C:\\";  // every letter taken
    t.map.push_back(DriveMapping{letter, host, read_only});
    std::sort(t.map.begin(), t.map.end(), [](auto& a, auto& b) { return a.letter < b.letter; });
    return std::string(1, letter) + ":\\";
}

void settle_program_dir(DriveTable& t) {
    t.installed = false;
    t.shared_places.clear();
    std::string host;
    if (const char* over = std::getenv("TALYX_PROGRAM_DIR"); over && *over) {
        host = absolute_dir(over);  // decides alone
    } else {
        const std::string exe_dir = executable_dir();
        if (installed_at(exe_dir)) {
            t.installed = true;
            const std::string parent = parent_dir(exe_dir);
            t.shared_places = {{exe_dir, {}}, {(parent == "/" ? "" : parent) + "/share/talyx", {}}};
            host = user_config_dir();
        }
        if (host.empty()) host = exe_dir;
    }
    t.program_dir = dos_dir_of_host(t, host, false);
    t.program_dir_known = true;
}

// The host name in directory dir that the DOS name name is seen under (the byte-wise smallest of
// several), when it is a regular file; empty otherwise.
std::string host_file_named(const std::string& dir, const std::string& name) {
    std::string found;
    DIR* d = ::opendir(dir.c_str());
    if (!d) return found;
    while (const dirent* e = ::readdir(d)) {
        std::string dos;
        if (!host_to_dos_name(e->d_name, dos) || dos != name || (!found.empty() && found < e->d_name)) continue;
        struct stat st;
        if (::stat((dir + "/" + e->d_name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) found = e->d_name;
    }
    ::closedir(d);
    return found;
}

// The DOS path of a host file: its directory on the drive that holds it, else mapped on the next free
// letter (read-only when asked); empty when its name is invisible to the drives.
std::string dos_path_of(const std::string& path, bool read_only) {
    const std::size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string(".")
                            : slash == 0               ? std::string("/")
                                                       : path.substr(0, slash);
    std::string name;
    if (!host_to_dos_name(slash == std::string::npos ? path : path.substr(slash + 1), name)) return {};
    return dos_dir_of_host(drives(), absolute_dir(dir), read_only) + name;
}

}  // namespace
}  // namespace dosfs

std::string dos_program_dir() {
    auto& t = dosfs::drives();
    if (!t.program_dir_known) dosfs::settle_program_dir(t);
    return t.program_dir;
}

bool dos_program_installed() {
    dos_program_dir();  // settles the places
    return dosfs::drives().installed;
}

std::string dos_shared_program_file(std::string_view name) {
    dos_program_dir();  // settles the places
    auto& t = dosfs::drives();
    const std::string dos_name = dosfs::upper_dos(name);
    for (auto& place : t.shared_places) {
        if (dosfs::host_file_named(place.host, dos_name).empty()) continue;
        if (place.dos.empty()) place.dos = dosfs::dos_dir_of_host(t, place.host, true);
        return place.dos + dos_name;
    }
    return {};
}

std::string dos_executable_file() {
    dos_program_dir();  // the map as the program's directory left it
    return dosfs::dos_path_of(dosfs::executable_path(), true);
}

std::string dos_path_of_host_file(std::string_view host_path) {
    return dosfs::dos_path_of(std::string(host_path), false);
}

void set_executable_path(std::string host_path) {
    auto& t = dosfs::dos_state().drives;
    t.executable_override = std::move(host_path);
    t.program_dir_known = false;
}

}  // namespace talyx
