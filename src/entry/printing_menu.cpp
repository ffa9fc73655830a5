// The printing menu (main-menu job 2) and what both of its prints share: the printer check, runs of
// lines to the printer and the page end.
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

bool send_run(PrintRun& run) {
    if (run.failed) return false;
    send_to_printer(run.pending);
    run.pending.clear();
    if (printer_ready()) return true;
    run.failed = true;
    report_printer();
    return false;
}

bool print_line(PrintRun& run, std::string_view text) {
    if (run.failed) return false;
    append_printer_text(run.pending, text);
    run.pending += "\r\n";
    return run.pending.size() < print_run_bytes || send_run(run);
}

char* begin_line(PrintRun& run, std::size_t max) {
    run.line_start = run.pending.size();
    run.pending.resize(run.line_start + max);
    return run.pending.data() + run.line_start;
}

bool end_line(PrintRun& run, const char* end) {
    const char* const start = run.pending.data() + run.line_start;
    const auto n = static_cast<std::size_t>(end - start);
    std::uint64_t high = 0;  // the bytes' high bits, eight at a time
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, start + i, 8);
        high |= word;
    }
    for (; i < n; ++i) high |= static_cast<std::uint8_t>(start[i]);
    const bool plain = (high & 0x8080808080808080ull) == 0;
    if (!plain) {
        const std::string line(start, n);
        run.pending.resize(run.line_start);
        return print_line(run, line);
    }
    run.pending.resize(run.line_start + n);
    run.pending += "\r\n";
    return run.failed ? false : run.pending.size() < print_run_bytes || send_run(run);
}

void end_page(PrintRun& run) {
    if (run.failed) return;
    run.pending += program().site.pcode[9];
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
