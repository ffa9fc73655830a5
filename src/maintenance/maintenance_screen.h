#pragma once
// The rows the maintenance screens draw in under their menu (the job window they open there is
// jobkit/job_window.h).

namespace talyx {

// Blanks rows 14 to screen_lines - 3, where the maintenance jobs draw under the menu.
void blank_job_rows();

}  // namespace talyx
