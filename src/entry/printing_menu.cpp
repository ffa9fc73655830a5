// The printing menu (main-menu job 2) and what both of its prints share: the printer check, runs of
// lines to the printer and the page end.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "datastore/definition.h"
#include "entry/printing.h"
#include "entry/printing_internal.h"
#include "jobkit/data_set_job.h"
#include "machine/machine_services.h"
#include "program/messages.h"
#include "program/printer_output.h"
#include "program/program_state.h"
#include "text/sjis.h"
#include "ui/keys.h"
#include "ui/list_block.h"
#include "ui/menu.h"
#include "ui/screen.h"
#include "ui/ui_state.h"

namespace talyx {

namespace {

ListBlock printing_items() {
    const std::string rule(36, '-');
    return {"", rule, sj("1) データ定義印刷 ( 項目名その他 )"), std::string(1, '\0'), sj("2) データ印刷"), rule, ""};
}

void report_printer() { show_error(msg::write_failed, box_wait_key, printer_sink_name()); }

}  // namespace

std::string printing_notice() { return sj("印刷中です。中止:[ESC]を押して少し待ってください"); }
std::string printer_prompt() { return sj("プリンターを準備して適当なキーを押してください"); }

bool printer_taken() {
    check_printer();
    if (printer_ready()) return true;
    report_printer();
    return false;
}

namespace {

// Room for n more bytes after the gathered ones.
char* room_for(PrintRun& run, std::size_t n) {
    if (run.pending.size() < run.used + n) run.pending.resize(std::max(run.used + n, print_run_bytes + 4096));
    return run.pending.data() + run.used;
}

// The line ended at end: its CR LF, and the run sent when it is full.
bool close_line(PrintRun& run, const char* end) {
    run.used = static_cast<std::size_t>(end - run.pending.data());
    run.pending[run.used++] = '\r';
    run.pending[run.used++] = '\n';
    return run.failed ? false : run.used < print_run_bytes || send_run(run);
}

}  // namespace

bool send_run(PrintRun& run) {
    if (run.failed) return false;
    send_to_printer(std::string_view(run.pending.data(), run.used));
    run.used = 0;
    if (printer_ready()) return true;
    run.failed = true;
    report_printer();
    return false;
}

bool print_line(PrintRun& run, std::string_view text) {
    if (run.failed) return false;
    const std::string& to_double = program().site.pcode[1];
    const std::string& to_single = program().site.pcode[2];
    char* at = room_for(run, printer_text_room(text.size(), to_double, to_single) + 2);
    return close_line(run, put_printer_text(at, text, to_double, to_single));
}

char* begin_line(PrintRun& run, std::size_t max) { return room_for(run, max + 2); }

bool end_printed_line(PrintRun& run, const char* end) { return close_line(run, end); }

void end_page(PrintRun& run) {
    if (run.failed) return;
    const std::string& page_end = program().site.pcode[9];
    char* at = room_for(run, page_end.size());
    if (!page_end.empty()) std::memcpy(at, page_end.data(), page_end.size());
    run.used += page_end.size();
    ignore_status(send_run(run));
}

void run_printing() {
    const DataSetHold hold = hold_data_set(SetAccess::read);
    if (!hold) return;  // the definition was refused (its message shown): nothing of it is used
    ui().help_page = 12;
    clear_body(1);
    int first = 1, current = 2;
    const std::string keys = exit_keys({}, mark_no_save);
    for (;;) {
        ui().help_page = 12;
        std::string result;
        menu(6, 4, 38, 5, printing_items(), 1, sj(" データ 印刷 "), "", first, current, keys, result);
        if (result_key_is(result, kt_escape)) return;
        if (current == 2) print_definition();
        if (current == 4) print_data();
    }
}

}  // namespace talyx
