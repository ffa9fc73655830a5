#pragma once
// The cross-set entry screen: the item window, the entry window and the settings script it writes.
#include "tabulation/cross_script.h"

namespace talyx {

// The footer of the entry window.
const std::string& cross_entry_footer();

// Edit cross sets: the user lists the sets entry by entry; each is appended to the settings script in
// the work file. With the item window (column 3, row 4 to column 78, row screen_lines - 11) and the
// entry window (rows screen_lines - 10 to screen_lines - 3) open. True after f10 with the script
// complete and its stamp taken; false on ESC (the work file deleted) or when writing the work file
// failed (message 19 shown, the work file deleted).
[[nodiscard]] bool edit_cross_sets(ScriptStamp& stamp);

}  // namespace talyx
