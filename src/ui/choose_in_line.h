#pragma once
// The one-line choice: items in a row, one of them marked.
#include <string>
#include <string_view>

namespace talyx {

void choose_in_line(int col, int row, std::string_view text, int& choice, std::string_view exit_key_list,
                    std::string& result);

}  // namespace talyx
