/*
 * Asks for a report's scope and destination, then moves result blocks from the work file to the
 * printer, a file or both. The questions fill one TabOutput, which the later steps read.
 * truncate_result_file has to run before the first block, since route_result_block appends to
 * whatever the result file holds. The path comparison comes before the emptying, so a data set
 * file named as the result is refused while still intact. A failed block sets route_failed, and no
 * later block clears it.
 */
#include "jobkit/tab_output.h"

#include <filesystem>
#include <system_error>

#include "datastore/data_file.h"
#include "datastore/store_state.h"
#include "dos/dos_files.h"
#include "dos/path_utils.h"
#include "machine/console_driver.h"
#include "program/environment.h"
#include "program/file_utils.h"
#include "program/messages.h"
#include "program/printer_output.h"
#include "program/program_state.h"
#include "text/number_text.h"
#include "text/sjis.h"
#include "text/text_utils.h"
#include "ui/choose_in_line.h"
#include "ui/keys.h"
#include "ui/line_editor.h"
#include "ui/screen.h"
#include "ui/ui_state.h"

namespace talyx {

namespace {

constexpr int range_help = 43;
// Indexed by the output mode; entries 0 and 1 stay blank because ask_output returns before using a
// label when only the printer is chosen.
const char* const mode_labels[] = {"", "", "CSVﾌｧｲﾙ        ", "ﾃｷｽﾄﾌｧｲﾙ       ", "ﾌﾟﾘﾝﾀｰ+CSVﾌｧｲﾙ ", "ﾌﾟﾘﾝﾀｰ+ﾃｷｽﾄﾌｧｲﾙ"};

}  // namespace

// The text a"b comes back as "a""b", and an empty text as a bare pair of quotes.
std::string csv_quoted(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        out += c;
        if (c == '"') out += '"';
    }
    out += '"';
    return out;
}

bool ask_id_range(TabOutput& out) {
    ui().help_page = range_help;
    const std::int32_t count = count_records();
    std::string result;
    put_text(7, 9, sj("集計範囲   開始ＩＤ = "));
    const std::string first = edit_line(29, 9, "1", 10, 1, "", result);
    if (result_key_is(result, kt_escape)) return false;
    put_text(40, 9, sj("終了ＩＤ = "));
    const std::string last = edit_line(51, 9, std::to_string(count), 10, 1, "", result);
    if (result_key_is(result, kt_escape)) return false;
    out.first_id = int_value(first, 0);
    out.last_id = int_value(last, 0);
    // The order of these limits matters, as first_id must be final before last_id is raised to it.
    // With 50 records, entries 80 and 20 give 50 to 50, while 20 and 80 give 20 to 50.
    if (out.first_id < 1) out.first_id = 1;
    if (out.first_id > count) out.first_id = count;  // no records: the range is 0 to 0
    if (out.last_id < out.first_id) out.last_id = out.first_id;
    if (out.last_id > count) out.last_id = count;
    return true;
}

bool ask_output(TabOutput& out, std::string_view default_base, int help_page) {
    ui().help_page = help_page;
    out.mode = 1;
    put_text(7, 11, sj("出力方法  "));
    std::string result;
    choose_in_line(16, 11, sj("1)ﾌﾟﾘﾝﾀｰ 2)CSVﾌｧｲﾙ 3)ﾃｷｽﾄﾌｧｲﾙ 4)ﾌﾟﾘﾝﾀｰ+CSV 5)ﾌﾟﾘﾝﾀｰ+ﾃｷｽﾄ"), out.mode, "", result);
    if (result_key_is(result, kt_escape)) return false;
    if (out.mode < 1 || out.mode > 5) out.mode = 1;
    if (out.mode == 1) return true;
    // The extension follows the mode, so 4 proposes .CSV and 5 proposes .TXT; the user can still
    // type another name over it.
    out.result_file =
        program().env.data_dir + std::string(default_base) + (mode_writes_csv(out.mode) ? ".CSV" : ".TXT");
    put_text_attr(16, 11, sj(mode_labels[out.mode]) + sj("  出力ﾌｧｲﾙ名 = ") + std::string(29, ' '), COLOR(colour_text));
    const std::string typed = edit_line(46, 11, out.result_file, 29, 1, "", result);
    if (result_key_is(result, kt_escape)) return false;
    out.result_file = expand_path(typed);
    return true;
}

