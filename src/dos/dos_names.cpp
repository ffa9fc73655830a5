// DOS names: the 8.3 rule, upper case, and the one place where Shift-JIS names meet the UTF-8 host.
#include <cstring>

#include "dos/dos_files_internal.h"
#include "text/sjis.h"
#include "text/text_utils.h"

namespace talyx::dosfs {
namespace {

bool is_trail(std::uint8_t b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

// Single bytes a DOS name may not hold.
bool reserved_byte(std::uint8_t b) {
    // This test must come before strchr, which would also find a zero byte, as the terminator of
    // the list.
    if (b <= 0x20 || b == 0x7F || b == 0x80 || b == 0xA0 || b >= 0xFD) return true;
    return std::strchr("\"*+,/:;<=>?[\\]|", b) != nullptr;
}

bool all_ascii(std::string_view s) {
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}

}  // namespace

bool valid_83(std::string_view name) {
    std::size_t base = 0, ext = 0;
    bool dot = false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        auto b = static_cast<std::uint8_t>(name[i]);
        std::size_t width = 1;
        if (is_sjis_lead(b)) {
            // The second byte is checked only against the trail range, not the reserved list, so a
            // 5Ch there is accepted as part of the character.
            if (i + 1 >= name.size() || !is_trail(static_cast<std::uint8_t>(name[i + 1]))) return false;
            width = 2;
            ++i;
        } else if (b == '.') {
            // Refuses a second dot and a leading one, which also rules out ".", ".." and names
            // such as ".TXT".
            if (dot || base == 0) return false;
            dot = true;
            continue;
        } else if (reserved_byte(b)) {
            return false;
        }
        (dot ? ext : base) += width;
    }
    if (dot && ext == 0) return false;  // "NAME." is no host name of its own
    return base >= 1 && base <= 8 && ext <= 3;
}

std::string upper_dos(std::string_view text) { return change_case(text, false); }

bool host_to_dos_name(std::string_view host_name, std::string& dos_name) {
    if (host_name == "." || host_name == "..") return false;
    std::string sjis;
    if (all_ascii(host_name)) {
        sjis = host_name;
    } else {
        int dropped = 0;
        sjis = utf8_to_sjis(host_name, dropped);
        // Nothing may be dropped and the way back must give the same bytes; otherwise the DOS name
        // would not lead back to this host entry.
        if (dropped != 0 || sjis_to_utf8(sjis) != host_name) return false;
    }
    sjis = upper_dos(sjis);
    // Tested after the upper-casing, on Shift-JIS bytes, so a double-width character counts as two
    // of the eight. dos_name stays untouched on failure.
    if (!valid_83(sjis)) return false;
    dos_name = std::move(sjis);
    return true;
}

bool dos_to_host_name(std::string_view dos_name, std::string& host_name) {
    if (all_ascii(dos_name)) {
        host_name = dos_name;
        return true;
    }
    std::string utf8 = sjis_to_utf8(dos_name);
    int dropped = 0;
    // The same round trip as in host_to_dos_name, started from the Shift-JIS side.
    if (utf8_to_sjis(utf8, dropped) != dos_name || dropped != 0) return false;
    host_name = std::move(utf8);
    return true;
}

std::vector<std::string> split_components(std::string_view path) {
    std::vector<std::string> parts;
    std::string cur;
    for (std::size_t i = 0; i < path.size(); ++i) {
        auto b = static_cast<std::uint8_t>(path[i]);
        // Both bytes are taken together, so a second byte of 5Ch does not split the name. A lead
        // byte at the very end has no partner and is added alone below.
        if (is_sjis_lead(b) && i + 1 < path.size()) {
            cur += path[i];
            cur += path[++i];
        } else if (b == '\\' || b == '/') {
            // Empty components vanish, so "\A\\B\" gives just "A" and "B", and a root path gives
            // an empty list.
            if (!cur.empty()) parts.push_back(std::move(cur));
            cur.clear();
        } else {
            cur += path[i];
        }
    }
    if (!cur.empty()) parts.push_back(std::move(cur));
    return parts;
}

}  // namespace talyx::dosfs

namespace talyx {

// Both wildcards lie below 40h, where no second byte of a double-width character can be, so a
// plain byte search is enough.
bool has_wildcards(std::string_view text) { return text.find_first_of("*?") != std::string_view::npos; }

bool valid_dos_name(std::string_view name) { return dosfs::valid_83(name); }

// Only the pattern is upper-cased here; name is compared as given and must already be in upper
// case.
bool dos_name_matches(std::string_view pattern, std::string_view name) {
    // Both become the 11-byte form of a directory entry: 8 bytes of name, 3 of extension, blank padded.
    auto form = [](std::string_view s, bool wild) {
        std::string out(11, ' ');
        std::size_t dot = s.find('.');
        // These two entries have no extension; splitting at their dot would leave an empty name
        // part.
        if (s == "." || s == "..") dot = std::string_view::npos;
        std::string_view parts[2] = {s.substr(0, dot),
                                     dot == std::string_view::npos ? std::string_view() : s.substr(dot + 1)};
        const std::size_t width[2] = {8, 3}, start[2] = {0, 8};
        for (int p = 0; p < 2; ++p) {
            std::string_view part = parts[p];
            for (std::size_t i = 0, o = 0; i < part.size() && o < width[p]; ++i, ++o) {
                if (wild && part[i] == '*') {
                    for (; o < width[p]; ++o) out[start[p] + o] = '?';
                    break;
                }
                out[start[p] + o] = part[i];
            }
        }
        return out;
    };
    std::string p = form(dosfs::upper_dos(pattern), true);
    std::string n = form(name, false);
    // A "?" also matches the blank padding, so "AB?" matches "AB" as well as "ABC".
    for (std::size_t i = 0; i < 11; ++i)
        if (p[i] != '?' && p[i] != n[i]) return false;
    return true;
}

}  // namespace talyx
