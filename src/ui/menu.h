#pragma once
// The list menu: items in rows and columns, a moving bar, hot keys, exit keys.
#include <string>
#include <string_view>

#include "ui/list_block.h"

namespace talyx {

// Text cut or padded with blanks to width bytes; a double-width character never is cut in half.
std::string fit_to_width(std::string_view text, int width);

void menu(int left, int top, int width, int height, const ListBlock& items, int columns, std::string_view title,
          std::string_view footer, int& first, int& current, std::string_view exit_key_list, std::string& result);

}  // namespace talyx
