// The numbered message table and the status routines the jobs use around long work.
#include "program/messages.h"

#include <array>
#include <string>

#include "dos/dos_files.h"
#include "dos/path_utils.h"
#include "program/environment.h"
#include "program/file_utils.h"
#include "program/job_locks.h"
#include "program/printer_output.h"
#include "program/program_state.h"
#include "text/sjis.h"
#include "ui/keys.h"
#include "ui/message_box.h"
#include "ui/screen.h"
#include "ui/ui_state.h"

namespace talyx {

namespace {

// One message: the caller's text goes between before and after; uses_text false means it is left out.
struct MessageForm {
    // Looked up by code, not by position, so the numbers may have gaps. The array size has to
    // match the rows: a larger one would leave a zeroed row that a lookup of code 0 finds, with
    // null texts.
    int code;
    const char* before;
    const char* after;
    bool uses_text;
};

constexpr std::array<MessageForm, 24> message_table{{
    {1, "対象が設定されていません。[4)新規設計]または[6)対象選択]をどうぞ。", "", false},
    {2, "ドライブ ", " ：未準備or未接続です。", true},
    {3, "ファイル ", " がみつかりません。", true},
    {4, "ドライブ ", " の空き容量が少なすぎます。", true},
    {5, "ファイルコピー失敗。TEMPFILE を残します。", "", false},
    {6, "同名ファイルが既に存在します。", "", false},
    {7, "ファイル ", " の書き込みに失敗しました。", true},
    {8, "作業に失敗しました。", "", true},
    {9, "データファイルをオープンできません。", "", false},
    {10, "データファイルが空っぽです。", "", false},
    {11, "データの読み込みにエラーがありました。", "", true},
    {12, "途中で書き込めなくなりました。Disk full ? ", "", false},
    {13, "メモリが足りません。", "", true},
    {14, " と ", " の関係が変です。", false},  // the data set's two paths stand around " と "
    {15, "", " ドライブの容量が足りないので、DEFﾌｧｲﾙを保存できません。", true},
    {16, "", " ドライブの容量が足りなくなりました。データを保存できません。", true},
    {17, "結果の記録に失敗しました。", "", false},
    {18, "結果記録用ファイルを作成できません。", "", false},
    {19, "一時作業用ファイルを作成できません。", "", true},
    {20, "一時作業用ファイルが読み込めません。", "", false},
    {21, "ファイル拡張子は指定できません。", "", true},
    {22, "ディレクトリの指定が誤っています。", "", false},
    {23, "ドライブ ", " ：書き込み禁止になっています。", true},
    {99, "メモリーサイズの変更に失敗しました。", "", true},
}};

const MessageForm* find_message(int code) {
    for (const MessageForm& m : message_table)
        if (m.code == code) return &m;
    return nullptr;
}

}  // namespace

std::string compose_message(int code, std::string_view text) {
    const MessageForm* m = find_message(code);
    if (m == nullptr) return {};
    if (code == 14) {  // the pointer file and the data file of the data set text names, else the current one
        const std::string definition(text.empty() ? std::string_view(program().current_target) : text);
        return change_extension(definition, ".EPS") + sj(m->before) + change_extension(definition, ".RSD") +
               sj(m->after);
    }
    std::string line = sj(m->before);
    if (m->uses_text) line += text;
    line += sj(m->after);
    return line;
}

void show_error(int code, char mode, std::string_view text) {
    if (find_message(code) == nullptr) return;
    ++program().messages_shown;
    if (program().message_sink != nullptr) return program().message_sink(compose_message(code, text));
    char key = mode;
    message_box(compose_message(code, text), key);  // the key a waiting box returns is not passed on
}

bool report_drive_not_ready(std::string_view path) {
    // 224 itself passes here; check_work_file handles that state as write-protected.
    if (drive_state(path) <= 224) return false;
    show_error(msg::drive_not_ready, box_notice, drive_letter_of(expand_path(path)));
    return true;
}

void blank_rows(int first_row, int count) {
    if (count <= 0) return;
    // The last row is inclusive: first_row 5 with count 3 blanks rows 5 to 7.
    const int last = first_row + count - 1;
    screen_rect(1, first_row, 80, last, rect_fill_codes, 32);
    screen_rect(1, first_row, 80, last, rect_fill_attrs, COLOR(colour_text));
}

void open_working_notice() {
    open_window(30, 11, 56, 13, "", "", 1);
    put_text(32, 12, sj("作業中です"));
}

// Closes the window open_working_notice left open, so the two calls belong in pairs. With seconds
// of 0 or less it goes at once, without the finished text.
void close_working_notice(int seconds) {
    if (seconds > 0) {
        put_text(32, 12, sj("作業終了しました           "));
        wait_seconds(seconds);
    }
    close_window();
}

// Borrows the bottom row: its contents go to the hidden copy before it is overwritten and come
// back once the send returns. An empty PCODE0 sends nothing, so the check then ends without
// waiting.
void check_printer() {
    const int row = ui().screen_lines;
    screen_rect(1, row, 80, row, rect_to_hidden, 0);
    screen_rect(1, row, 80, row, rect_fill_codes, 0);
    screen_rect(1, row, 80, row, rect_fill_attrs, 0xE3);
    put_text(5, row, sj("プリンターチェック"));
    send_to_printer(program().site.pcode[0]);  // waits while the printer is not ready
    screen_rect(1, row, 80, row, rect_from_hidden, 0);
}

bool check_work_file() {
    const std::string& w = program().env.work_file;
    const std::string drive = drive_letter_of(w);
    const int state = drive_state(w);
    if (state > 224) {
        show_error(msg::work_create_failed, box_notice, drive + sj(" ﾄﾞﾗｲﾌﾞ未準備"));
        return false;
    }
    if (state == 224) {
        show_error(msg::work_create_failed, box_notice, drive + sj(" ﾄﾞﾗｲﾌﾞ書き込み禁止"));
        return false;
    }
    std::uint32_t free_bytes = 0;
    if (w.empty() || dos_free_space(w[0], free_bytes) != io::ok || free_bytes < 16000) {
        show_error(msg::work_create_failed, box_notice, sj("空き容量不足"));
        return false;
    }
    const std::string directory = directory_part(w);
    if (!dir_exists(directory)) {
        show_error(msg::work_create_failed, box_notice, directory + sj(" ﾃﾞｨﾚｸﾄﾘなし"));
        return false;
    }
    // An existing work file is taken without a write test. Last, the work file is locked for this job, so
    // that no other program started from the same directory reads or commits it meanwhile.
    if (file_exists(w)) return lock_work_file();
    DosFile f;
    bool made = file_create(f, w) == io::ok;
    if (made) made = file_close(f) == io::ok;
    if (made) made = dos_delete(w) == io::ok;
    if (!made) {
        show_error(msg::work_create_failed, box_notice, " ??? ");
        return false;
    }
    return lock_work_file();
}

}  // namespace talyx
