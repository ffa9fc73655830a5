// Backup and restore: the three files of the current target copied to and from a backup set as one set.
#include "maintenance/backup.h"

#include <vector>

#include "datastore/definition.h"
#include "datastore/file_set.h"
#include "datastore/store_state.h"
#include "dos/dos_files.h"
#include "dos/path_utils.h"
#include "jobkit/data_set_job.h"
#include "jobkit/job_window.h"
#include "maintenance/maintenance_screen.h"
#include "program/file_utils.h"
#include "program/messages.h"
#include "program/program_state.h"
#include "text/sjis.h"
#include "ui/keys.h"
#include "ui/line_editor.h"
#include "ui/ui_state.h"

namespace talyx {

namespace {

// One shape serves both the target and the backup set, so the jobs can pair source and destination
// field by field.
struct SetPaths {
    std::string definition, data, pointers;
};

// The current target is itself the definition file; the other two differ from it only in
// extension.
SetPaths target_paths() {
    const std::string& target = program().current_target;
    return {target, change_extension(target, ".RSD"), change_extension(target, ".EPS")};
}

// The extensions are appended, not exchanged, so base must come without one: "B:\SAVE" gives
// "B:\SAVE.BKF", "B:\SAVE.BKQ" and "B:\SAVE.BKS".
SetPaths backup_paths(const std::string& base) { return {base + ".BKF", base + ".BKQ", base + ".BKS"}; }

// The name typed into a field, without its extension: directory + name, empty when no name was given.
std::string base_without_extension(const std::string& full) {
    const std::string name = change_extension(name_part(full), "");
    if (name.empty()) return {};
    return directory_part(full) + name;
}

// The start of backup and restore: the definition re-read, the job window with the prompt and the
// remembered base in a field of width after it. false when there is no target or on ESC (the window
// is closed then); entry gets what was typed, hold what the job keeps of the data set until its end.
bool ask_backup_base(int help, std::string_view prompt, int width, std::string& entry, DataSetHold& hold) {
    ui().help_page = help;
    hold = hold_data_set(SetAccess::write);  // both remember the base in the definition
    if (!hold) return false;
    blank_job_rows();
    open_job_window();
    const int col = show_job_line(prompt);
    std::string result;
    entry = edit_line(col, 16, store().definition.backup_base, width,
                      static_cast<int>(store().definition.backup_base.size()) + 1, "", result);
    if (!result_key_is(result, kt_escape)) return true;
    close_job_window();
    return false;
}

// The space the three files of a set take on a drive: their sizes and one allocation unit each.
std::int64_t set_space(const SetPaths& set, std::string_view drive_path) {
    // A file's last cluster is usually part empty, hence one extra per file: sizes 1000, 5000 and
    // 300 with 1024-byte clusters need 6300 + 3072 = 9372 bytes.
    return static_cast<std::int64_t>(file_size(set.pointers)) + file_size(set.data) + file_size(set.definition) +
           3LL * cluster_size(drive_path);
}

// The record offsets of a pointer file: one per 4 bytes, the torn rest ignored.
bool entries_at_record_starts(const std::string& pointers, const std::string& data) {
    DosFile p, d;
    if (file_open(p, pointers, OpenMode::read) != io::ok) return false;
    if (file_open(d, data, OpenMode::read) != io::ok) {
        close_quietly(p);
        return false;
    }
    std::int64_t size = 0;
    bool good = file_length(d, size) == io::ok;
    std::uint8_t b[4];
    std::size_t got = 0;
    while (good && file_read(p, b, 4, got) == io::ok && got == 4) {
        // The offset is stored low byte first: 00 01 00 00 is 256. The top byte is shifted as
        // unsigned, and a set top bit makes the result negative, which the next test refuses.
        const auto at =
            static_cast<std::int32_t>(b[0] | b[1] << 8 | b[2] << 16 | static_cast<std::uint32_t>(b[3]) << 24);
        if (at < 0 || at > size) {
            good = false;
        } else if (at >= 2) {
            // A record starts right after the CR LF of the one before. For offset 120 the bytes at
            // 118 and 119 must be 0Dh and 0Ah.
            std::uint8_t before[2] = {};
            std::size_t n = 0;
            good = file_seek(d, at - 2) == io::ok && file_read(d, before, 2, n) == io::ok && n == 2 &&
                   before[0] == 0x0D && before[1] == 0x0A;
        } else {
            // Offset 0 is the first record and has nothing before it; offset 1 leaves no room for
            // a CR LF and is refused.
            good = at == 0;
        }
    }
    close_quietly(p);
    close_quietly(d);
    return good;
}

}  // namespace

// Returns a message for the user, or an empty string when no damage is found. The size is tested
// first because the walk over the offsets ignores a torn last entry.
std::string backup_set_damage(std::string_view base) {
    const SetPaths b = backup_paths(std::string(base));
    if (file_size(b.pointers) % 4 != 0) return b.pointers + sj(" の大きさが 4 の倍数ではありません。");
    if (!entries_at_record_starts(b.pointers, b.data))
        return b.pointers + sj(" にレコードの先頭でない位置があります。");
    return {};
}

void run_backup() {
    std::string entry;
    DataSetHold hold;
    if (!ask_backup_base(14, sj("バックアップファイル名 = "), 36, entry, hold)) return;
    const SetPaths from = target_paths();
    const std::string base = base_without_extension(expand_path(entry));
    if (base.empty()) {
        close_job_window();
        return;
    }
    const SetPaths to = backup_paths(base);
    const std::string directory = directory_part(base);
    const std::string drive = drive_letter_of(base);
    bool go = true;
    const int state = drive_state(directory);
    if (state >= 225) {
        show_error(msg::drive_not_ready, box_notice, drive);
        go = false;
    } else if (state == 224) {
        show_error(msg::write_protected, box_notice, drive);
        go = false;
    } else if (!dir_exists(directory)) {
        show_error(msg::write_failed, box_left_open, to.definition);
        go = false;
    }
    for (const std::string* missing : {&from.data, &from.pointers}) {
        if (go && !file_exists(*missing)) {
            show_error(msg::write_failed, box_left_open, *missing);
            go = false;
        }
    }
    if (go) {
        if (drive_free_bytes(directory) < set_space(from, directory)) {
            show_error(msg::low_disk_space, box_notice, drive);
            go = false;
        }
    }
    // A replacement of this backup set cut short is finished as soon as its base is known, as restore does.
    const std::string note = file_set_note_path(base);
    if (go && !settle_file_set_note(note)) {
        show_error(msg::job_failed, box_wait_key, base + sj(".BK* は扱えません。"));
        go = false;
    }
    if (go) go = answer_yes_at(show_job_line(to.definition + sj("(.BKQ/.BKS) を更新します。Ok ? ")), 16);
    if (go) {
        show_job_line(sj("バックアップ中"));
        const std::vector<FileSetCopy> set = {
            {from.definition, to.definition}, {from.pointers, to.pointers}, {from.data, to.data}};
        const FileSetResult copied = replace_file_set(set, note);
        if (!copied.ok) {
            show_error(msg::write_failed, box_left_open, set[copied.failed].source);
            go = false;
        }
    }
    if (go) {
        store().definition.backup_base = base;
        go = write_definition();
    }
    if (go) {
        show_job_line(sj("バックアップしました。"));
        wait_seconds(1);
    }
    close_job_window();
}

void run_restore() {
    std::string entry;
    DataSetHold hold;
    if (!ask_backup_base(15, sj("データを戻します。保存ﾌｧｲﾙ名 = "), 40, entry, hold)) return;
    const SetPaths to = target_paths();
    const std::string base = expand_path(entry);
    store().definition.backup_base = base;
    const SetPaths from = backup_paths(base);
    const std::string name = name_part(base);
    const std::string extension = name.substr(change_extension(name, "").size());
    bool go = !name.empty();
    if (go && !extension.empty()) {
        show_error(msg::extension_given, box_notice, extension);
        go = false;
    }
    if (go && !settle_file_set_note(file_set_note_path(base))) {
        show_error(msg::job_failed, box_wait_key, base + sj(".BK* は扱えません。"));
        go = false;
    }
    if (go && (!file_exists(from.definition) || !file_exists(from.pointers) || !file_exists(from.data))) {
        show_error(msg::file_not_found, box_notice, base + ".BK*");
        go = false;
    }
    if (go && file_size(from.pointers) < file_size(to.pointers))
        go = answer_yes_at(show_job_line(sj("現データの方が入力数が多いけど、よろしいのですか (y/n) ")), 16);
    DefinitionSummary saved;
    if (go && !read_definition_summary(from.definition, saved)) {
        show_error(msg::job_failed, box_wait_key, from.definition + sj(" は扱えません。"));
        go = false;
    }
    if (go) {
        std::string doubt = backup_set_damage(base);
        if (doubt.empty() &&
            (saved.title != program().target_title || saved.item_count != store().definition.item_count))
            doubt = to.definition + sj(" と ") + from.definition + sj(" の内容が異なります。");
        if (!doubt.empty()) {
            char key = box_wait_key;
            message_box(doubt + sj("強行 ?"), key);
            go = key == 'Y' || key == 'y';
        }
    }
    if (go) {
        const std::string directory = directory_part(to.definition);
        if (drive_free_bytes(directory) < set_space(from, directory)) {
            show_error(msg::low_disk_space, box_notice, drive_letter_of(directory));
            go = false;
        }
    }
    if (go) {
        show_job_line(sj("書き戻し中"));
        // The definition as the restore leaves it (the backup's, remembering the base just used) is staged
        // beside the target and replaced together with the other two files: the set is old or new as a
        // whole, the base included.
        const std::string staged = change_extension(to.definition, ".$$D");
        if (!stage_definition_with_base(from.definition, base, staged)) {
            show_error(msg::write_failed, box_left_open, to.definition);
            go = false;
        } else {
            const std::vector<FileSetCopy> set = {
                {staged, to.definition}, {from.pointers, to.pointers}, {from.data, to.data}};
            const FileSetResult copied = replace_file_set(set, file_set_note_path(to.definition));
            ignore_status(dos_delete(staged));
            if (!copied.ok) {
                show_error(msg::write_failed, box_left_open, set[copied.failed].destination);
                go = false;
            }
        }
        load_definition();  // the set as it now stands
    }
    if (go) show_job_line(sj("バックアップファイルからデータを戻しました。"));
    close_job_window();
}

}  // namespace talyx
