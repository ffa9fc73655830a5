#pragma once
// The simple tabulation's start prompt, asked once the questions of the output are answered.
#include "jobkit/tab_output.h"

namespace talyx {

// Two rows below the cursor (help page 39): what to check before the pass, then a key. False on ESC.
[[nodiscard]] bool confirm_start(const TabOutput& out);

}  // namespace talyx
