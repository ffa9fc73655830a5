// The rows under the maintenance menu.
#include "maintenance/maintenance_screen.h"

#include "program/messages.h"
#include "ui/ui_state.h"

namespace talyx {

void blank_job_rows() { blank_rows(14, ui().screen_lines - 3 - 14 + 1); }

}  // namespace talyx
