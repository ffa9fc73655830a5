/*
 * Builds an item's list line, with padding counted in bytes.
 */
#include "jobkit/item_list_line.h"

#include "text/number_text.h"

namespace talyx {

std::string item_list_line(int item, std::string_view name, int name_width) {
    std::string line = int_text(item, 4) + "] ";
    line += name;
    // Without the test a longer name would wrap the unsigned count.
    if (static_cast<int>(name.size()) < name_width) line.append(name_width - name.size(), middle_dot);
    line += ' ';
    return line;
}

}  // namespace talyx
