/*
 * Works out what the field would return untouched and compares it with what came back; when they
 * match, the whole stored text is kept.
 */
#include "design/field_text.h"

#include <algorithm>

#include "text/text_utils.h"

namespace talyx {

std::string kept_unless_edited(std::string_view before, const std::string& edited, int col, int width) {
    constexpr int max_text = 255, last_col = 80;
    // Column 45 with width 50 leaves 81 - 45 = 36 bytes up to the screen edge.
    const int room = std::clamp(std::min(width, last_col + 1 - col), 1, max_text);
    const std::string untouched = trim_text(cut_text(before.substr(0, max_text), static_cast<std::size_t>(room)), true);
    return edited == untouched ? std::string(before) : edited;
}

}  // namespace talyx
