// The listing of an ID range: the item values in fixed-width columns, in as many column groups as the
// printer width needs, each group with its heading and every record of the range. Records come through
// the streaming reader; the lines go to the printer in runs.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "datastore/data_file.h"
#include "datastore/definition.h"
#include "datastore/record_stream.h"
#include "datastore/store_state.h"
#include "entry/printing_internal.h"
#include "jobkit/read_status.h"
#include "jobkit/tally_progress.h"
#include "machine/console_driver.h"
#include "program/messages.h"
#include "program/printer_output.h"
#include "program/program_state.h"
#include "text/number_text.h"
#include "text/sjis.h"
#include "text/text_utils.h"
#include "ui/keys.h"
#include "ui/line_editor.h"
#include "ui/screen.h"

namespace talyx {

namespace {

// One prompt of the listing's window, read as a whole decimal number; false on ESC.
bool ask_number(int label_col, int row, const char* label, int field_col, int width, std::int32_t& value) {
    put_text(label_col, row, sj(label));
    std::string result;
    const std::string typed = edit_line(field_col, row, std::to_string(value), width, 1, "", result);
    if (result_key_is(result, kt_escape)) return false;
    value = int_value(typed, 1);
    return true;
}

// The four prompts and the limits: false when the job ends here (ESC, a range that is empty, a printer
// width that leaves no room for one item column).
bool ask_listing(ListingRange& r, std::int32_t count) {
    std::int32_t first = 1, last = count, data = 7, printer = program().site.printer_width;
    if (!ask_number(8, 13, "最初のＩＤ = ", 21, 10, first) || !ask_number(30, 13, "最後のＩＤ = ", 43, 10, last) ||
        !ask_number(8, 15, "データ 幅  = ", 21, 2, data) || !ask_number(28, 15, "プリンター幅 = ", 43, 3, printer))
        return false;
    if (last < first) return false;
    r.first_id = std::max(first, 1);
    r.last_id = std::min(last, count);
    r.data_width = std::max<std::int32_t>(data, 1);
    if (printer < 1 || printer < r.data_width + 12) return false;  // no item column would fit
    r.printer_width = printer;
    r.columns = (r.printer_width - 11) / (r.data_width + 1);
    return true;
}

// The ID column of the listing's lines: the ID right-aligned in 8 columns (wider when it has more digits,
// as int_text(id, 8)) and "] ", counted on from line to line instead of written afresh.
class IdColumn {
public:
    explicit IdColumn(std::int32_t id) {
        std::memset(text, ' ', sizeof text);
        int at = digits_end;
        auto v = static_cast<std::uint32_t>(id);
        do {
            text[--at] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v != 0);
        first = std::min(at, digits_end - 8);
        text[digits_end] = ']';
    }
    // The next ID's text.
    void count_on() {
        int at = digits_end - 1;
        while (text[at] == '9') text[at--] = '0';
        text[at] = text[at] == ' ' ? '1' : static_cast<char>(text[at] + 1);
        first = std::min(first, at);
    }
    // Writes the column at out (16 bytes of room) and gives its end.
    char* put(char* out) const {
        std::memcpy(out, text + first, 16);
        return out + (digits_end + 2 - first);
    }

private:
    static constexpr int digits_end = 12;  // 32-bit IDs have at most 10 digits
    char text[32];                         // the column from first to digits_end + 2, then bytes to copy along
    int first = 0;
};

// What the reader's workers need to build the columns of a group: its items, the width and the printer's
// switches, copied before the pass. On a cache line of its own: the workers read it at every record, and
// the listing's own variables beside it on the stack change at every record.
struct alignas(64) ListingColumns {
    int first_item = 1, last_item = 0;
    int width = 7;
    std::string to_double, to_single;
    std::size_t bytes = 0;  // the columns' Shift-JIS bytes
    std::size_t room = 0;   // the most they take in the printer's form
};

// The group's columns of a record in the printer's form at out (a line of double-width characters goes
// through put_printer_text). It is pure: it reads only the record's fields and the ListingColumns, and
// writes only the columns at out; the listing also builds the records the workers left with it.
char* build_columns(char* out, const std::string_view* field, std::int32_t, const void* context) {
    const auto& c = *static_cast<const ListingColumns*>(context);
    char* end = out;
    for (int k = c.first_item; k <= c.last_item; ++k) end = put_listing_value(end, field[k], c.width);
    std::uint64_t high = 0;  // the bytes' high bits, eight at a time
    const auto n = static_cast<std::size_t>(end - out);
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, out + i, 8);
        high |= word;
    }
    for (; i < n; ++i) high |= static_cast<std::uint8_t>(out[i]);
    if ((high & 0x8080808080808080ull) == 0) return end;
    // A copy of the Shift-JIS bytes, one per thread (the workers' and the listing's), kept from record to
    // record; each line writes it afresh before it reads it.
    thread_local std::string sjis;
    sjis.assign(out, n);
    return put_printer_text(out, sjis, c.to_double, c.to_single);
}

