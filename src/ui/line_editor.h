#pragma once
// The line editor every text field uses, and the input-mode switch of the Japanese front end.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace talyx {

std::string edit_line(int col, int row, std::string_view initial, int width, int position,
                      std::string_view exit_key_list, std::string& key_result);
void set_input_mode(int mode);

}  // namespace talyx
