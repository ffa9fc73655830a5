#pragma once
// Helpers shared by the screen layer's files (internal to them).
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "machine/text_display.h"

namespace talyx {

// Cell attribute that text written through the text window gets under the text attribute a:
// colour, reverse and underline carried, always shown.
inline std::uint8_t text_window_attr(std::uint8_t a) { return static_cast<std::uint8_t>((a & 0xEC) | 0x01); }

// Cuts a rectangle (inclusive, 1-based) to the page; it is empty afterwards when left > right or top > bottom.
inline void clip_to_page(int& left, int& top, int& right, int& bottom) {
    left = std::max(left, 1);
    top = std::max(top, 1);
    right = std::min(right, text_cols);
    bottom = std::min(bottom, text_rows);
}

// Sets the attributes of cols col..col+count-1 of row (1-based, clipped to the page) to attr.
void set_cell_attrs(int col, int row, int count, std::uint8_t attr);

// The subtitle padded with "-" on both sides, a pair at a time, until it is 72 bytes or longer.
std::string pad_subtitle(std::string_view subtitle);

// The labels row of a key-guide kind (2-16): labels separated by 01h, starting with an empty label;
// empty for any other kind.
std::string key_guide_labels(int kind);

}  // namespace talyx
