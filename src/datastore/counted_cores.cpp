/*
 * Works out how many cores the process may use on Linux, as the smaller of its affinity mask and
 * its cgroup v2 quota. quota_cores finds the mount folder and the process's group, then reads
 * cpu.max in that group and in each one above it. The parsers work on text alone, and a limit that
 * cannot be read counts as none. A count set through set_counted_cores is kept in store() and goes
 * before all of this.
 */
#include "datastore/counted_cores.h"

#include <sched.h>

#include <charconv>
#include <cstdint>
#include <fstream>
#include <iterator>

#include "datastore/store_state.h"

namespace talyx {

namespace {

// A file that does not open gives an empty string, which the parsers below take as nothing found.
std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The whole text must be digits: "max", a trailing blank or a number too large for 64 bits is
// refused.
bool read_number(std::string_view text, std::uint64_t& n) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    return ec == std::errc() && end == text.data() + text.size();
}

unsigned affinity_cores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    const int n = CPU_COUNT(&set);
    return n > 0 ? static_cast<unsigned>(n) : 1;
}

// The least quota of the process's group and the groups above it (0: none).
unsigned quota_cores() {
    const std::string mount = cgroup2_mount(file_text("/proc/self/mountinfo"));
    std::string group = cgroup2_path(file_text("/proc/self/cgroup"));
    if (mount.empty() || group.empty()) return 0;
    unsigned least = 0;
    for (;;) {
        // The root group adds nothing to the path, which avoids a double slash. A group "/a/b"
        // reads /a/b/cpu.max, /a/cpu.max and /cpu.max below the mount folder.
        const unsigned n = cpu_max_cores(file_text(mount + (group == "/" ? "" : group) + "/cpu.max"));
        // 0 stands for no limit, so it must stay out of the minimum.
        if (n > 0 && (least == 0 || n < least)) least = n;
        if (group == "/") break;
        const std::size_t slash = group.rfind('/');
        // "/a" becomes "/" rather than an empty string, so the root is still visited and the test
        // above ends the loop.
        group = slash == 0 || slash == std::string::npos ? "/" : group.substr(0, slash);
    }
    return least;
}

}  // namespace

unsigned cpu_max_cores(std::string_view cpu_max) {
    while (!cpu_max.empty() && (cpu_max.back() == '\n' || cpu_max.back() == ' ')) cpu_max.remove_suffix(1);
    const std::size_t blank = cpu_max.find(' ');
    if (blank == std::string_view::npos) return 0;
    std::uint64_t quota = 0, period = 0;
    if (!read_number(cpu_max.substr(0, blank), quota) || !read_number(cpu_max.substr(blank + 1), period) ||
        period == 0 || quota == 0)
        return 0;
    // Rounding up keeps a small quota from giving 0, which would mean no limit: 50000 over 100000
    // gives 149999 / 100000 = 1.
    const std::uint64_t cores = (quota + period - 1) / period;
    // Capped while still 64 bits wide, so that a huge quota cannot wrap to a small number in the
    // cast.
    return cores > 4096 ? 4096 : static_cast<unsigned>(cores);
}

std::string cgroup2_mount(std::string_view mountinfo) {
    // A line: ID parent major:minor root mount-point options [optional fields] - fstype source options.
    while (!mountinfo.empty()) {
        const std::size_t eol = mountinfo.find('\n');
        const std::string_view line = mountinfo.substr(0, eol);
        mountinfo = eol == std::string_view::npos ? std::string_view() : mountinfo.substr(eol + 1);
        // The number of optional fields varies, so the type is looked for after the dash and not
        // by counting fields.
        const std::size_t dash = line.find(" - ");
        if (dash == std::string_view::npos || line.substr(dash + 3, 8) != "cgroup2 ") continue;
        std::string_view rest = line;
        for (int k = 0; k < 4; ++k) {  // past ID, parent, major:minor and root
            const std::size_t blank = rest.find(' ');
            if (blank == std::string_view::npos) return {};
            rest.remove_prefix(blank + 1);
        }
        std::string_view point = rest.substr(0, rest.find(' '));
        std::string out;
        // Blanks and the like stand as octal escapes (\040).
        for (std::size_t i = 0; i < point.size(); ++i) {
            if (point[i] == '\\' && i + 3 < point.size()) {
                // For \040 this is 0 * 64 + 4 * 8 + 0 = 32, a blank.
                out += static_cast<char>((point[i + 1] - '0') * 64 + (point[i + 2] - '0') * 8 + (point[i + 3] - '0'));
                i += 3;
            } else {
                out += point[i];
            }
        }
        return out;
    }
    return {};
}

std::string cgroup2_path(std::string_view proc_cgroup) {
    while (!proc_cgroup.empty()) {
        const std::size_t eol = proc_cgroup.find('\n');
        const std::string_view line = proc_cgroup.substr(0, eol);
        proc_cgroup = eol == std::string_view::npos ? std::string_view() : proc_cgroup.substr(eol + 1);
        // Dropping three bytes keeps the leading slash, which the walk in quota_cores relies on:
        // "0::/a/b" gives "/a/b".
        if (line.starts_with("0::/")) return std::string(line.substr(3));
    }
    return {};
}

unsigned counted_cores() {
    if (store().counted_cores > 0) return store().counted_cores;
    const unsigned mask = affinity_cores();
    const unsigned quota = quota_cores();
    return quota > 0 && quota < mask ? quota : mask;
}

void set_counted_cores(unsigned n) { store().counted_cores = n; }

}  // namespace talyx
