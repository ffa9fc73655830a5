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

// The ID right-aligned in 8 columns and "] " at out (int_text(id, 8) without its allocations): the end.
char* put_id(char* out, std::int32_t id) {
    char digits[12];
    int n = 0;
    auto v = static_cast<std::uint32_t>(id);
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    for (int k = n; k < 8; ++k) *out++ = ' ';
    while (n > 0) *out++ = digits[--n];
    *out++ = ']';
    *out++ = ' ';
    return out;
}

// Prints the groups; false when ESC or a failure ended the listing.
bool print_groups(RecordStream& stream, const ListingRange& r, PrintRun& run) {
    const int n = store().definition.item_count;
    TallyProgress progress;
    start_pass(progress);
    std::string line;
    // A record's line: the ID (12 bytes at most with its "] ") and the columns of a group.
    const std::size_t row_bytes = 12 + static_cast<std::size_t>(r.columns) * static_cast<std::size_t>(r.data_width + 1);
    for (int group_start = 0; group_start < n; group_start += r.columns) {
        const int last_item = std::min(n, group_start + r.columns);
        if (poll_due(progress) && poll_for_escape(progress, 8, 17, "")) return false;
        line.assign(10, ' ');
        for (int k = group_start + 1; k <= last_item; ++k)
            append_listing_name(line, fetch_text(store().item_names, k), r.data_width);
        if (!print_line(run, line)) return false;
        std::vector<int> slots;
        for (int k = group_start + 1; k <= last_item; ++k) slots.push_back(k);
        stream_only_fields(stream, slots);
        for (std::int32_t id = r.first_id; id <= r.last_id; ++id) {
            if (poll_due(progress) && poll_for_escape(progress, 8, 17, "")) return false;
            std::int32_t length = 0;
            const int status = stream_record(stream, id, length);
            if (status != record_status::read) {
                ignore_status(send_run(run));
                report_read_status(status, sj("データが読み込めません。"));
                return false;
            }
            char* out = put_id(begin_line(run, row_bytes), id);
            for (int k = group_start + 1; k <= last_item; ++k)
                out = put_listing_value(out, stream_field(stream, k), r.data_width);
            if (!end_line(run, out)) return false;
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
