#pragma once
// The distribution for split entry: floppy disks filled one after another, each with the program and an
// empty data set of the current design under a name of its own.

namespace talyx {

// The screen of split-entry menu item 1. The current target is the same after it as before.
void run_distribution();

}  // namespace talyx
