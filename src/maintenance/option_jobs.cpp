// Options 1 to 3: the pointer file rebuilt from a data file, and the data file's end marks or blanks and
// tabs removed through the work file. Their common opening chooses the data file and takes its base.
#include "maintenance/option_jobs.h"

#include <string>

#include "datastore/definition.h"
#include "dos/path_utils.h"
#include "jobkit/job_window.h"
#include "jobkit/tab_output.h"
#include "maintenance/maintenance_screen.h"
#include "maintenance/option_files.h"
#include "program/file_selector.h"
#include "program/file_set_note.h"
#include "program/file_utils.h"
#include "program/job_locks.h"
#include "program/messages.h"
#include "program/program_state.h"
#include "text/sjis.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/ui_state.h"

namespace talyx {

namespace {

constexpr std::uint8_t eof_mark = 0x1A;

struct RepairJob {
    int help_page;
    const char* purpose;  // row 9
    const char* caution;  // row 10
    bool uses_work_file;
};

const RepairJob pointer_rebuild{47, "ﾃﾞｰﾀﾌｧｲﾙ(*.RSD) から ﾎﾟｲﾝﾀｰﾌｧｲﾙ(*.EPS) を再構築します。",
                                " (注意)データの順番が以前と変わる可能性があります。", false};
const RepairJob end_mark_removal{48, "ﾃﾞｰﾀﾌｧｲﾙ(*.RSD) の中の ﾃｷｽﾄ終了記号(^Z)を削除します。",
                                 " (注意) EPSﾌｧｲﾙとの関係が狂いますので、後で 1) を実行してください", true};
const RepairJob blank_removal{49, "ﾃﾞｰﾀﾌｧｲﾙ(*.RSD) の中の 空白/タブ記号を削除します。",
                              " (注意) EPSﾌｧｲﾙとの関係が狂いますので、後で 1) を実行してください", true};

// The data file a job works on, held for the job: its base's exclusive lock, and the separator its
// records are written with.
struct ChosenFile {
    std::string path;
    JobLock lock;
    std::uint8_t separator = ',';
};

void refuse_file(const std::string& path) { show_error(msg::job_failed, box_wait_key, path + sj(" は扱えません。")); }

// The common opening: the work-file check (jobs 2 and 3), the window with the job's texts, the file
// chosen and confirmed, its base locked and a replacement of its set cut short finished, the file there,
// its separator. The window stays open when it gives true; otherwise it is closed again (after the
// reason was shown).
bool open_repair(const RepairJob& job, ChosenFile& file) {
    if (job.uses_work_file && !check_work_file()) return false;
    ui().help_page = job.help_page;
    open_window(3, 8, 76, ui().screen_lines - 3, "", "", 1);
    put_text(6, 9, sj(job.purpose));
    put_text(6, 10, sj(job.caution));
    put_text(6, 11, sj(" RSDﾌｧｲﾙ を選択してください。"));
    select_file(14, 2, "*.RSD", file.path);
    if (file.path.empty()) return close_window(), false;
    const std::string question = sj(" 作業開始します。") + file.path + sj("  Ok?(y/n) ");
    put_text(6, 13, question);
    if (!answer_yes_at(6 + static_cast<int>(question.size()), 13)) return close_window(), false;
    if (!lock_data_set(file.path, LockKind::exclusive, file.lock)) return close_window(), false;
    if (!settle_file_set_note(file_set_note_path(file.path))) return refuse_file(file.path), close_window(), false;
    if (!file_exists(file.path)) {
        show_error(msg::file_not_found, box_notice, file.path);
        return close_window(), false;
    }
    DefinitionSummary definition;
    file.separator = read_definition_summary(change_extension(file.path, ".EDF"), definition) ? definition.separator
                                                                                              : program().env.separator;
    return true;
}

// Ends a job early: the working notice closed without its end text, the window closed.
void stop_repair() {
    close_working_notice(0);
    close_window();
}

// The end of a job that went through: the working notice's end text, and a second more.
void finish_repair() {
    close_working_notice(1);
    wait_seconds(1);
    close_window();
}

// Options 2 and 3: the data file filtered into the work file, which is then copied over it.
void run_filter(const RepairJob& job, DataFilter filter) {
    ChosenFile file;
    if (!open_repair(job, file)) return;
    // With 1Ah as the separator the removal would take every separator out.
    if (filter == DataFilter::end_marks && file.separator == eof_mark) return refuse_file(file.path), close_window();
    const std::string work = expand_path(program().env.work_file);
    // A work file that is one of the set's own files would be overwritten by the copy: nothing is done.
    for (const char* extension : {".RSD", ".EPS", ".EDF"})
        if (same_host_file(work, change_extension(file.path, extension))) return close_window();
    open_working_notice();
    if (!room_for_work_and_copy(work, file.path, file_size(file.path))) return stop_repair();
    const int rc = filter_data_file(file.path, work, filter, file.separator);
    if (rc != option_file::done) {
        ignore_status(delete_file(work));
        stop_repair();
        if (rc == option_file::write_failed) show_error(msg::disk_full, box_wait_key, "");
        else show_error(msg::read_error, box_wait_key, std::to_string(rc));
        return;
    }
    // The copy is written beside the data file and moved into place complete; a failure keeps the work file.
    if (!copy_file(work, file.path)) {
        stop_repair();
        show_error(msg::copy_back_failed, box_left_open, "");
        return;
    }
    ignore_status(delete_file(work));
    finish_repair();
}

}  // namespace

void run_pointer_rebuild() {
    ChosenFile file;
    if (!open_repair(pointer_rebuild, file)) return;
    // With 1Ah as the separator the scan would end at the first record's first separator.
    if (file.separator == eof_mark) return refuse_file(file.path), close_window();
    const std::string pointers = change_extension(file.path, ".EPS");
    open_working_notice();
    PointerRebuild found;
    const int rc = rebuild_pointer_file(file.path, pointers, found);
    if (rc != option_file::done) {
        stop_repair();
        if (rc == option_file::too_large) refuse_file(file.path);
        else if (rc == option_file::write_failed) show_error(msg::write_failed, box_left_open, pointers);
        else show_error(msg::read_error, box_wait_key, std::to_string(rc));
        return;
    }
    close_working_notice(1);
    if (found.garbage) {
        put_text(7, 15, sj("ゴミデータがありました。ＩＤ順が変ったとおもわれます。"));
        wait_seconds(1);
    }
    if (found.end_mark) {
        put_text(7, 16, sj("テキスト終了記号(^Z)がありました。"));
        if (found.after_mark) put_text(41, 16, sj("以降のデータは無視されました。"));
        wait_seconds(1);
    }
    wait_seconds(1);
    close_window();
}

void run_end_mark_removal() { run_filter(end_mark_removal, DataFilter::end_marks); }

void run_blank_removal() { run_filter(blank_removal, DataFilter::blanks); }

}  // namespace talyx