// Prints the groups; false when ESC or a failure ended the listing.
bool print_groups(RecordStream& stream, const ListingRange& r, PrintRun& run) {
    const int n = store().definition.item_count;
    TallyProgress progress;
    start_pass(progress);
    std::string line;
    ListingColumns columns;
    columns.width = r.data_width;
    columns.to_double = program().site.pcode[1];
    columns.to_single = program().site.pcode[2];
    columns.bytes = static_cast<std::size_t>(r.columns) * static_cast<std::size_t>(r.data_width + 1);
    columns.room = printer_text_room(columns.bytes, columns.to_double, columns.to_single);
    // The workers build the columns of the records they scan; none once the listing is over.
    struct ColumnsAhead {
        RecordStream& stream;
        ~ColumnsAhead() { stream_build_lines(stream, {}); }
    } ahead{stream};
    for (int group_start = 0; group_start < n; group_start += r.columns) {
        const int last_item = std::min(n, group_start + r.columns);
        if (poll_due(progress) && poll_for_escape(progress, 8, 17, "")) return false;
        line.assign(10, ' ');
        for (int k = group_start + 1; k <= last_item; ++k)
            append_listing_name(line, fetch_text(store().item_names, k), r.data_width);
        if (!print_line(run, line)) return false;
        std::vector<int> slots;
        for (int k = group_start + 1; k <= last_item; ++k) slots.push_back(k);
        stream_build_lines(stream, {});  // the columns change while no block is built with them
        columns.first_item = group_start + 1;
        columns.last_item = last_item;
        stream_only_fields(stream, slots);
        stream_build_lines(stream, {build_columns, &columns, columns.room, true, columns.bytes});
        IdColumn id_column(r.first_id);
        for (std::int32_t id = r.first_id; id <= r.last_id; ++id, id_column.count_on()) {
            if (poll_due(progress) && poll_for_escape(progress, 8, 17, "")) return false;
            std::int32_t length = 0;
            const int status = stream_record(stream, id, length);
            if (status != record_status::read) {
                ignore_status(send_run(run));
                report_read_status(status, sj("データが読み込めません。"));
                return false;
            }
            // The ID (12 bytes at most with its "] ") and the group's columns.
            char* out = id_column.put(begin_line(run, 16 + columns.room));
            if (const std::string_view built = stream_line(stream); !built.empty()) {
                std::memcpy(out, built.data(), built.size());
                out += built.size();
            } else {
                out = build_columns(out, stream.field.data(), length, &columns);
            }
            if (!end_printed_line(run, out)) return false;
        }
        if (!print_line(run, "")) return false;
    }
    return true;
}

}  // namespace

void print_listing(const ListingRange& range) {
    RecordStream stream;
    if (!open_record_stream(stream)) {
        show_error(msg::data_file_not_opened, box_notice, "");
        return;
    }
    if (printer_taken()) {
        put_text(8, 17, printing_notice());
        PrintRun run;
        ignore_status(print_groups(stream, range, run));
        end_page(run);
    }
    close_record_stream(stream);
}

void append_listing_name(std::string& line, std::string_view name, int width) {
    const std::string cell = cut_text(name, static_cast<std::size_t>(width));
    line += cell;
    line.append(static_cast<std::size_t>(width + 1) - cell.size(), ' ');
}

char* put_listing_value(char* out, std::string_view value, int width) {
    const auto w = static_cast<std::size_t>(width);
    std::size_t kept = value.size();
    std::string_view mark;
    if (value.size() > w) {
        const bool splits = char_kind(value, width) == 2;  // the cut would split a double-width character
        kept = splits ? w - 2 : w - 1;
        mark = splits ? std::string_view("_<") : std::string_view("<");
    }
    if (kept > 0) std::memcpy(out, value.data(), kept);  // an empty value's view may hold no pointer
    if (!mark.empty()) std::memcpy(out + kept, mark.data(), mark.size());
    std::memset(out + kept + mark.size(), ' ', w + 1 - kept - mark.size());
    return out + w + 1;
}

void print_data() {
    const std::int32_t count = count_records();
    if (count == 0) {
        show_error(msg::data_file_empty, box_notice, "");
        return;
    }
    open_window(6, 10, 70, 18, "", "", 1);
    put_text(8, 11, sj("データを印刷します。"));
    ListingRange range;
    if (ask_listing(range, count)) {
        set_cursor(0);
        put_text(8, 17, printer_prompt());
        if (wait_key() != key::esc) print_listing(range);
    }
    close_window();
}

}  // namespace talyx
