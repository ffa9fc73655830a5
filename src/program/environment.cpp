// The environment file TALYX.DEF: six lines of settings beside the program, and the target's title.
#include "program/environment.h"

#include <string>

#include "dos/dos_files.h"
#include "dos/path_utils.h"
#include "machine/console_driver.h"
#include "program/file_selector.h"
#include "program/file_set_note.h"
#include "program/file_utils.h"
#include "program/messages.h"
#include "program/program_state.h"
#include "text/number_text.h"
#include "text/sjis.h"
#include "text/text_utils.h"
#include "ui/keys.h"
#include "ui/line_editor.h"
#include "ui/list_block.h"
#include "ui/menu.h"
#include "ui/message_box.h"
#include "ui/screen.h"
#include "ui/ui_state.h"

namespace talyx {

namespace {

constexpr std::size_t line_limit = 80;

// The data directory of a first start: the root of the program's drive; for an installed program, whose
// drive is the user's settings directory, the current drive's current directory, so that a new user
// sees their own files.
std::string default_data_dir() {
    if (program().installed) {
        const std::string here = with_final_backslash(dos_current_dir(dos_current_drive()));
        if (here.size() <= line_limit) return here;
        return here.substr(0, 3);
    }
    return program().program_dir.substr(0, 3);
}

Environment default_environment() {
    Environment e;
    e.data_dir = default_data_dir();
    e.cushion_length = 5;
    e.work_file = program().program_dir + "TEMPFILE.$$$";
    e.entry_background = 1;
    e.separator = ',';
    return e;
}

// The decimal number at the start of a line (blanks before it and anything after it are skipped).
// False when the line does not start with one or it does not fit 16 bits.
bool leading_number(std::string_view line, long& value) {
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    bool negative = false;
    if (i < line.size() && (line[i] == '-' || line[i] == '+')) negative = line[i++] == '-';
    const std::size_t first_digit = i;
    long v = 0;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9') {
        v = v * 10 + (line[i] - '0');
        if (v > 32768) return false;
        ++i;
    }
    if (i == first_digit) return false;
    v = negative ? -v : v;
    if (v < -32768 || v > 32767) return false;
    value = v;
    return true;
}

// A path line as a full path; false for an empty line and for one whose full path does not fit a line
// (a relative path that grows when it is completed: it would be cut when read back). A path that ends in
// a lone lead byte (a damaged file) loses it: a "\\" added after it would become its second byte, and the
// path would change at every save.
bool path_line(std::string_view line, std::string& path) {
    const std::string whole = whole_chars(line);
    if (whole.empty()) return false;
    path = expand_path(whole);
    return !path.empty() && path.size() <= line_limit;
}

// Reads the six lines into e. A line that is missing or cannot be read keeps its default, and so do the
// lines after a read error; nothing here ends the program.
void read_lines(DosFile& f, Environment& e) {
    std::string line;
    if (file_read_line(f, line, line_limit) != io::ok) return;
    std::string path;
    if (path_line(line, path)) e.data_dir = with_final_backslash(path);
    if (e.data_dir.size() > line_limit) e.data_dir = default_environment().data_dir;
    if (file_read_line(f, line, line_limit) != io::ok) return;
    program().current_target = path_line(line, path) ? path : std::string();
    long number = 0;
    if (file_read_line(f, line, line_limit) != io::ok) return;
    if (leading_number(line, number)) e.cushion_length = static_cast<std::int16_t>(number);
    if (file_read_line(f, line, line_limit) != io::ok) return;
    if (path_line(line, path)) e.work_file = path;
    if (file_read_line(f, line, line_limit) != io::ok) return;
    if (leading_number(line, number) && (number == 0 || number == 1)) e.entry_background = static_cast<int>(number);
    if (file_read_line(f, line, line_limit) != io::ok) return;
    e.separator = line.empty() ? std::uint8_t{0x0D} : static_cast<std::uint8_t>(line[0]);
}

}  // namespace

std::string environment_path() { return program().program_dir + program().program_name + ".DEF"; }

