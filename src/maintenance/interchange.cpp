// CSV export, CSV import and text export: the common opening (file name, checks, ID range), the item
// choice, and the walk over the records.
#include "maintenance/interchange.h"

#include <vector>

#include "datastore/attribute_string.h"
#include "datastore/data_file.h"
#include "datastore/definition.h"
#include "datastore/item_tables.h"
#include "datastore/record_stream.h"
#include "datastore/store_state.h"
#include "dos/dos_files.h"
#include "dos/path_utils.h"
#include "jobkit/csv_format.h"
#include "jobkit/data_set_job.h"
#include "jobkit/job_window.h"
#include "jobkit/read_status.h"
#include "jobkit/tab_output.h"
#include "jobkit/tally_progress.h"
#include "maintenance/interchange_walk.h"
#include "program/file_selector.h"
#include "program/file_utils.h"
#include "program/messages.h"
#include "program/program_state.h"
#include "text/number_text.h"
#include "text/sjis.h"
#include "ui/keys.h"
#include "ui/line_editor.h"
#include "ui/screen.h"
#include "ui/ui_state.h"

namespace talyx {

namespace {

// Runs the three interchange jobs of a data set as screen dialogues: CSV export, text export and
// CSV import. Each job opens the same way, asking for the file and the ID range, then lets the
// user choose items, and hands the range and the item flags to a walk in interchange_walk. The
// import adds a check of the file's shape and a trial read of the existing records, so that
// mismatches and unreadable records show up before anything is written. The interchange window
// stays open after a successful opening, so each later exit has to close it. A completed CSV
// export stores its file, range and item flags in the definition, where the next CSV job finds
// them as defaults.
enum class Job { csv_export, csv_import, text_export };

// What the opening hands to the rest of a job. The range is inclusive and starts out empty (1 to
// 0); it may be relied on only after open_interchange gave true. records is the count taken at the
// opening.
struct Opening {
    std::string file;
    std::int32_t start = 1, end = 0;
    std::int32_t records = 0;
    DataSetHold hold;  // until the job ends
};

bool is_export(Job job) { return job != Job::csv_import; }

// Lets the user edit text in place and gives the edited text back. The key that ended the editing
// comes through result, and escaped tells whether it was ESC; callers test escaped before they use
// the text.
std::string field_at(int col, int row, std::string text, int width, bool& escaped) {
    std::string result;
    text = edit_line(col, row, text, width, static_cast<int>(text.size()) + 1, "", result);
    escaped = result_key_is(result, kt_escape);
    return text;
}

void close_interchange_window() { close_window(); }

// Steps 1 to 7 of every interchange job; the window stays open when it gives true.
bool open_interchange(Job job, Opening& o) {
    ui().help_page = job == Job::csv_import ? 18 : 17;
    // The CSV export remembers its settings in the definition, so only the text export merely reads.
    o.hold = hold_data_set(job == Job::text_export ? SetAccess::read : SetAccess::write);
    // No window is open yet at this point, so this exit returns without closing one, unlike the
    // later ones.
    if (!o.hold) return false;
    o.records = count_records();
    const std::string& target = program().current_target;
    open_window(3, 6, 76, ui().screen_lines - 3, "", "", 1);
    if (job == Job::csv_import) put_text(5, 7, sj("ＣＳＶファイル から データを取り込みます。"));
    else
        put_text(
            5, 7,
            target + sj(job == Job::csv_export ? " から CSVﾌｧｲﾙ を作成します。" : " から ﾃｷｽﾄﾌｧｲﾙ を作成します。"));
    // The defaults apply to each part the stored text lacks: the target's name with .CSV, and the
    // whole data set from 1 to the record count.
    const CsvSettings remembered =
        parse_csv_settings(store().definition.csv_settings, {change_extension(target, ".CSV"), 1, o.records});
    const bool csv = job != Job::text_export;
    put_text(5, 9, sj(csv ? "CSVﾌｧｲﾙ名 = " : "ﾃｷｽﾄﾌｧｲﾙ名 = "));
    const int name_col = csv ? 17 : 18;
    bool escaped = false;
    std::string name = field_at(name_col, 9, csv ? remembered.file : change_extension(target, ".TXT"), 50, escaped);
    // The comma operator closes the window first and then yields false, the form used by the
    // one-line exits below.
    if (escaped) return close_interchange_window(), false;
    name = expand_path(name);
    const int state = drive_state(name);
    // From 225 up the drive cannot be used by any job; 224 means write-protected, which stops only
    // the exports, since the import just reads the file.
    if (state >= 225) {
        show_error(msg::drive_not_ready, box_notice, drive_letter_of(name));
        return close_interchange_window(), false;
    }
    if (is_export(job)) {
        if (state == 224) {
            show_error(msg::write_protected, box_notice, drive_letter_of(name));
            return close_interchange_window(), false;
        }
        if (!dir_exists(directory_part(name))) {
            show_error(msg::bad_directory, box_notice, "");
            return close_interchange_window(), false;
        }
        // A file the export would truncate while the data set is read from it (message 18).
        if (refuse_result_file(name)) return close_interchange_window(), false;
        // Consent is all that is taken here. The old file stays untouched until export_records
        // creates the new one, so leaving the dialogue later still keeps it.
        if (file_exists(name)) {
            put_text(5, 11, sj("同名ファイルがあります。上書き Ok (y/n)? "));
            if (!answer_yes_at(46, 11)) return close_interchange_window(), false;
            screen_rect(4, 11, 75, 11, rect_fill_codes, 32);
        }
    } else {
        // A name with wildcards opens the selector, and the chosen name replaces the pattern both
        // in name and on the screen. An empty choice means nothing was picked and ends the job.
        if (has_wildcards(name)) {
            std::string chosen;
            select_file(10, 2, name, chosen);
            if (chosen.empty()) return close_interchange_window(), false;
            name = chosen;
            screen_rect(name_col, 9, 75, 9, rect_fill_codes, 32);
            put_text(name_col, 9, name);
        }
        if (!file_exists(name)) {
            show_error(msg::file_not_found, box_notice, name);
            return close_interchange_window(), false;
        }
        // The data set's own data or pointer file as the CSV file would be rewritten while it is read.
        const Definition& d = store().definition;
        if (same_host_file(name, d.data_file_path) || same_host_file(name, d.pointer_file_path)) {
            show_error(msg::job_failed, box_notice, sj("データファイル自身は取り込めません。"));
            return close_interchange_window(), false;
        }
    }
    put_text(5, 11, sj(is_export(job) ? "範囲を指定して下さい。 開始ＩＤ = " : "取り込み範囲の指定。   開始ＩＤ = "));
    put_text(49, 11, sj("終了ＩＤ = "));
    // An export offers the whole data set each time, whatever range was remembered. The import
    // offers the remembered range, which after a CSV export is the range that was exported.
    const std::int32_t first = is_export(job) ? 1 : remembered.start;
    const std::int32_t last = is_export(job) ? o.records : remembered.end;
    const std::string start_text = field_at(39, 11, std::to_string(first), 10, escaped);
    if (escaped) return close_interchange_window(), false;
    const std::string end_text = field_at(60, 11, std::to_string(last), 10, escaped);
    if (escaped) return close_interchange_window(), false;
    o.file = name;
    o.start = int_value(start_text, 0);
    o.end = int_value(end_text, 0);
    // The range rule; an import may begin at most at the first free ID, so that no ID is left without
    // a record.
    const bool in_range = is_export(job) ? 1 <= o.start && o.start <= o.end && o.end <= o.records
                                         : 1 <= o.start && o.start <= o.end && o.start <= o.records + 1;
    // With 100 records an export accepts ranges within 1 to 100. An import may also run from 101
    // to 120, or from 90 to 120, where the IDs past 100 become new records; a start of 102 is
    // refused. A refused range ends the job without a message.
    if (!in_range) return close_interchange_window(), false;
    return true;
}

// Items are numbered from 1, so slot 0 of the flags is not looked at. The import compares this
// count with the number of fields in a CSV line.
int selected_count(const ItemFlags& flags) {
    int n = 0;
    for (int i = 1; i <= store().definition.item_count; ++i)
        if (flags[static_cast<std::size_t>(i)] & item_flag::selected) ++n;
    return n;
}

// The flags as the attribute strings hold them (modes 1 and 2), or all clear (mode 3).
void initial_flags(int mode, ItemFlags& flags) {
    // Clearing the whole array first matters because the caller's flags may still hold an earlier
    // choice, and the loop below sets just the definition's items.
    flags.fill(0);
    if (mode == selection_mode::text_export) return;
    for (int i = 1; i <= store().definition.item_count; ++i)
        flags[static_cast<std::size_t>(i)] = stored_flags(fetch_text(store().attribute_strings, i));
}

// Holds the program for a second, so that the text can be read before the caller closes the window
// over it.
void notice_at(int col, int row, std::string_view text) {
    put_text(col, row, text);
    wait_seconds(1);
}

// The progress of a walk at (43, 12): the ID on the first record and every 1,024 records, ESC stops.
WalkPoll progress_at_row_12(TallyProgress& progress) {
    // The returned function keeps a reference to progress, so progress must outlive the walk that
    // calls it. The walk stops when the function gives true; the keyboard is looked at only when a
    // poll is due.
    start_pass(progress);
    return [&progress](std::int32_t id) {
        return poll_due(progress) && poll_for_escape(progress, 43, 12, int_text(id, 0));
    };
}

// The message of a walk's result (none for a stop by ESC); the ID it stopped at is shown first.
void report_walk(int rc, TallyProgress& progress, std::int32_t id) {
    if (rc == walk::done || rc == walk::stopped) return;
    // The running display is refreshed only now and then, so the exact ID is written out here
    // before the message refers to it.
    show_position(progress, 43, 12, int_text(id, 0));
    if (rc == walk::write_failed) show_error(msg::disk_full, box_wait_key, "");
    else if (rc == walk::no_memory) show_error(msg::job_failed, box_wait_key, sj("メモリー不足  "));
    else report_read_status(rc, sj("データが読み込めません。"));
}

// Both exports: the file created (or replaced), the walk, the flush and close counted as writes.
bool export_records(RecordStream& stream, const Opening& o, const ItemFlags& flags, bool csv,
                    std::string_view placeholder) {
    // The site setting concerns CSV alone; a text export stays Shift-JIS whatever it says.
    const bool utf8 = csv && program().site.csv_utf8;
    DosFile out;
    if (file_create(out, o.file) != io::ok) {
        show_error(msg::disk_full, box_wait_key, "");
        return false;
    }
    TallyProgress progress;
    std::int32_t at = o.start;
    // The byte-order mark has to be the file's first bytes, as the CSV reader recognises UTF-8 by
    // it. If writing it fails, the walk is not started and the failure is reported at the start
    // ID.
    int rc = utf8 && file_write(out, utf8_bom) != io::ok ? walk::write_failed : walk::done;
    if (rc == walk::done)
        rc = export_range(stream, {o.start, o.end, &flags, csv, utf8, std::string(placeholder)}, out,
                          progress_at_row_12(progress), at);
    // The host writes buffered bytes at the flush and the close: their failure is a failed write too.
    const bool flushed = file_flush(out) == io::ok;
    const bool closed = file_close(out) == io::ok;
    // Only a walk that was complete until now is turned into a write failure; a stop or an earlier
    // failure keeps its own code.
    if (rc == walk::done && (!flushed || !closed)) rc = walk::write_failed;
    report_walk(rc, progress, at);
    return rc == walk::done;
}

// Each item's two flag bits become one digit in its attribute string: selected (2) and character
// type (1) give '3', selected alone '2', neither '0'. initial_flags reads them back for the next
// CSV job.
void store_export_settings(const Opening& o, const ItemFlags& flags) {
    for (int i = 1; i <= store().definition.item_count; ++i) {
        const std::string attributes = with_csv_flag(fetch_text(store().attribute_strings, i),
                                                     static_cast<char>('0' + (flags[static_cast<std::size_t>(i)] & 3)));
        if (!store_text(store().attribute_strings, i, attributes)) {
            show_error(msg::out_of_memory, box_wait_key, "");
            return;
        }
    }
    store().definition.csv_settings = csv_settings_text({o.file, o.start, o.end});
    ignore_status(write_definition() ? 0 : 1);
}

// The CSV and text exports share this path. They differ in the item selection mode, in the
// placeholder question, which only the text export asks, and in the settings, which only the CSV
// export stores.
void run_export(Job job, ItemFlags& flags) {
    Opening o;
    if (!open_interchange(job, o)) return;
    const bool csv = job == Job::csv_export;
    const int mode = csv ? selection_mode::csv_export : selection_mode::text_export;
    if (csv) put_text(5, 13, sj("項目を指定して下さい..文字型:(\")で囲む 数値型:自動判定 ○:出力する"));
    else put_text(5, 13, sj("出力項目を指定して下さい"));
    initial_flags(mode, flags);
    if (!select_items(mode, flags)) return close_interchange_window();
    if (selected_count(flags) == 0) {
        notice_at(5, 15, sj("出力項目が指定されませんでした"));
        return close_interchange_window();
    }
    std::string placeholder = "*";
    screen_rect(4, 13, 75, 13, rect_fill_codes, 32);
    if (!csv) {
        put_text(5, 13, sj("データの中に ｽﾍﾟｰｽ があれば、削除します。"));
        put_text(5, 15, sj("データがない場合の仮データは ? "));
        // Leaves the loop with a placeholder of at least one character or ends the job on ESC. An
        // empty value would leave nothing between two blanks, and the columns of a blank-separated
        // line could no longer be told apart.
        for (;;) {
            bool escaped = false;
            placeholder = field_at(36, 15, placeholder, 8, escaped);
            if (escaped) return close_interchange_window();
            if (!placeholder.empty()) break;  // an empty placeholder is asked again
            placeholder = "*";
        }
    }
    RecordStream stream;
    if (!open_record_stream(stream)) {
        show_error(msg::data_file_not_opened, box_wait_key, "");
        return close_interchange_window();
    }
    open_working_notice();
    const bool done = export_records(stream, o, flags, csv, placeholder);
    close_record_stream(stream);
    // A stopped or failed export leaves the remembered settings as they were.
    if (done && csv) store_export_settings(o, flags);
    close_working_notice(done ? 1 : 0);
    close_interchange_window();
}

// The file check of the import: the shape of the file against the range and the chosen items.
bool check_import_file(const Opening& o, int chosen) {
    DosFile f;
    if (const int rc = file_open(f, o.file, OpenMode::read); rc != io::ok) {
        show_error(msg::read_error, box_wait_key, std::to_string(rc));
        return false;
    }
    CsvSource source;
    source.file = &f;
    // Reads the file through once for its shape alone; import_records opens it again from the
    // start.
    const CsvShape shape = check_csv_shape(source);
    close_quietly(f);
    char key = box_wait_key;
    if (shape.error != 0) {
        show_error(msg::read_error, box_wait_key, std::to_string(shape.error));
        return false;
    }
    if (!shape.uniform) {
        message_box(sj("CSVﾌｧｲﾙ の構造が正しくありません(項目数不定等)。"), key);
        return false;
    }
    // The range is inclusive: IDs 5 to 14 need 10 lines. Since it holds at least one ID, a file
    // without lines is turned away here too.
    if (shape.lines != o.end - o.start + 1) {
        message_box(sj("指定範囲と CSVﾌｧｲﾙ 中の件数(") + std::to_string(shape.lines) + sj(")が一致しません。"), key);
        return false;
    }
    // The first line's commas stand for all lines, because uneven files were refused above. Three
    // commas mean four fields, which go to the chosen items in ascending item order.
    if (shape.commas + 1 != chosen) {
        message_box(sj("置換する項目数が一致していません。") + std::to_string(chosen) + "-" +
                        std::to_string(shape.commas + 1) + " ",
                    key);
        return false;
    }
    return true;
}

// Reads every existing record of the range once, so that an unreadable one stops the import before
// anything is written.
bool pre_read(const Opening& o) {
    std::int32_t at = 0;
    // IDs past the record count do not exist yet and are left out. With 100 records, a range of 90
    // to 120 checks 90 to 100, and one starting at 101 checks nothing and passes.
    const int status = check_records(o.start, std::min(o.end, o.records), at);
    if (status != record_status::read) report_read_status(status, sj("データが読み込めません。"));
    return status == record_status::read;
}

// The import's walk over the CSV file.
bool import_records(const Opening& o, const ItemFlags& flags) {
    DosFile f;
    if (const int rc = file_open(f, o.file, OpenMode::read); rc != io::ok) {
        show_error(msg::read_error, box_wait_key, std::to_string(rc));
        return false;
    }
    TallyProgress progress;
    std::int32_t at = o.start;
    // Records are written as the walk goes, so a stop or a failure partway leaves the earlier ones
    // replaced.
    const int rc = import_range(f, {o.start, o.end, &flags}, progress_at_row_12(progress), at);
    report_walk(rc, progress, at);
    if (file_close(f) != io::ok) show_error(msg::job_failed, box_wait_key, sj("ディスク関係のエラー "));
    return rc == walk::done;
}

}  // namespace

// Splits at the first 01h and at the first 02h after it. For example, A.CSV 01h 5 02h 14 gives the
// file A.CSV and the range 5 to 14, while A.CSV alone keeps both default IDs.
CsvSettings parse_csv_settings(std::string_view text, const CsvSettings& defaults) {
    CsvSettings s = defaults;
    const std::size_t one = text.find('\x01');
    const std::string_view name = text.substr(0, one);
    if (!name.empty()) s.file = std::string(name);
    if (one == std::string_view::npos) return s;
    const std::size_t two = text.find('\x02', one + 1);
    const std::string_view start =
        text.substr(one + 1, two == std::string_view::npos ? std::string_view::npos : two - one - 1);
    const std::int32_t first = int_value(start, 1);
    // The sentinel marks text that is not a number; the default then stays in place.
    if (first != number_sentinel) s.start = first;
    if (two == std::string_view::npos) return s;
    const std::int32_t last = int_value(text.substr(two + 1), 1);
    if (last != number_sentinel) s.end = last;
    return s;
}

// Must stay the exact inverse of parse_csv_settings. The file name may not contain 01h, as the
// first one ends it.
std::string csv_settings_text(const CsvSettings& settings) {
    return settings.file + '\x01' + std::to_string(settings.start) + '\x02' + std::to_string(settings.end);
}

void run_csv_export(ItemFlags& flags) { run_export(Job::csv_export, flags); }

void run_text_export(ItemFlags& flags) { run_export(Job::text_export, flags); }

void run_csv_import(ItemFlags& flags) {
    Opening o;
    if (!open_interchange(Job::csv_import, o)) return;
    put_text(5, 13, sj("データを置換する項目を指定して下さい"));
    initial_flags(selection_mode::csv_import, flags);
    if (!select_items(selection_mode::csv_import, flags)) return close_interchange_window();
    const int chosen = selected_count(flags);
    if (chosen == 0) {
        notice_at(5, 15, sj("データ置換項目が指定されませんでした"));
        return close_interchange_window();
    }
    screen_rect(4, 13, 75, 13, rect_fill_codes, 32);
    put_text(5, 13, sj("指定された項目のデータを書き換えます。 Ok ? (y/n) "));
    if (!answer_yes_at(55, 13)) return close_interchange_window();
    put_text(55, 13, "Y");
    put_text(5, 15, sj("ファイルチェック中"));
    // Compares the file with the range and the item count before the data set is opened, so a
    // refusal here has only the window to close.
    if (!check_import_file(o, chosen)) return close_interchange_window();
    if (!open_data_set()) {
        show_error(msg::data_file_not_opened, box_wait_key, "");
        return close_interchange_window();
    }
    // From here on each exit also has to close the data set and release the record value table,
    // which the trial read and the import fill.
    if (!pre_read(o)) {
        close_data_set();
        release_table(store().record_values);
        return close_interchange_window();
    }
    screen_rect(4, 15, 75, 15, rect_fill_codes, 32);
    open_working_notice();
    const bool done = import_records(o, flags);
    close_working_notice(done ? 1 : 0);
    close_data_set();
    release_table(store().record_values);
    close_interchange_window();
}

}  // namespace talyx
