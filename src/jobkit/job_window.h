#pragma once
// The job window of the jobs that work on a whole data set (backup, restore, clean-up and the jobs to
// come): the window, its job line and one-key answers, and the free space of a drive.
#include <cstdint>
#include <string_view>

namespace talyx {

// The window (6,15)-(76,17), and its closing.
void open_job_window();
void close_job_window();
// Row 16 of the job window: blanked, then text at column 7. Gives the column just after the text.
int show_job_line(std::string_view text);
// One key read with the cursor at (col, row); true for "Y" or "y".
bool answer_yes_at(int col, int row);
// A drive's free space in bytes (0 when it cannot be measured).
std::int64_t drive_free_bytes(std::string_view path);

}  // namespace talyx
