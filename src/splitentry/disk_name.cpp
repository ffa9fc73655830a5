#include "splitentry/disk_name.h"

#include "text/text_utils.h"

namespace talyx {

std::string default_disk_name(std::string_view base, std::int32_t disk) {
    const std::size_t keep = char_kind(base, 6) == 2 ? 6 : 5;
    const std::string head = std::string(base.substr(0, keep)) + "00000000";
    std::string digits = std::to_string(disk < 0 ? 0 : disk);
    if (digits.size() > 8) digits = digits.substr(digits.size() - 8);
    const int at = 9 - static_cast<int>(digits.size());
    std::string name = overlay_text(head, at, digits).substr(0, 8);
    // The number covered the second byte of a double-width character: its first byte alone would be
    // half a character.
    if (char_kind(head, at) == 2) name[static_cast<std::size_t>(at - 2)] = '0';
    return name;
}

}  // namespace talyx