void read_environment() {
    const std::string path = environment_path();
    program().target_title.clear();
    program().env = default_environment();
    program().current_target.clear();
    if (!file_exists(path)) return;
    DosFile f;
    if (file_open(f, path, OpenMode::read) != io::ok) return;
    read_lines(f, program().env);
    close_quietly(f);
}

void write_environment() {
    ignore_status(write_environment_file(environment_path(), program().env, program().current_target));
}

bool write_environment_file(const std::string& path, const Environment& settings, const std::string& target) {
    std::uint32_t free_bytes = 0;
    if (path.empty() || dos_free_space(path[0], free_bytes) != io::ok || free_bytes < 256) {
        show_error(msg::no_room_for_settings, box_wait_key, "");
        return false;
    }
    // Written beside the old file and moved over it when complete, so a failed write keeps the old one.
    const std::string spare = spare_name(directory_part(path));
    DosFile f;
    bool done = file_create(f, spare) == io::ok;
    if (done) done = file_write_line(f, settings.data_dir) == io::ok;
    if (done) done = file_write_line(f, target) == io::ok;
    if (done) done = file_write_line(f, std::to_string(settings.cushion_length)) == io::ok;
    if (done) done = file_write_line(f, settings.work_file) == io::ok;
    if (done) done = file_write_line(f, std::to_string(settings.entry_background)) == io::ok;
    if (done) done = file_write_line(f, std::string(1, static_cast<char>(settings.separator))) == io::ok;
    if (done) done = file_close(f) == io::ok;
    if (f.fd >= 0) close_quietly(f);
    if (done) done = replace_file(spare, path) == io::ok;
    if (!done) {
        ignore_status(dos_delete(spare));
        show_error(msg::write_failed, box_wait_key, path);  // waits for a key: the settings stay in memory only
    }
    return done;
}

void read_target_title() {
    program().target_title.clear();
    if (program().current_target.empty()) return;
    DosFile f;
    if (file_open(f, program().current_target, OpenMode::read) != io::ok) return;
    std::string line;
    if (file_read_line(f, line, line_limit) == io::ok) program().target_title = line;
    close_quietly(f);
}

