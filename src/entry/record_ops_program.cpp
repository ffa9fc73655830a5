// The processing program of a data set (f9): the record on screen goes to the program in the work file,
// one value a line, and the lines it leaves there come back as the record's values.
#include <string>
#include <vector>

#include "datastore/data_file.h"
#include "datastore/definition.h"
#include "datastore/store_state.h"
#include "dos/dos_files.h"
#include "dos/path_utils.h"
#include "entry/record_ops.h"
#include "jobkit/tab_output.h"
#include "machine/console_driver.h"
#include "machine/program_services.h"
#include "program/file_utils.h"
#include "program/messages.h"
#include "program/program_state.h"
#include "text/sjis.h"
#include "text/text_utils.h"
#include "ui/message_box.h"
#include "ui/screen.h"
#include "ui/ui_state.h"

namespace talyx {

namespace {

constexpr std::uint8_t cr = 0x0D;
constexpr std::uint8_t lf = 0x0A;
constexpr std::size_t line_limit = 255;  // bytes a value keeps

// The data set's program: the directory of the target, its base name and ".EXE", the name shortened by
// one whole character at a time while it is longer than four characters (SURVEY01 .. SURV; a name of
// three characters or fewer is tried as it is). Empty when none exists.
std::string find_program() {
    const std::string& target = program().current_target;
    const std::string directory = directory_part(target);
    std::string name = name_part(change_extension(target, ""));
    std::vector<std::size_t> ends;  // the end of each character of the name
    for (std::size_t i = 0; i < name.size();) {
        i += is_sjis_lead(static_cast<std::uint8_t>(name[i])) && i + 1 < name.size() ? 2 : 1;
        ends.push_back(i);
    }
    for (std::size_t chars = ends.size(); chars >= 1; --chars) {
        const std::string path = directory + name.substr(0, ends[chars - 1]) + ".EXE";
        if (file_exists(path)) return path;
        if (chars <= 4) break;
    }
    return {};
}

// True when the file starts with "MZ": a DOS program, which the host cannot run.
bool dos_program_file(const std::string& path) {
    DosFile f;
    if (file_open(f, path, OpenMode::read) != io::ok) return false;
    char head[2] = {0, 0};
    std::size_t got = 0;
    const bool mz = file_read(f, head, sizeof head, got) == io::ok && got == 2 && head[0] == 'M' && head[1] == 'Z';
    close_quietly(f);
    return mz;
}

// The values of items 1 .. N, one a line, into the work file (created anew). False after message 19
// (the work file is a file of the data set, or it cannot be written); message 8 names an item whose value
// holds a line end of its own.
bool write_work_file(const std::string& work) {
    const Definition& d = store().definition;
    for (int i = 1; i <= d.item_count; ++i) {
        const std::string& value = fetch_text(store().record_values, i);
        if (value.find(static_cast<char>(lf)) != std::string::npos ||
            value.find(static_cast<char>(cr)) != std::string::npos) {
            show_error(msg::job_failed, box_wait_key, std::to_string(i));
            return false;
        }
    }
    for (const std::string& own : {program().current_target, d.data_file_path, d.pointer_file_path}) {
        if (same_host_file(work, own)) {
            show_error(msg::work_create_failed, box_wait_key, work);
            return false;
        }
    }
    DosFile f;
    int rc = file_create(f, work);
    for (int i = 1; rc == io::ok && i <= d.item_count; ++i)
        rc = file_write_line(f, fetch_text(store().record_values, i));
    if (rc == io::ok) rc = file_close(f);
    if (rc == io::ok) return true;
    close_quietly(f);
    ignore_status(delete_file(work));
    show_error(msg::work_create_failed, box_wait_key, work);
    return false;
}

// The first n lines of the work file (ended by CR LF, CR or LF; each cut at 255 bytes on a character
// boundary). False when the file cannot be read, has fewer lines or a line holds the separator.
bool read_work_file(const std::string& work, int n, std::vector<std::string>& lines) {
    DosFile f;
    if (file_open(f, work, OpenMode::read) != io::ok) return false;
    const char separator = static_cast<char>(program().env.separator);
    std::string line;
    bool after_cr = false;
    int rc = io::ok;
    while (static_cast<int>(lines.size()) < n) {
        std::uint8_t b = 0;
        rc = file_read_byte(f, b);
        if (rc != io::ok) break;
        if (b == lf && after_cr) {
            after_cr = false;
            continue;
        }
        after_cr = b == cr;
        if (b == cr || b == lf) {
            lines.push_back(cut_text(line, line_limit));
            line.clear();
        } else if (line.size() <= line_limit) {
            line += static_cast<char>(b);
        }
    }
    if (rc == io::read_past_end && !line.empty() && static_cast<int>(lines.size()) < n)
        lines.push_back(cut_text(line, line_limit));  // a last line without its line end
    close_quietly(f);
    if (static_cast<int>(lines.size()) < n) return false;
    for (const std::string& l : lines)
        if (l.find(separator) != std::string::npos) return false;
    return true;
}

void open_program_window(const std::string& path) {
    const int bottom = ui().screen_lines - 4;
    open_window(9, 8, 71, bottom, cut_text(sj("処理ﾌﾟﾛｸﾞﾗﾑ ") + path, 63), "", 2);
    locate_cursor(9, 8);
}

}  // namespace

bool run_processing_program() {
    if (!check_work_file()) return false;
    const std::string path = find_program();
    if (path.empty()) {
        char mode = box_notice;
        message_box(sj("処理プログラムがみつかりません"), mode);
        return false;
    }
    if (dos_program_file(path)) {
        show_error(msg::job_failed, box_wait_key, path + sj(" は扱えません。"));
        return false;
    }
    const std::string& work = program().env.work_file;
    if (!write_work_file(work)) return false;

    open_program_window(path);
    const int status = run_program_on_file(path, work);
    close_window();
    redraw_shades();

    bool replaced = false;
    if (status == 126 || status == 127 || status >= 128) {
        show_error(msg::job_failed, box_wait_key, path + " " + std::to_string(status));
    } else {
        const int n = store().definition.item_count;
        std::vector<std::string> lines;
        if (!read_work_file(work, n, lines)) {
            show_error(msg::work_read_failed, box_wait_key, work);
        } else {
            replaced = true;
            for (int i = 1; i <= n; ++i)
                if (!store_text(store().record_values, i, lines[static_cast<std::size_t>(i - 1)])) {
                    show_error(msg::out_of_memory, box_wait_key, "");
                    break;
                }
        }
    }
    ignore_status(delete_file(work));
    return replaced;
}

}  // namespace talyx
