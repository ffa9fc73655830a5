// The distribution screen: the drive, then per disk its name, the disk itself and the fill.
#include "splitentry/distribution.h"

#include <string>

#include "dos/path_utils.h"
#include "jobkit/base_name.h"
#include "jobkit/data_set_job.h"
#include "jobkit/new_data_set.h"
#include "jobkit/tab_output.h"
#include "program/file_utils.h"
#include "program/messages.h"
#include "program/program_state.h"
#include "splitentry/disk_fill.h"
#include "splitentry/disk_name.h"
#include "splitentry/split_window.h"
#include "text/sjis.h"
#include "ui/keys.h"
#include "ui/line_editor.h"
#include "ui/message_box.h"

namespace talyx {

namespace {

// The program's drive, or its directory or drive reached through another letter: the disk would take the
// program's own TALYX.DEF.
bool refuse_program_drive(char letter) {
    const std::string root = std::string(1, letter) + ":\\";
    const std::string& dir = program().program_dir;
    if (letter == dir[0] || same_host_file(root, dir) || same_host_file(root, dir.substr(0, 3))) {
        char mode = box_notice;
        message_box(sj("TALYXｼｽﾃﾑﾄﾞﾗｲﾌﾞ は不適当です。"), mode);
        return true;
    }
    return false;
}

// Waits until the disk's drive is ready; false on ESC at its message.
bool drive_made_ready(char letter) {
    const std::string root = std::string(1, letter) + ":\\";
    while (drive_state(root) != 0) {
        char key = box_wait_key;
        message_box(sj("ドライブ ") + letter + sj(" の準備をしてください "), key);
        if (key == key::esc) return false;
    }
    return true;
}

// The name field of disk k, the disk asked for and made ready: the new data set's path (root and name,
// without extension), or empty on ESC. A name that would empty keyed-in data asks again.
std::string ask_disk(char letter, int k, std::string& name) {
    const std::string root = std::string(1, letter) + ":\\";
    for (;;) {
        put_in_window(split_text_col, 14, sj(" 転送後ファイル名 = ") + root);
        std::string result;
        const std::string typed = edit_line(29, 14, name, 8, 1, "", result);
        if (result_key_is(result, kt_escape)) return {};
        if (!valid_base_name(typed)) {
            char mode = box_notice;
            message_box(name_only_notice(), mode);
            continue;
        }
        name = typed;
        const std::string path = expand_path(root + typed);
        put_in_window(split_text_col, 16,
                      sj(" ドライブ ") + letter + sj(" に ") + std::to_string(k) +
                          sj(" 番目のディスクを入れてください。Hit Any key "));
        if (prompt_key(67, 16) == key::esc) return {};
        if (!drive_made_ready(letter)) return {};
        // A disk keyed in already: its data would be emptied.
        if (holds_data(path + ".EPS") || holds_data(path + ".RSD")) {
            show_error(msg::file_exists, box_notice, "");
            continue;
        }
        return path;
    }
}

void distribute(char letter) {
    const std::string base = name_part(change_extension(program().current_target, ""));
    for (int k = 1;; ++k) {
        std::string name = default_disk_name(base, k);
        const std::string path = ask_disk(letter, k, name);
        if (path.empty()) return;
        put_in_window(split_text_col, 16, sj(" 作業中") + std::string(63, ' '));
        if (!fill_disk({directory_part(path), name_part(path)})) return;
        put_in_window(split_text_col, 16, " " + path + sj("(.EDF/.EPS/.RSD) を作成しました。"));
        put_in_window(split_text_col, 18, sj(" 続けますか ?  [ESC]:おわり "));
        if (prompt_key(34, 18) == key::esc) return;
        put_in_window(split_text_col, 16, std::string(70, ' '));
        put_in_window(split_text_col, 18, std::string(70, ' '));
    }
}

}  // namespace

void run_distribution() {
    {
        // The design is read under the set's shared lock; the disks are filled from memory.
        const DataSetHold hold = hold_data_set(SetAccess::read);
        if (!hold) return;
    }
    const std::string remembered = program().current_target;
    open_split_window();
    put_in_window(split_text_col, 9, sj("手分け入力を行うためにファイルを転送します。"));
    put_in_window(split_text_col, 11, sj(" 転送先フロッピードライブは ? (A～") + last_drive_letter() + ") ");
    char letter = 0;
    if (ask_drive_letter(43, 11, refuse_program_drive, letter)) distribute(letter);
    program().current_target = remembered;
    close_split_window();
}

}  // namespace talyx
