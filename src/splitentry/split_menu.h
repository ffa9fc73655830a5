#pragma once
// The split-entry menu (main-menu item 7): the distribution to floppy disks and the merge of the parts.

namespace talyx {

void run_split_entry();

}  // namespace talyx
