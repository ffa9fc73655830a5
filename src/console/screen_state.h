#pragma once
// State shared by the screen layer's files: the saved-area stack, the shade list, the clock's last
// second and the key-guide row. One instance; reset_screen_state() empties it.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/platform.h"

namespace talyx {

inline constexpr int saved_area_records = 10;
inline constexpr int saved_area_cells = 4000;
inline constexpr int shade_list_size = 8;

struct SavedArea {
    int left = 0, top = 0, right = 0, bottom = 0;
    int start = 0;          // first cell in the store (0-based)
    bool stored = false;    // false: the save was refused (store full); the restore only pops it
};

struct ShadeBox {
    int left = 0, top = 0, right = 0, bottom = 0;
};

struct ScreenState {
    std::array<SavedArea, saved_area_records> saved{};
    int saved_count = 0;      // records in use
    int saved_overflow = 0;   // saves refused beyond the ten records, still paired with restores
    int store_position = 0;   // next free cell of the store (0-based)
    std::array<std::uint16_t, saved_area_cells> store_code{};
    std::array<std::uint8_t, saved_area_cells> store_attr{};

    std::array<ShadeBox, shade_list_size> shades{};
    int shade_count = 0;

    int clock_last_second = -1;   // -1: nothing shown yet

    int key_guide_kind = 0;
    int key_guide_row = 0;        // row the guide was last drawn on (0: none)
    std::string key_guide_labels; // the labels row of the kind shown, separated by 01h
};

ScreenState& screen_state();

// Cell attribute that text written through the text window gets under the text attribute a:
// colour, reverse and underline carried, always shown.
inline std::uint8_t text_window_attr(std::uint8_t a) {
    return static_cast<std::uint8_t>((a & 0xEC) | 0x01);
}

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

// The labels row of a key-guide kind (2-15): labels separated by 01h, starting with an empty label;
// empty for any other kind.
std::string key_guide_labels(int kind);

}  // namespace talyx
