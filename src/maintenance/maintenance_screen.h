#pragma once
// The rows the maintenance screens draw in under their menu (the job window they open there is
// jobkit/job_window.h), and the free-space test of the jobs that rewrite a file through the work file.
#include <cstdint>
#include <string_view>

namespace talyx {

// Blanks rows 14 to screen_lines - 3, where the maintenance jobs draw under the menu.
void blank_job_rows();

// True when the drive of drive_path has need bytes and one allocation unit free; otherwise message 4 names
// the drive.
bool room_on_drive(std::string_view drive_path, std::int64_t need);
// A job that writes need bytes into the work file and then copies them beside the file it replaces: the
// work file's drive and the file's drive must each hold them, and when both are one drive it must hold
// the two together. Message 4 names the drive that is short.
bool room_for_work_and_copy(std::string_view work_path, std::string_view file_path, std::int64_t need);

}  // namespace talyx
