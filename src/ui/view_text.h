#pragma once
// The text viewer: a list block shown in a window, paged with the cursor keys.
#include <string_view>

#include "ui/list_block.h"

namespace talyx {

void view_text(int left, int top, int width, int height, const ListBlock& lines, std::string_view title);

}  // namespace talyx
