#include "design/design_save.h"

#include "datastore/store_state.h"
#include "design/field_text.h"
#include "design/file_name_screen.h"
#include "dos/dos_files.h"
#include "dos/path_utils.h"
#include "jobkit/base_name.h"
#include "jobkit/new_data_set.h"
#include "program/environment.h"
#include "program/file_selector.h"
#include "program/file_set_note.h"
#include "program/file_utils.h"
#include "program/job_locks.h"
#include "program/messages.h"
#include "program/program_state.h"
#include "text/sjis.h"
#include "ui/keys.h"
#include "ui/line_editor.h"
#include "ui/message_box.h"
#include "ui/screen.h"

namespace talyx {

namespace {

constexpr int directory_limit = 67;
constexpr int write_protected_state = 224;

bool is_data_set_extension(const std::string& ext) { return ext == ".RSD" || ext == ".EPS"; }

// Checks a typed path before anything is written; false after the message that refuses it. The new
// set's lock is taken (into lock) before its name is tested, so that two programs cannot both save it.
bool acceptable(const PathParts& p, JobLock& lock) {
    if (report_drive_not_ready(p.directory)) return false;
    if (drive_state(p.directory) == write_protected_state) {
        show_error(msg::write_protected, box_notice, drive_letter_of(p.directory));
        return false;
    }
    if (!valid_base_name(p.name)) {
        char mode = box_notice;
        message_box(name_only_notice(), mode);
        return false;
    }
    if (is_data_set_extension(p.extension)) {
        show_error(msg::extension_given, box_notice, p.extension);
        return false;
    }
    if (!dir_exists(p.directory)) make_directory(p.directory);
    if (!dir_exists(p.directory)) return false;
    const std::string base = p.directory + p.name;
    if (!lock_data_set(base + p.extension, LockKind::exclusive, lock)) return false;
    // A replacement of a set of that name cut short is finished before the name is tested.
    if (report_unsettled(settle_data_set(base + p.extension), base + p.extension)) return false;
    if (file_exists(base + p.extension) || holds_data(base + ".RSD") || holds_data(base + ".EPS")) {
        show_error(msg::file_exists, box_notice, "");
        return false;
    }
    return true;
}

// Makes the two empty files first and the definition last, so that a definition on the disk always has
// its data and pointer files (a kill may leave the two empty files alone; they do not block a save). On a
// failure removes the files the save made and restores the target. true when the data set is complete.
bool write_data_set(const PathParts& p) {
    const std::string path = p.directory + p.name + p.extension;
    const std::string pointer = p.directory + p.name + ".EPS";
    const std::string data = p.directory + p.name + ".RSD";
    const NewDataFiles made = note_new_data_files(pointer, data);
    if (const std::string failed = create_new_data_files(made); !failed.empty()) {
        show_error(msg::write_failed, box_left_open, failed);
        remove_made(made);
        return false;
    }
    const std::string old_target = program().current_target;
    program().current_target = path;
    if (!write_definition()) {
        remove_made(made);
        program().current_target = old_target;
        return false;
    }
    store().definition.data_file_path = data;
    store().definition.pointer_file_path = pointer;
    write_environment();
    return true;
}

}  // namespace

bool save_new_design(const std::string& file_name) {
    if (store().definition.item_count <= 0 || file_name.empty()) return false;
    show_key_guide(7, 1);
    open_window(5, 16, 60, 21, "", "", 1);
    put_text(7, 17, sj("定義をディスクに記録します"));
    PathParts p{program().env.data_dir.substr(0, directory_limit), file_name, ".EDF"};
    bool saved = false;
    while (!saved) {
        put_text(7, 19, sj("定義ファイル = "));
        std::string result;
        const std::string path = p.directory + p.name + p.extension;  // may pass the field: kept whole
        const std::string typed =
            kept_unless_edited(path, edit_line(22, 19, path, 50, 0, exit_keys({kt_function}), result), 22, 50);
        if (result_key_is(result, kt_escape)) break;
        p = split_path(expand_path(typed));
        if (result_function_key_is(result, 'A')) {
            char letter = p.directory.empty() ? 'A' : p.directory[0];
            if (select_drive(letter, 54, 14)) p.directory = std::string(1, letter) + ":\\";
            continue;
        }
        if (result_function_key_is(result, 'B')) {
            select_directory(p.directory, 45, 8);
            continue;
        }
        // RETURN, and f10 as the key guide's "decide".
        if (!result_key_is(result, kt_return) && !result_function_key_is(result, 'J')) continue;
        JobLock lock;
        saved = acceptable(p, lock) && write_data_set(p);
    }
    close_window();
    show_key_guide(0, 1);
    return saved;
}

}  // namespace talyx
