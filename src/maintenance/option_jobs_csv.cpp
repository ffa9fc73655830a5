// Option 4: a CSV file converted into a data file (no cushion item, no pointer file: option 1 makes it).
#include <string>

#include "dos/path_utils.h"
#include "jobkit/job_window.h"
#include "maintenance/maintenance_screen.h"
#include "maintenance/option_files.h"
#include "maintenance/option_jobs.h"
#include "program/file_utils.h"
#include "program/job_locks.h"
#include "program/messages.h"
#include "program/program_state.h"
#include "text/sjis.h"
#include "ui/keys.h"
#include "ui/line_editor.h"
#include "ui/screen.h"
#include "ui/ui_state.h"

namespace talyx {

namespace {

// A 40-byte name field at (21, row), empty at first; empty when it was left with ESC or nothing typed.
std::string name_at(int row) {
    std::string key;
    const std::string name = edit_line(21, row, "", 40, 1, "", key);
    return result_key_is(key, kt_escape) ? std::string() : name;
}

bool has_extension(const std::string& path) { return name_part(path).find('.') != std::string::npos; }

// The names asked and checked; false when the job ends there (its message shown).
bool ask_names(std::string& csv, std::string& output) {
    put_text(6, 11, sj(" CSV ﾌｧｲﾙ 名 = "));
    csv = name_at(11);
    if (csv.empty()) return false;
    csv = expand_path(csv);
    if (report_drive_not_ready(csv)) return false;
    if (!file_exists(csv)) {
        show_error(msg::file_not_found, box_notice, csv);
        return false;
    }
    put_text(6, 13, sj(" RSD ﾌｧｲﾙ 名 = "));
    output = name_at(13);
    if (output.empty()) return false;
    output = expand_path(output);
    if (!has_extension(output)) output += ".RSD";
    if (report_drive_not_ready(output)) return false;
    if (drive_state(output) == 224) {
        show_error(msg::write_protected, box_notice, drive_letter_of(output));
        return false;
    }
    if (file_exists(output)) {
        put_text(6, 15, sj(" 同名 RSD ﾌｧｲﾙ が存在します。上書き Ok ? "));
        if (!answer_yes_at(47, 15)) return false;
    }
    return true;
}

}  // namespace

void run_csv_conversion() {
    ui().help_page = 50;
    open_window(3, 8, 76, ui().screen_lines - 3, "", "", 1);
    put_text(6, 9, sj("CSVﾌｧｲﾙ　から RSDﾌｧｲﾙ を作成します。"));
    std::string csv, output;
    JobLock lock;
    if (!ask_names(csv, output) || !lock_data_set(output, LockKind::exclusive, lock)) return close_window();
    open_working_notice();
    // The new file is written beside the old one: the output's drive must hold it whole.
    if (!room_on_drive(output, file_size(csv))) {
        close_working_notice(0);
        return close_window();
    }
    CsvConversion result;
    const int rc = convert_csv_file(csv, output, program().env.separator, result);
    if (result.separator_in_quotes)
        put_text(6, 17, sj("分離記号がデータ内に含まれていました。スペースに変換しました。"));
    if (rc != option_file::done) {
        close_working_notice(0);
        close_window();
        if (rc == option_file::write_failed) show_error(msg::disk_full, box_wait_key, "");
        else show_error(msg::read_error, box_wait_key, std::to_string(rc));
        return;
    }
    close_working_notice(1);
    close_window();
}

}  // namespace talyx
