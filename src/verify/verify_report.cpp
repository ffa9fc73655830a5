// The report: the output asked, one pass over A, B and the decisions (its listing kept in the work file
// meanwhile), then the tables and the listing written to the outputs of the mode.
#include "verify/verify_report.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "datastore/store_state.h"
#include "dos/dos_files.h"
#include "jobkit/csv_format.h"
#include "jobkit/tab_output.h"
#include "jobkit/tally_progress.h"
#include "program/file_utils.h"
#include "program/messages.h"
#include "program/printer_output.h"
#include "program/program_state.h"
#include "text/sjis.h"
#include "ui/screen.h"
#include "ui/ui_state.h"
#include "verify/verify_menu.h"
#include "verify/verify_pass.h"
#include "verify/verify_sets.h"
#include "verify/verify_tally.h"

namespace talyx {

namespace {

// The window's edges on the screen; position_row lies inside them, one row above the bottom, and
// shows the ID the pass has reached.
constexpr int left = 6, top = 8, right = 75, bottom = 14, position_row = 13;

// The second member of a cell marks a number: it is set to the right in the text form, and its CSV
// flag differs from a text's unless the cell is empty.
ReportCell text(std::string t) { return {std::move(t), false}; }
ReportCell number(std::int64_t n) { return {std::to_string(n), true}; }
ReportCell label(const char* utf8) { return {sj(utf8), false}; }

// The listing's columns: key, A's ID, B's ID, item, A's value, B's value, the judgement, the final value.
constexpr bool listing_number[] = {false, true, true, true, false, false, false, false};

// Eight cells, in the order of listing_number. Their widths alone set the listing's columns,
// because its lines are written before all values are known; a longer value pushes the rest of its
// line to the right.
ReportRow listing_heading() {
    return {label("キー"),  label("1回目ID"), label("2回目ID"), label("項目"),
            label("1回目"), label("2回目"),   label("判定"),    label("確定値")};
}

// The listing's words, converted once (a row of the listing is written per difference).
const std::string& judgement(FieldState state, const DecisionEntry* last) {
    static const std::string& open = sj("未解決");
    static const std::string* const decided[] = {&sj("1回目が正しい"), &sj("2回目が正しい"), &sj("正しい値を入力")};
    // An open field may come without a decision, so last is not touched before this return.
    if (state == FieldState::open) return open;
    // Decisions count from 1 and the array from 0: decision 2 takes slot 1. A value outside 1 to 3
    // is drawn to the nearer end.
    return *decided[std::clamp<int>(static_cast<int>(last->decision), 1, 3) - 1];
}

const std::string& key_problem_text(KeyProblem p) {
    // In the order of KeyProblem, whose values start at 1, hence the minus 1 below.
    static const std::string* const texts[] = {&sj("キーなし"), &sj("キー重複"), &sj("2回目でキー重複")};
    return *texts[static_cast<int>(p) - 1];
}

// Where the report goes, by the mode in out. Once ok is false nothing more is written to the file
// through emit, yet printing goes on, and write_report shows a single message at the end.
struct ReportRun {
    TabOutput out;
    DosFile file;
    bool ok = true;

