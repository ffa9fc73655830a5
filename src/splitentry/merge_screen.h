#pragma once
// The merge of split data: the parts keyed in on split-entry disks appended, disk after disk, to the
// current data set.

namespace talyx {

// The screen of split-entry menu item 2.
void run_merge();

}  // namespace talyx
