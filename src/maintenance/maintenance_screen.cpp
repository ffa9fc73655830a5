// The rows under the maintenance menu, and the free-space tests of the rewrite jobs.
#include "maintenance/maintenance_screen.h"

#include "jobkit/job_window.h"
#include "program/file_utils.h"
#include "program/messages.h"
#include "ui/ui_state.h"

namespace talyx {

// Clears the job rows below the menu and tests free space before a rewrite, showing the error
// itself on failure.
void blank_job_rows() { blank_rows(14, ui().screen_lines - 3 - 14 + 1); }

bool room_on_drive(std::string_view drive_path, std::int64_t need) {
    if (drive_free_bytes(drive_path) >= need + cluster_size(drive_path)) return true;
    show_error(msg::low_disk_space, box_notice, drive_letter_of(drive_path));
    return false;
}

bool room_for_work_and_copy(std::string_view work_path, std::string_view file_path, std::int64_t need) {
    // On one drive both files must fit together: a need of 1,000,000 with 4,096-byte clusters asks
    // for 2,008,192, as room_on_drive adds the second cluster.
    if (drive_letter_of(work_path) == drive_letter_of(file_path))
        return room_on_drive(file_path, 2 * need + cluster_size(file_path));
    return room_on_drive(work_path, need) && room_on_drive(file_path, need);
}

}  // namespace talyx
