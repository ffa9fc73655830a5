// Two DOS paths compared on the host: the same host file, or the same host path where none exists yet.
#include "maintenance/same_file.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "dos/dos_files.h"
#include "dos/path_utils.h"

namespace talyx {

bool same_host_file(std::string_view a, std::string_view b) {
    std::string ha, hb;
    if (dos_host_path(expand_path(a), ha) != io::ok || dos_host_path(expand_path(b), hb) != io::ok) return false;
    std::error_code ec;
    if (std::filesystem::equivalent(ha, hb, ec) && !ec) return true;
    const auto na = std::filesystem::weakly_canonical(ha, ec);
    if (ec) return ha == hb;
    const auto nb = std::filesystem::weakly_canonical(hb, ec);
    if (ec) return ha == hb;
    return na == nb;
}

}  // namespace talyx
