// The clean-up job: the live records copied in ID order into the work file and its ".$$P" file, which
// then replace the data file and the pointer file together (rewrite_data_set).
#include "maintenance/cleanup.h"

#include "datastore/definition.h"
#include "datastore/store_state.h"
#include "dos/dos_files.h"
#include "dos/path_utils.h"
#include "jobkit/data_set_job.h"
#include "jobkit/data_set_rewrite.h"
#include "jobkit/job_window.h"
#include "jobkit/live_records.h"
#include "jobkit/tab_output.h"
#include "jobkit/tally_progress.h"
#include "maintenance/maintenance_screen.h"
#include "program/file_utils.h"
#include "program/messages.h"
#include "program/program_state.h"
#include "text/number_text.h"
#include "text/sjis.h"
#include "ui/screen.h"
#include "ui/ui_state.h"

namespace talyx {

void run_cleanup() {
    ui().help_page = 16;
    const DataSetHold hold = hold_data_set(SetAccess::write);
    if (!hold) return;
    if (!check_work_file()) return;
    blank_job_rows();
    const std::string& target = program().current_target;
    LiveRecordFiles files{change_extension(target, ".RSD"), change_extension(target, ".EPS"),
                          expand_path(program().env.work_file), ""};
    files.new_pointers = change_extension(files.new_data, ".$$P");
    // A work file that is one of the data set's own files, or the pointer work file itself, ends the job.
    if (same_host_file(files.new_data, files.data) || same_host_file(files.new_data, files.pointers) ||
        same_host_file(files.new_data, target) || same_host_file(files.new_data, files.new_pointers))
        return;
    const std::int64_t need = static_cast<std::int64_t>(file_size(files.pointers)) + file_size(files.data);
    // The work files take both files, and the new files are staged beside the old ones too: on one drive
    // the two needs add up.
    if (!room_for_work_and_copy(files.new_data, files.data, need)) return;

    open_job_window();
    if (!answer_yes_at(show_job_line(files.data + sj(" の整理を行います。Ok ? (y/n) ")), 16)) {
        close_job_window();
        return;
    }
    const int id_col = show_job_line(files.data + sj(" の整理中 "));
    const RecordShape shape{store().definition.item_count, program().env.separator, program().env.cushion_length};
    TallyProgress progress;
    start_pass(progress);
    std::int32_t at = 0;
    const int rc = rewrite_data_set(files, target, [&] {
        return copy_live_records(files, shape, [&](std::int32_t id) {
            at = id;
            return poll_due(progress) && poll_for_escape(progress, id_col, 16, int_text(id, 10));
        });
    });
    if (rc == rewrite::commit_failed) {
        close_job_window();
        show_error(msg::copy_back_failed, box_left_open, "");
        return;
    }
    if (rc != rewrite::done) {
        if (rc != live_copy::stopped) show_position(progress, id_col, 16, int_text(at, 10));
        close_job_window();
        if (rc == live_copy::bad_pointer) show_error(msg::pointer_mismatch, box_wait_key, "");
        else if (rc == live_copy::write_failed) show_error(msg::disk_full, box_wait_key, "");
        else if (rc == live_copy::too_large)
            show_error(msg::no_room_for_data, box_wait_key, drive_letter_of(files.data));
        else if (rc != live_copy::stopped)  // ESC ends it without a message; nothing was changed
            show_error(msg::read_error, box_wait_key, std::to_string(rc));
        return;
    }
    show_job_line(files.data + sj(" の整理を完了しました。"));
    close_job_window();
}

}  // namespace talyx