    void emit(const ReportRow& row, const std::vector<std::size_t>& widths) {
        const std::string line = report_text_line(row, widths);
        // The printer gets the aligned text in every mode that prints, even when the file takes
        // the same row as CSV.
        if (mode_prints(out.mode)) print_text(line + "\r\n");
        if (!mode_writes_file(out.mode) || !ok) return;
        ok = file_write_line(file, mode_writes_csv(out.mode) ? report_csv_line(row) : line) == io::ok;
    }
    void table(const std::vector<ReportRow>& rows) {
        // Each table is measured by itself, so a wide value in one does not stretch the columns of
        // the next.
        const std::vector<std::size_t> widths = column_widths(rows);
        for (const ReportRow& r : rows) emit(r, widths);
        // A row without cells comes out as an empty line, which parts this table from the one
        // after it.
        emit({}, {});
    }
};

std::vector<ReportRow> heading(const VerifyPair& pair) {
    return {{label("照合結果"), text(pair.first_path), text(pair.second_path)}};
}

// The last row adds three kinds of open work: fields without a decision, undecided records and
// records with a key problem. With 4, 2 and 1 of them it shows 7.
std::vector<ReportRow> totals(const VerifyTally& t) {
    return {{label("1回目の件数"), number(t.first_records)},
            {label("2回目の件数"), number(t.second_records)},
            {label("照合済"), number(t.verified)},
            {label("未照合"), number(t.unverified)},
            {label("1回目にないデータ"), number(t.second_only)},
            {label("照合した項目"), number(t.fields)},
            {label("相違"), number(t.differences)},
            {label("未解決"), number(t.open_fields + t.undecided + t.key_problems)}};
}

// One row per item, with the differences as a share of the comparisons made. The item that holds
// the keyer is left out; item numbers start at 1 and names at 0, hence i - 1 for the name.
std::vector<ReportRow> by_item(const VerifyPair& pair, const VerifyJob& job, const VerifyTally& t) {
    std::vector<ReportRow> rows = {{label("項目"), label("項目名"), label("照合数"), label("相違"),
                                    label("1回目の誤り"), label("2回目の誤り"), label("両方の誤り"),
                                    label("誤り率(%)")}};
    for (int i = 1; i <= pair.first.items; ++i) {
        if (i == job.settings.keyer_item) continue;
        const ItemTally& it = t.items[static_cast<std::size_t>(i)];
        rows.push_back({number(i),
                        text(pair.first.names[static_cast<std::size_t>(i - 1)]),
                        number(it.compared),
                        number(it.differences),
                        number(it.first_wrong),
                        number(it.second_wrong),
                        number(it.both_wrong),
                        {percent_text(it.differences, it.compared), true}});
    }
    return rows;
}

// The rate is a keyer's wrong entries against all that keyer's entries, where by_item sets
// differences against comparisons.
std::vector<ReportRow> by_keyer(const VerifyTally& t) {
    std::vector<ReportRow> rows = {{label("入力者"), label("入力数"), label("誤り"), label("誤り率(%)")}};
    for (const KeyerTally& k : t.keyers)
        rows.push_back({text(k.name), number(k.keyed), number(k.wrong), {percent_text(k.wrong, k.keyed), true}});
    return rows;
}

// The listing's lines in the form of the file the mode writes (CSV, else text, which is the printer's too),
// put together at once from their cells.
struct ListingCell {
    // A view only: the bytes behind it must last until listing_line has copied them.
    std::string_view text;
    bool number = false;
};
// The widths are filled for CSV too, since copy_listing needs them to print CSV lines as aligned
// text.
struct ListingForm {
    bool csv = false;
    std::vector<std::size_t> widths;  // the heading's, for the text form
};

// The line in room (grown as needed, never shrunk, so that a pass of lines allocates once), its bytes
// written in place.
std::string_view listing_line(std::string& room, const ListingForm& form, std::initializer_list<ListingCell> cells) {
    // First an upper bound for the whole line, so that the second loop can write without checking
    // the room. Every cell is given 2 bytes for a separator, though the first has none and CSV
    // needs one.
    std::size_t most = 0, c = 0;
    for (const ListingCell& cell : cells) {
        const std::size_t w = c < form.widths.size() ? form.widths[c] : 0;
        most += 2 + (form.csv ? csv_value_room(cell.text.size()) : std::max(w, cell.text.size()));
        ++c;
    }
    // The room may be longer than the line, so callers must use the returned view, which holds
    // until the next call with the same room.
    if (room.size() < most) room.resize(most);
    char* const start = room.data();
    char* out = start;
    c = 0;
    for (const ListingCell& cell : cells) {
        if (c > 0) out = form.csv ? std::copy_n(",", 1, out) : std::copy_n("  ", 2, out);
        if (form.csv) {
            // The same flag as in report_csv_line, so the heading and the listing's lines follow
            // one rule: a number is treated as text when it is empty.
            out = put_csv_value(out, cell.text, !cell.number || cell.text.empty());
        } else {
            const std::size_t w = c < form.widths.size() ? form.widths[c] : 0;
            // At width 5 the number 12 gets three spaces before it and the text "ab" three after
            // it; a value wider than its column gets none. A text in the last column is not
            // padded, so it leaves no trailing spaces.
            const std::size_t pad = w > cell.text.size() ? w - cell.text.size() : 0;
            if (cell.number) out = std::fill_n(out, pad, ' ');
            out = std::copy(cell.text.begin(), cell.text.end(), out);
            if (!cell.number && c + 1 < cells.size()) out = std::fill_n(out, pad, ' ');
        }
        ++c;
    }
    return {start, static_cast<std::size_t>(out - start)};
}

// The listing the pass put into the work file, to the outputs: its bytes copied into the file, its lines
// printed (from the CSV form when the file takes it: mode 4).
bool copy_listing(ReportRun& run, const ListingForm& form, const std::string& work) {
    const ReportRow heading = listing_heading();
    run.emit(heading, form.widths);
    DosFile in;
    if (file_open(in, work, OpenMode::read) != io::ok) return false;
    bool ok = true;
    // The work file already holds its lines in the result file's form, so they are copied in
    // blocks of 64 KB without being parsed.
    if (mode_writes_file(run.out.mode) && run.ok) {
        std::vector<char> block(64 * 1024);
        for (;;) {
            std::size_t got = 0;
            if (file_read(in, block.data(), block.size(), got) != io::ok) ok = false;
            // A good read of 0 bytes is the end of the work file.
            if (!ok || got == 0) break;
            if (file_write(run.file, block.data(), got) != io::ok) run.ok = false;
        }
    }
    if (ok && mode_prints(run.out.mode)) {
        // The copy above leaves the position at the end, so printing has to start over from the
        // first byte.
        ok = file_seek(in, 0) == io::ok;
        std::string line;
        int rc = io::ok;
        while (ok && (rc = file_read_line(in, line, 8 * 1024)) == io::ok) {
            if (form.csv) {
                // A CSV line is taken apart into cells again and laid out by the heading's widths.
                // CSV does not tell which cells are numbers, so listing_number says it by column.
                ReportRow row;
                CsvReader reader;
                reader.source.memory = line;
                start_csv_reader(reader);
                for (std::size_t c = 0;; ++c) {
                    std::string raw;
                    const FieldEnd end = read_csv_field(reader, raw);
                    row.push_back({std::move(raw), c < std::size(listing_number) && listing_number[c]});
                    // Only a comma promises a further field; the end of the line or any other
                    // ending finishes the row.
                    if (end != FieldEnd::comma) break;
                }
                line = report_text_line(row, form.widths);
            }
            print_text(line + "\r\n");
        }
        // Reading past the end is the one proper way out of the loop; any other status means that
        // the listing was cut short.
        ok = ok && rc == io::read_past_end;
    }
    close_quietly(in);
    return ok;
}

// The pass with the listing written to the work file as it is found.
PassEnd list_and_count(const VerifyJob& job, const VerifyPair& pair, const PassIndex& index, const ListingForm& form,
                       DosFile& work, VerifyTally& tally, PassFailure& failure, bool& work_ok) {
    DosFile journal;  // the decisions' typed values are read back from their lines
    // Without the journal the pass still runs: fd -1 keeps the listing from looking up typed
    // values, and B's present value is shown in their place.
    if (file_open(journal, job.journal_path, OpenMode::read) != io::ok) journal.fd = -1;
    std::string line, journal_line;
    JournalScratch scratch;
    auto put = [&](std::initializer_list<ListingCell> cells) {
        const std::string_view text = listing_line(line, form, cells);
        // After a failed write nothing more is written, but true is still returned, so the pass
        // runs to its end and write_report gives the message.
        if (work_ok) work_ok = file_write_line(work, text) == io::ok;
        return true;
    };
    // A buffer for each number, because the views of one line are all in use at once. The longest
    // 32-bit number takes 11 characters with its sign, so 12 suffice.
    char first_id[12], second_id[12], item_text[12];
    auto id_text = [](char* buffer, std::int32_t id) {
        // ID 0 stands for "not in this set" and gives an empty cell.
        if (id <= 0) return std::string_view();
        return std::string_view(buffer, static_cast<std::size_t>(std::to_chars(buffer, buffer + 12, id).ptr - buffer));
    };
    // A line about a whole record: item, both values and the final value stay empty, and the
    // judgement says what happened.
    auto record = [&](std::string_view key, std::int32_t a, std::int32_t b, std::string_view what) {
        return put(
            {{key}, {id_text(first_id, a), true}, {id_text(second_id, b), true}, {{}, true}, {}, {}, {what}, {}});
    };
    TallyListing listing;
    listing.difference = [&](const PairRecords& p, int item, FieldState state, const DecisionEntry* last) {
        const auto i = static_cast<std::size_t>(item);
        // The typed value: B's own while the field is open, and after decision 2 (it was right and stays);
        // else read back from the decision's line.
        std::string_view typed = (*p.second)[i];
        JournalView decided;
        // The state is tested first because last may be followed only for a decided field. If the
        // line cannot be read back, typed keeps B's value.
        if (state == FieldState::decided && last->decision != 2 && last->line >= 0 && journal.fd >= 0 &&
            read_journal_line_at(journal, last->line, journal_line, scratch, decided))
            typed = decided.typed;
        const std::string& said = judgement(state, last);
        return put({{p.key},
                    {id_text(first_id, p.first_id), true},
                    {id_text(second_id, p.second_id), true},
                    {id_text(item_text, item), true},
                    {(*p.first)[i]},
                    {typed},
                    {said},
                    {state == FieldState::open ? std::string_view() : (*p.second)[i]}});
    };
    static const std::string& unverified = sj("未照合");
    listing.unverified = [&](std::int32_t id, std::string_view key) { return record(key, id, 0, unverified); };
    listing.second_only = [&](std::int32_t id, std::string_view key, const RecordFields&, const DecisionEntry* last) {
        // No decision yet reads as unresolved, decision 1 as kept, any other as dropped.
        const char* what = last == nullptr ? "未解決" : last->decision == 1 ? "残す" : "捨てる";
        return record(key, 0, id, sj("1回目にないデータ ") + sj(what));
    };
    listing.key_problem = [&](int set, std::int32_t id, std::string_view key, KeyProblem problem) {
        return record(key, set == 1 ? id : 0, set == 2 ? id : 0, key_problem_text(problem));
    };
    TallyProgress progress;
    start_pass(progress);
    const auto poll = [&](std::int32_t id) {
        // The ID's text is made only when a poll is due, which spares most records the conversion.
        return poll_due(progress) && poll_for_escape(progress, left + 1, position_row, "ID " + std::to_string(id));
    };
    const PassEnd end = tally_pass(job, pair, index, tally, listing, poll, failure);
    if (journal.fd >= 0) close_quietly(journal);
    return end;
}

// A result file that is one of the verification's own files is refused before anything is touched.
bool refused(const std::string& result, const VerifyJob& job, const VerifyPair& pair) {
    for (const std::string& own :
         {pair.first_files.data_file, pair.first_files.pointer_file, pair.second_path, job.journal_path})
        if (same_host_file(result, own)) {
            show_error(msg::result_create_failed, box_wait_key, "");
            return true;
        }
    return false;
}

// The pass ends before the result file gets its first line, because the totals stand above the
// listing; until then the listing waits in the work file.
void write_report(VerifyJob& job, ReportRun& run) {
    VerifyPair pair;
    if (!open_pair(job.settings, LockKind::shared, pair)) return;
    if (mode_writes_file(run.out.mode) && (refused(run.out.result_file, job, pair) || !truncate_result_file(run.out)))
        return;
    PassIndex index;
    PassFailure failure;
    VerifyTally tally;
    const std::string& work = program().env.work_file;
    DosFile listing;
    bool work_ok = file_create(listing, work) == io::ok;
    open_working_notice();
    const ListingForm form{mode_writes_csv(run.out.mode), column_widths({listing_heading()})};
    PassEnd end = build_indexes(pair, job.settings, index, failure);
    // If the work file could not be created the pass is skipped, and the message for it comes
    // below.
    if (end == PassEnd::done && work_ok) end = list_and_count(job, pair, index, form, listing, tally, failure, work_ok);
    // The work file is closed before copy_listing opens it for reading; a failed close counts as a
    // failed write.
    if (listing.fd >= 0 && file_close(listing) != io::ok) work_ok = false;
    release_indexes(index);
    close_working_notice(end == PassEnd::done ? 1 : 0);
    // A failed read is reported before a failed work file, and a pass stopped by the user ends
    // without a message or a report.
    if (end == PassEnd::failed) {
        report_pass_failure(pair, failure);
    } else if (!work_ok) {
        show_error(msg::work_create_failed, box_wait_key, "");
    } else if (end == PassEnd::done) {
        // If the file does not open, the tables can still be printed; run.ok carries the failure
        // to the message at the end.
        if (mode_writes_file(run.out.mode))
            run.ok = file_open(run.file, run.out.result_file, OpenMode::read_write) == io::ok;
        run.table(heading(pair));
        run.table(totals(tally));
        run.table(by_item(pair, job, tally));
        run.table(by_keyer(tally));
        if (!copy_listing(run, form, work)) run.ok = false;
        if (mode_prints(run.out.mode)) send_to_printer(program().site.pcode[9]);
        if (run.file.fd >= 0 && file_close(run.file) != io::ok) run.ok = false;
        if (!run.ok) show_error(msg::result_write_failed, box_wait_key, "");
    }
    // Reached however the pass ended, so the listing does not stay behind; the early returns above
    // come before the file is created.
    ignore_status(delete_file(work));
}

}  // namespace

std::string report_csv_line(const ReportRow& row) {
    std::string line;
    for (std::size_t c = 0; c < row.size(); ++c) {
        if (c > 0) line += ',';
        line += csv_value(row[c].text, !row[c].number || row[c].text.empty());
    }
    return line;
}

// The columns are parted by two spaces. With widths 4 and 3, the text "ab" and the number 7 give
// "ab", four spaces, then two more and "7".
std::string report_text_line(const ReportRow& row, const std::vector<std::size_t>& widths) {
    std::string line;
    for (std::size_t c = 0; c < row.size(); ++c) {
        if (c > 0) line += "  ";
        const std::size_t w = c < widths.size() ? widths[c] : 0;
        const std::string& t = row[c].text;
        const std::string pad(w > t.size() ? w - t.size() : 0, ' ');
        line += row[c].number ? pad + t : t + (c + 1 < row.size() ? pad : std::string());
    }
    return line;
}

// Widths are counted in bytes, and rows may differ in length: rows of "ab", "c" and of "abcd" give
// 4 and 1.
std::vector<std::size_t> column_widths(const std::vector<ReportRow>& rows) {
    std::vector<std::size_t> widths;
    for (const ReportRow& r : rows) {
        if (widths.size() < r.size()) widths.resize(r.size(), 0);
        for (std::size_t c = 0; c < r.size(); ++c) widths[c] = std::max(widths[c], r[c].text.size());
    }
    return widths;
}

// Two decimals: 1 of 3 gives 33.33. A whole of 0 gives 0.00, so nothing is divided by zero.
std::string percent_text(std::int64_t part, std::int64_t whole) {
    char t[32];
    std::snprintf(t, sizeof t, "%.2f",
                  whole > 0 ? 100.0 * static_cast<double>(part) / static_cast<double>(whole) : 0.0);
    return t;
}

void run_verify_report(VerifyJob& job) {
    ui().help_page = verify_help::report;
    open_window(left, top, right, bottom, sj(" 照合結果の出力 "), "", 1);
    ReportRun run;
    // The output is asked for only once the work file has passed its check, and the printer is
    // checked only when the chosen mode prints. Giving up at either question leads straight to
    // closing the window.
    if (check_work_file() && ask_output(run.out, "VERIFY", verify_help::report)) {
        if (mode_prints(run.out.mode)) check_printer();
        write_report(job, run);
    }
    close_window();
}

}  // namespace talyx