namespace {

bool same_host_paths(const std::string& ha, const std::string& hb) {
    std::error_code ec;
    // This test sees through links but needs files that exist. When it confirms no match, the
    // normalised paths decide, since weakly_canonical accepts a path whose last parts are not
    // there yet.
    if (std::filesystem::equivalent(ha, hb, ec) && !ec) return true;
    const auto ca = std::filesystem::weakly_canonical(ha, ec);
    if (ec) return false;
    const auto cb = std::filesystem::weakly_canonical(hb, ec);
    return !ec && ca == cb;
}

}  // namespace

bool same_host_file(std::string_view a, std::string_view b) {
    std::string ha, hb;
    if (dos_host_path(expand_path(a), ha) != io::ok || dos_host_path(expand_path(b), hb) != io::ok) return false;
    return same_host_paths(ha, hb);
}

bool same_host_file_at(std::string_view dos_path, const std::string& host_path) {
    std::string h;
    return dos_host_path(expand_path(dos_path), h) == io::ok && same_host_paths(h, host_path);
}

bool refuse_result_file(std::string_view result_file) {
    const Definition& d = store().definition;
    // The environment file too: emptying it would lose the program's settings.
    for (const std::string& own : {program().current_target, d.data_file_path, d.pointer_file_path,
                                   program().env.work_file, environment_path()}) {
        if (!own.empty() && same_host_file(result_file, own)) {
            show_error(msg::result_create_failed, box_wait_key, "");
            return true;
        }
    }
    return false;
}

bool truncate_result_file(const TabOutput& out) {
    // The printer alone has no result file, so there is nothing to check or create.
    if (!mode_writes_file(out.mode)) return true;
    if (refuse_result_file(out.result_file)) return false;
    DosFile f;
    bool ok = file_create(f, out.result_file) == io::ok;
    if (ok) ok = file_close(f) == io::ok;
    if (!ok) show_error(msg::result_create_failed, box_wait_key, "");
    return ok;
}

bool route_result_block(TabOutput& out) {
    bool ok = true;
    const std::string& work = program().env.work_file;
    DosFile in;
    DosFile result;
    const bool to_file = mode_writes_file(out.mode);
    if (file_open(in, work, OpenMode::read) != io::ok) {
        out.route_failed = true;
        return false;
    }
    if (to_file) {
        std::int64_t size = 0;
        // Seeking to the end keeps the blocks routed earlier in the same report.
        ok = file_open(result, out.result_file, OpenMode::read_write) == io::ok &&
             file_length(result, size) == io::ok && file_seek(result, size) == io::ok;
    }
    std::string line;
    while (file_read_line(in, line) == io::ok) {
        show_clock();
        // The value mark follows the label once; a data byte FFh can stand in the label itself, so the
        // line splits at its last mark.
        const std::size_t mark = line.rfind(value_mark);
        const std::string_view label =
            mark == std::string::npos ? std::string_view(line) : std::string_view(line).substr(0, mark);
        const std::string_view value =
            mark == std::string::npos ? std::string_view() : std::string_view(line).substr(mark + 1);
        if (mode_prints(out.mode)) print_text(std::string(label) + std::string(value) + "\r\n");
        // After a failed write the loop reads on without the file, so the printer still gets the
        // whole block.
        if (!ok || !to_file) continue;
        if (mode_writes_text(out.mode)) {
            ok = file_write_line(result, std::string(label) + std::string(value)) == io::ok;
        } else {
            std::string csv = csv_quoted(trim_text(label, false));
            // An empty value adds no comma. A value is quoted only under a label with this prefix;
            // elsewhere it goes out bare, so label N with value 12 becomes "N",12.
            if (!value.empty())
                csv += "," + (label.substr(0, 5) == sj("ﾃﾞｰﾀ ") ? csv_quoted(value) : std::string(value));
            ok = file_write_line(result, csv) == io::ok;
        }
    }
    if (mode_prints(out.mode)) send_to_printer(program().site.pcode[9]);
    if (to_file && ok) ok = file_write_line(result, "") == io::ok && file_write_line(result, "") == io::ok;
    // The descriptor test closes a file that opened but failed at the length or seek, and skips
    // one that never opened.
    if (to_file && result.fd >= 0 && file_close(result) != io::ok) ok = false;
    if (file_close(in) != io::ok) ok = false;
    // The work file is deleted even after an output error, so the failed block is not left behind
    // to be routed again.
    if (delete_file(work) != 0) ok = false;
    if (!ok) out.route_failed = true;
    return ok;
}

}  // namespace talyx