namespace {

constexpr int rule_width = 68;

// The separator as the settings screen shows it: a printable single-byte character or half-width
// katakana as itself, anything else (including "`", control bytes and CR) as "#" and its value.
std::string separator_shown(std::uint8_t b) {
    if ((b >= 0x20 && b <= 0x5F) || (b >= 0x61 && b <= 0x7E) || (b >= 0xA1 && b <= 0xDF))
        return std::string(1, static_cast<char>(b));
    return "#" + std::to_string(b);
}

ListBlock settings_items() {
    const std::string rule(rule_width, '-');
    const std::string gap(1, '\0');
    return {"",
            rule,
            sj("1) データディレクトリ : ") + program().env.data_dir,
            gap,
            sj("2) 項目間 分離記号    :[") + separator_shown(program().env.separator) + "]",
            gap,
            sj("3) クッション項目長さ : ") + std::to_string(program().env.cushion_length),
            gap,
            sj("4) 一時作業用ファイル : ") + program().env.work_file,
            gap,
            sj("5) データ入力 背景    : ") + std::to_string(program().env.entry_background),
            gap,
            sj("M)  決  定 ( 環境ﾌｧｲﾙ = ") + environment_path() + " )",
            rule,
            ""};
}

// The small window each setting is edited in, with its prompt.
void open_field(std::string_view prompt) {
    draw_window(10, 10, 69, 12, "", "", 1);
    push_shade(10, 10, 69, 12);
    put_text(12, 11, prompt);
}

void edit_data_dir() {
    ui().help_page = 34;
    show_key_guide(7, 1);
    open_field(sj("データディレクトリ = "));
    std::string value = cut_text(program().env.data_dir, 67);
    for (;;) {
        std::string result;
        value = edit_line(33, 11, value, 35, 1, exit_keys({kt_function}), result);
        value = expand_path(value);
        value = cut_text(value, 67);
        if (result_key_is(result, kt_escape)) break;
        if (result_function_key_is(result, 'A')) {
            char letter = value.empty() ? 'A' : value[0];
            bool ok = select_drive(letter, 45, 11);
            if (ok) value = std::string(1, letter) + ":\\";
            continue;
        }
        if (result_function_key_is(result, 'B')) {
            select_directory(value, 45, 8);
            continue;
        }
        // RETURN, and f10 as the key guide's "decide".
        if (!result_key_is(result, kt_return) && !result_function_key_is(result, 'J')) continue;
        if (report_drive_not_ready(value)) continue;
        value = with_final_backslash(value);
        if (!dir_exists(value)) make_directory(value);
        if (dir_exists(value)) {
            program().env.data_dir = value;
            break;
        }
    }
    pop_shade();
    show_key_guide(0, 1);
}

void edit_separator() {
    ui().help_page = 35;
    open_field(sj("項目間分離記号 = "));
    const std::uint8_t c = prompt_key(29, 11);
    if (c != 0x1B) {
        program().env.separator = c;
        put_text(29, 11, "#" + std::to_string(c));
    }
    pop_shade();
}

void edit_cushion_length() {
    ui().help_page = 36;
    open_field(sj("クッション項目長さ = "));
    std::string result;
    const std::string text = edit_line(33, 11, std::to_string(program().env.cushion_length), 5, 1, "", result);
    if (result_key_is(result, kt_return)) {
        std::int32_t v = int_value(text, 0);
        if (v < -32768) v = -32768;
        if (v > 32767) v = 32767;
        program().env.cushion_length = static_cast<std::int16_t>(v);
    }
    pop_shade();
}

void edit_work_file() {
    ui().help_page = 37;
    open_field(sj("一時ファイル = "));
    std::string result;
    const std::string text = edit_line(27, 11, program().env.work_file, 40, 1, "", result);
    if (result_key_is(result, kt_return)) {
        const std::string path = expand_path(text);
        if (!report_drive_not_ready(path)) program().env.work_file = path;
    }
    pop_shade();
}

void edit_entry_background() {
    ui().help_page = 38;
    open_field(sj("データ入力背景( 0:OFF 1:ON ) = "));
    const std::uint8_t c = prompt_key(43, 11);
    if (c == '1' || c == '0') {
        put_text(43, 11, std::string(1, static_cast<char>(c)));
        program().env.entry_background = c - '0';
    }
    pop_shade();
}

void save_settings() {
    set_cursor(0);
    char mode = 'R';
    message_box(sj("環境ファイルに保存しています。"), mode);
    write_environment();
    wait_seconds(1);
    close_message_box();
}

}  // namespace

void run_select_target() {
    blank_rows(2, ui().screen_lines - 2);
    ui().help_page = 30;
    std::string name;
    select_file(4, 1, "*.EDF", name);
    if (name.empty()) return;
    // A replacement of the chosen set cut short is finished before it becomes the target.
    if (report_unsettled(settle_data_set(name), name)) return;
    program().current_target = name;
    read_target_title();
    write_environment();
}

void run_environment_settings() {
    blank_rows(2, ui().screen_lines - 2);
    // The settings on disk replace unsaved values of an earlier visit; the target's title is kept when
    // the target stays the same.
    const std::string target = program().current_target;
    const std::string title = program().target_title;
    read_environment();
    if (program().current_target == target) program().target_title = title;
    int first = 1, current = 2;
    const std::string keys = exit_keys({kt_function, kt_shift_return}, mark_no_save);
    for (;;) {
        ui().help_page = 33;
        const ListBlock items = settings_items();
        set_cursor(0);
        std::string result;
        menu(6, 4, 70, 13, items, 1, sj(" 環 境 設 定 "), "", first, current, keys, result);
        if (result_key_is(result, kt_escape)) return;
        if (result_function_key_is(result, 'J') || result_key_is(result, kt_shift_return)) current = 12;
        switch (current) {
            case 2: edit_data_dir(); break;
            case 4: edit_separator(); break;
            case 6: edit_cushion_length(); break;
            case 8: edit_work_file(); break;
            case 10: edit_entry_background(); break;
            case 12: save_settings(); return;
            default: break;
        }
    }
}

}  // namespace talyx
