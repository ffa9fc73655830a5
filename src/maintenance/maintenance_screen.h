#pragma once
// Pieces the maintenance screens share: the job window of backup, restore and clean-up, prompt rows and
// one-key answers.
#include <cstdint>
#include <string>
#include <string_view>

namespace talyx {

// Blanks rows 14 to screen_lines - 3, where the maintenance jobs draw under the menu.
void blank_job_rows();
// The window (6,15)-(76,17) of backup, restore and clean-up, and its closing.
void open_job_window();
void close_job_window();
// Row 16 of the job window: blanked, then text at column 7. Gives the column just after the text.
int show_job_line(std::string_view text);
// One key read with the cursor at (col, row); true for "Y" or "y".
bool answer_yes_at(int col, int row);
// A drive's free space in bytes (0 when it cannot be measured).
std::int64_t drive_free_bytes(std::string_view path);

}  // namespace talyx
