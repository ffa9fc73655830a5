#pragma once
// The clean-up: the data file and the pointer file rewritten without abandoned records.

namespace talyx {

void run_cleanup();

}  // namespace talyx
