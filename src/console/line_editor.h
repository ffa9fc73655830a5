#pragma once
// The line editor every text field uses, and the input-mode switch of the Japanese front end.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace talyx {

inline bool insert_mode = true;       // shared by all fields, kept between calls
inline int front_end_interrupt = 0;   // 0 when there is no front end
// Input-mode table: for modes 0-5 up to ten values; 0 ends a list, FFFFh drops two pending characters.
inline std::array<std::array<std::uint16_t, 10>, 6> input_mode_values{};

std::string edit_line(int col, int row, std::string_view initial, int width, int position,
                      std::string_view exit_key_list, std::string& key_result);
void set_input_mode(int mode);

}  // namespace talyx
