#include "tabulation/cross_job.h"

#include <algorithm>

#include "datastore/definition.h"
#include "datastore/record_stream.h"
#include "datastore/store_state.h"
#include "dos/dos_files.h"
#include "jobkit/data_set_job.h"
#include "jobkit/read_status.h"
#include "jobkit/tally_progress.h"
#include "machine/console_driver.h"
#include "machine/memory_budget.h"
#include "program/messages.h"
#include "program/printer_output.h"
#include "program/program_state.h"
#include "tabulation/cross_digest.h"
#include "tabulation/cross_output.h"
#include "tabulation/cross_screen.h"
#include "tabulation/cross_table.h"
#include "text/number_text.h"
#include "text/sjis.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/ui_state.h"

namespace talyx {

namespace {

constexpr int position_col = 43, position_row = 12;

// Everything a run holds between its start and its end.
struct CrossRun {
    TabOutput* out = nullptr;
    RecordStream stream;
    CrossTable table;
    bool table_taken = false;  // the cell table's bytes are charged to the heap
    bool script_open = false;
    DosFile script;
    TallyProgress progress;
    int ordinal = 0;      // the set being built (1-based)
    std::int32_t id = 0;  // the record being counted
    bool failed = false;  // a result-file operation failed
};

std::string position_text(const CrossRun& r) {
    std::string s = int_text(r.ordinal, 0) + ">" + int_text(r.id, 0) + std::string(12, ' ');
    return s.substr(0, 14);
}

// One poll tick (a record, or a further combination of one): true to go on, false on ESC.
bool tick(CrossRun& r) {
    return !(poll_due(r.progress) && poll_for_escape(r.progress, position_col, position_row, position_text(r)));
}
bool tick_of_combination(void* run) { return tick(*static_cast<CrossRun*>(run)); }

// Every way out once the job has started: the script closed and deleted, the data set closed, the
// tables released.
void end_run(CrossRun& r) {
    if (r.script_open) {
        close_quietly(r.script);
        ignore_status(dos_delete(program().env.work_file));
        r.script_open = false;
    }
    close_record_stream(r.stream);
    release_cross_keys(r.table);
    if (r.table_taken) mem_give(cross_table_bytes);
    r.table_taken = false;
}

// Opens the script, checks its stamp and reads its sets; false (message 20) when it is missing,
// changed since the entry screen, unreadable or not one this program wrote.
bool read_script(CrossRun& r, const ScriptStamp& stamp, std::vector<CrossSet>& sets) {
    if (file_open(r.script, program().env.work_file, OpenMode::read) != io::ok) {
        show_error(msg::work_read_failed, box_notice, "");
        return false;
    }
    r.script_open = true;
    ScriptStamp now;
    bool ok = file_get_time(r.script, now.date, now.time) == io::ok && now.date == stamp.date && now.time == stamp.time;
    std::vector<std::string> lines;
    for (std::string line; ok;) {
        int status = file_read_line(r.script, line);
        if (status == io::read_past_end) break;
        ok = status == io::ok;
        lines.push_back(line);
    }
    ok = ok && parse_cross_script(lines, store().definition.item_count, sets);
    if (!ok) show_error(msg::work_read_failed, box_notice, "");
    return ok;
}

enum class Pass { done, stopped };

// Counts the records of the range into the table; stopped on ESC, a read error or a memory shortage
// (both reported here).
Pass count_set(CrossRun& r, const CrossSet& set) {
    const int axes = axis_count(set);
    std::vector<std::string_view> values(static_cast<std::size_t>(axes));
    clear_cross_table(r.table, axes);
    std::vector<int> items;
    for (const CrossEntry& e : set.entries) items.push_back(e.item);
    stream_only_fields(r.stream, items);
    // The reader's workers make a digest of each record of one combination; none once the pass is over
    // (the plan is the pass's own).
    const CrossDigestPlan plan = cross_digest_plan(set);
    struct DigestsAhead {
        RecordStream& stream;
        ~DigestsAhead() { stream_build_lines(stream, {}); }
    } digests{r.stream};
    stream_build_lines(r.stream, cross_digest_builder(plan));
    start_pass(r.progress);
    const bool ahead = scan_ahead_workers(r.stream) > 0;
    for (r.id = std::max<std::int32_t>(r.out->first_id, 1); r.id <= r.out->last_id; ++r.id) {
        // A run of records the workers summed up: its ticks, then its records in one step.
        if (const StreamRun run = ahead ? stream_run(r.stream, r.id, r.out->last_id) : StreamRun{};
            run.records > 0 && stream_run_fits(r.stream, run, cross_run_keys(run.summary))) {
            for (const std::int32_t end = r.id + run.records; r.id < end; ++r.id)
                if (!tick(r)) return Pass::stopped;
            --r.id;
            take_stream_run(r.stream, run);
            if (add_cross_run(r.table, axes, set.has_summary, run.summary) == CrossAdd::short_of_memory) {
                show_error(msg::out_of_memory, box_wait_key, "");
                return Pass::stopped;
            }
            continue;
        }
        if (!tick(r)) return Pass::stopped;
        std::int32_t length = 0;
        int status = stream_record(r.stream, r.id, length);
        if (status != record_status::read) {
            show_position(r.progress, position_col, position_row, position_text(r));
            report_read_status(status, sj("データが読み込めません。"));
            return Pass::stopped;
        }
        CrossAdd added = CrossAdd::done;
        if (const std::string_view digest = stream_line(r.stream); !digest.empty()) {
            added = add_cross_digest(r.table, axes, set.has_summary, digest);
        } else {
            for (int k = 0; k < axes; ++k)
                values[static_cast<std::size_t>(k)] =
                    stream_field(r.stream, set.entries[static_cast<std::size_t>(k)].item);
            std::string_view summary =
                set.has_summary ? stream_field(r.stream, set.entries.back().item) : std::string_view();
            added = add_cross_record(r.table, set, values, summary, tick_of_combination, &r);
        }
        if (added == CrossAdd::stopped) return Pass::stopped;
        if (added == CrossAdd::short_of_memory) {
            show_error(msg::out_of_memory, box_wait_key, "");
            return Pass::stopped;
        }
    }
    return Pass::done;
}

// Writes a finished table to the outputs of the mode; a failed file operation marks the run.
void write_set(CrossRun& r, const CrossSet& set) {
    std::vector<std::string> headings;
    const int entries = static_cast<int>(set.entries.size());
    for (int i = 0; i < entries; ++i) {
        const CrossEntry& e = set.entries[static_cast<std::size_t>(i)];
        headings.push_back(cross_heading(i + 1, e, set.has_summary && i == entries - 1,
                                         fetch_text(store().item_names, e.item), store().definition.name_width));
    }
    const int mode = r.out->mode;
    if (mode_prints(mode))
        for (const std::string& line : cross_lines(set, r.table, headings, CrossForm::printer))
            print_text(line + "\r\n");
    if (!mode_writes_file(mode)) return;
    DosFile result;
    std::int64_t size = 0;
    bool ok = file_open(result, r.out->result_file, OpenMode::read_write) == io::ok &&
              file_length(result, size) == io::ok && file_seek(result, size) == io::ok;
    const CrossForm form = mode_writes_csv(mode) ? CrossForm::csv : CrossForm::text;
    if (ok)
        for (const std::string& line : cross_lines(set, r.table, headings, form))
            if (file_write_line(result, line) != io::ok) {
                ok = false;
                break;
            }
    if (result.fd >= 0 && file_close(result) != io::ok) ok = false;
    close_quietly(result);
    if (!ok) r.failed = true;
}

// The start prompt at column 7, row 13: false on ESC.
bool confirm_cross_start(const TabOutput& out) {
    const std::string drive = out.result_file.substr(0, 1);
    int cursor = 42;
    if (out.mode == 1) {
        put_text(7, 13, sj("プリンターを準備して、Hit Any Key "));
    } else if (out.mode <= 3) {
        put_text(7, 13, drive + sj(" ドライブを準備して、Hit Any Key "));
    } else {
        put_text(7, 13, sj("プリンターと ") + drive + sj(" ドライブを準備して、Hit Any Key "));
        cursor = 54;
    }
    locate_cursor(cursor, 13);
    set_cursor(1);
    const std::uint8_t key = wait_answer_key();
    set_cursor(0);
    return key != key::esc;
}

}  // namespace

void run_cross_tabulation() {
    ui().help_page = 40;
    const int lines = ui().screen_lines;
    blank_rows(2, lines - 2);
    show_key_guide(12, 1);
    open_window(3, 4, 78, lines - 11, sj(" ク ロ ス 集 計 "), "", 1);
    open_window(3, lines - 10, 78, lines - 3, "", cross_entry_footer(), 1);
    const DataSetHold hold = hold_data_set(SetAccess::read);
    ScriptStamp stamp;
    if (hold && check_work_file() && edit_cross_sets(stamp)) {
        close_window();
        open_window(6, 8, 75, 15, sj(" クロス集計開始 "), "", 1);
        TabOutput out;
        if (ask_id_range(out) && ask_output(out) && confirm_cross_start(out)) {
            put_text(7, 13, std::string(67, ' '));
            if (mode_prints(out.mode)) check_printer();
            put_text(7, 14, sj("中止する時は [ESC] を押した後しばらく待ってください"));
            build_cross_tables(out, stamp);
        }
    }
    close_window();
    close_window();
    show_key_guide(0, 1);
}

void build_cross_tables(TabOutput& out, const ScriptStamp& stamp) {
    CrossRun r;
    r.out = &out;
    const int items = store().definition.item_count;
    if (mem_largest_block() < cross_table_bytes + std::int64_t{16} * (items + 1) || !mem_take(cross_table_bytes)) {
        show_error(msg::out_of_memory, box_wait_key, "");
        return;
    }
    r.table_taken = true;
    if (!open_record_stream(r.stream)) {
        show_error(msg::data_file_not_opened, box_wait_key, "");
        end_run(r);
        return;
    }
    std::vector<CrossSet> sets;
    if (!read_script(r, stamp, sets) || !truncate_result_file(out)) {
        end_run(r);
        return;
    }
    set_cursor(0);
    open_working_notice();
    bool stopped = false;
    for (const CrossSet& set : sets) {
        ++r.ordinal;
        r.id = 0;
        // The ESC test of the set's start is the poll of its first record (a set over an empty range
        // polls nothing).
        show_clock();
        if (count_set(r, set) == Pass::stopped) {
            stopped = true;
            break;
        }
        finish_cross_table(r.table, set);
        write_set(r, set);
    }
    if (stopped) {
        close_working_notice(0);
    } else {
        close_working_notice(1);
        if (mode_prints(out.mode)) send_to_printer(program().site.pcode[9]);
        if (r.failed) show_error(msg::result_write_failed, box_wait_key, "");
    }
    end_run(r);
}

}  // namespace talyx
