// Insert and delete on the entry screen: the dialogs; the files are changed by the data store
// (insert_empty_records, delete_record).
#include "datastore/data_file.h"
#include "datastore/store_state.h"
#include "entry/record_ops.h"
#include "jobkit/job_window.h"
#include "machine/console_driver.h"
#include "program/messages.h"
#include "text/number_text.h"
#include "text/sjis.h"
#include "ui/keys.h"
#include "ui/line_editor.h"
#include "ui/screen.h"
#include "ui/ui_state.h"

namespace talyx {

namespace {

// The gate of both: an existing record and a work drive that takes a file.
bool on_existing_record(const EntryState& state) { return state.current_id <= count_records() && check_work_file(); }

void close_dialog() {
    set_text_attr(COLOR(colour_text));
    close_window();
    redraw_shades();
}

}  // namespace

void insert_records(const EntryState& state) {
    ui().help_page = 9;
    if (!on_existing_record(state)) return;
    open_window(30, 10, 56, 12, sj(" ＩＤ挿入 "), "", 1);
    set_text_attr(COLOR(colour_window));
    write_text(31, 11, sj("何件分挿入しますか ? "));
    std::string key_result;
    const std::string typed = edit_line(52, 11, "1", 3, 1, "", key_result);
    const std::int32_t n = int_value(typed, 0);
    if (!result_key_is(key_result, kt_escape) && n > 0) ignore_status(insert_empty_records(state.current_id, n));
    close_dialog();
}

void delete_current_record(const EntryState& state) {
    ui().help_page = 10;
    if (!on_existing_record(state)) return;
    open_window(30, 10, 72, 12, sj(" ＩＤ削除 "), "", 1);
    set_text_attr(COLOR(colour_window));
    write_text(31, 11, sj("このデータ１件を削除します Ok ? (y/n)"));
    if (answer_yes_at(69, 11)) ignore_status(delete_record(state.current_id));
    close_dialog();
}

}  // namespace talyx
