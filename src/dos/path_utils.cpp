#include "dos/path_utils.h"

// Path and drive checks on the DOS file services.
#include <vector>

#include "dos/dos_files.h"
#include "text/sjis.h"
#include "text/text_utils.h"

namespace talyx {

namespace {

// Directory search mask of the existence checks: read-only, hidden, system, directory, archive.
constexpr std::uint8_t exist_mask = 0x37;

bool is_drive_root(std::string_view path) { return path.size() == 3 && path[1] == ':' && path[2] == '\\'; }

// Placeholder of a double-width character while the system expands the path: a byte FDh-FFh (never
// part of Shift-JIS text) followed by a half-width katakana byte A1h-DFh. Neither is changed by the
// upper-casing, and each character gets its own placeholder, so a character stays in place even when
// ".." drops other characters of the path.
constexpr int token_span = 0xDF - 0xA1 + 1;
constexpr int token_limit = 3 * token_span;

bool is_token_start(std::uint8_t b) { return b >= 0xFD; }

}  // namespace

std::string expand_path(std::string_view path) {
    // A path that already holds placeholder bytes (no Shift-JIS text does) is expanded as it is.
    for (char c : path)
        if (is_token_start(static_cast<std::uint8_t>(c))) return dos_expand_path(path);
    std::vector<std::string> kept;  // the double-width characters, by placeholder number
    std::string masked;
    for (std::size_t i = 0; i < path.size(); ++i) {
        std::uint8_t b = static_cast<std::uint8_t>(path[i]);
        if (is_sjis_lead(b) && i + 1 < path.size() && static_cast<int>(kept.size()) < token_limit) {
            int n = static_cast<int>(kept.size());
            kept.emplace_back(path.substr(i, 2));
            masked += static_cast<char>(0xFD + n / token_span);
            masked += static_cast<char>(0xA1 + n % token_span);
            ++i;
        } else {
            masked += path[i];
        }
    }
    std::string expanded = dos_expand_path(masked);
    if (kept.empty()) return expanded;
    std::string out;
    for (std::size_t i = 0; i < expanded.size(); ++i) {
        std::uint8_t b = static_cast<std::uint8_t>(expanded[i]);
        if (is_token_start(b) && i + 1 < expanded.size()) {
            int n = (b - 0xFD) * token_span + (static_cast<std::uint8_t>(expanded[i + 1]) - 0xA1);
            if (n >= 0 && n < static_cast<int>(kept.size())) {
                out += kept[static_cast<std::size_t>(n)];
                ++i;
                continue;
            }
        }
        out += expanded[i];
    }
    return out;
}

bool file_exists(std::string_view path) {
    std::string full = expand_path(path);
    if (full.size() <= 3 || has_wildcards(full)) return false;
    DosFindRecord rec;
    if (dos_find_first(full, exist_mask, rec) != 0) return false;
    return rec.entry.attr != dos_attr::directory;
}

bool dir_exists(std::string_view path) {
    if (is_drive_root(path)) return true;
    if (path.empty() || has_wildcards(path)) return false;
    std::string full = expand_path(path);
    if (is_drive_root(full)) return true;
    if (full.size() > 3 && last_char(full) == '\\') full.pop_back();
    DosFindRecord rec;
    if (dos_find_first(full, exist_mask, rec) != 0) return false;
    return (rec.entry.attr & dos_attr::directory) != 0;
}

int drive_state(std::string_view path) {
    std::string full = expand_path(path);
    if (full.empty()) return 255;
    int number = static_cast<std::uint8_t>(full[0]) - 0x40;
    if (number < 1 || number > drive_count()) return 255;
    return dos_drive_state(full[0]);
}

}  // namespace talyx
