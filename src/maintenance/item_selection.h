#pragma once
// The item-selection screen of the interchange jobs, and the per-item flags it edits.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace talyx {

// Per-item selection flags of the interchange jobs.
namespace item_flag {
inline constexpr std::uint8_t character_type = 1;  // always written in double quotes (CSV export)
inline constexpr std::uint8_t selected = 2;        // takes part (○)
}  // namespace item_flag

// One byte per item (index 1..512): item_flag::character_type and item_flag::selected.
using ItemFlags = std::array<std::uint8_t, 513>;

namespace selection_mode {
inline constexpr int csv_export = 1;
inline constexpr int csv_import = 2;
inline constexpr int text_export = 3;
}  // namespace selection_mode

// The flags stored in an attribute string: the digit after its 0Ah, 0 when there is none or the byte
// after it is no digit from "0" to "3" (a damaged digit takes the default).
std::uint8_t stored_flags(std::string_view attributes);

// Lets the user choose items in mode (selection_mode): flags receive the choice when it is confirmed
// (f10 or SHIFT+RETURN); ESC leaves them as they were and gives false.
bool select_items(int mode, ItemFlags& flags);

}  // namespace talyx
