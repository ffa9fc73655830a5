// The search of the entry screen (f6, f7): the dialog of its settings and the pass over the records
// through the streaming reader, which reads one item of each record and stops at the record's end.
#include <limits>
#include <string>

#include "datastore/data_file.h"
#include "datastore/record_stream.h"
#include "datastore/store_state.h"
#include "entry/record_ops.h"
#include "jobkit/read_status.h"
#include "jobkit/tab_number.h"
#include "machine/console_driver.h"
#include "text/number_text.h"
#include "text/sjis.h"
#include "text/text_utils.h"
#include "ui/choose_in_line.h"
#include "ui/keys.h"
#include "ui/line_editor.h"
#include "ui/message_box.h"
#include "ui/screen.h"
#include "ui/ui_state.h"

namespace talyx {

namespace {

// The sentinel of a value that is no number; a search text that is no number counts as 0.
constexpr double no_number = -2147483648.0;

double number_or(std::string_view text, double otherwise) {
    double value = 0;
    return tab_number(text, value) ? value : otherwise;
}

bool number_matches(int method, std::string_view value, double wanted) {
    const double v = number_or(value, no_number);
    return method == 4 ? v >= wanted : v < wanted;
}

const std::string& method_line() {
    static const std::string line = sj("1含有 2一致 3先頭一致 4以上[数値] 5未満[数値]");
    return line;
}

// Which row the check sends the dialog back to (0: every setting is in range).
int failed_row(const SearchSettings& s) {
    if (s.item < 1 || s.item > store().definition.item_count) return 1;
    if (s.text.empty()) return 2;
    if (s.start_id < 1 || s.start_id > count_records()) return 3;
    return 0;
}

// The dialog's loop over its four rows: true when the user asked for the search and the checks passed.
bool edit_settings(SearchSettings& s) {
    const std::string keys =
        exit_keys({key_text_of(key::ctrl_x), key_text_of(key::down), key_text_of(key::ctrl_e), key_text_of(key::up)});
    int row = 1;
    for (;;) {
        std::string result;
        switch (row) {
            case 1: s.item = int_value(edit_line(31, 11, std::to_string(s.item), 10, 1, keys, result), 0); break;
            case 2: s.text = edit_line(31, 12, s.text, 49, 1, keys, result); break;
            case 3:
                s.start_id = int_value(edit_line(31, 13, std::to_string(s.start_id), 10, 1, keys, result), 0);
                break;
            default: choose_in_line(25, 14, method_line(), s.method, keys, result); break;
        }
        if (result_key_is(result, kt_escape)) return false;
        if (result_key_is(result, kt_return) && row == 4) {
            row = failed_row(s);
            if (row == 0) return true;
            beep(-30);
        } else if (result_key_is(result, key_text_of(key::up)) || result_key_is(result, key_text_of(key::ctrl_e))) {
            if (row > 1) --row;
        } else if (row < 4) {  // RETURN, DOWN or CTRL+X
            ++row;
        }
    }
}

// What the reader's workers need to test a record: the settings, copied before the pass. On a cache line
// of its own: the workers read it at every record, and the pass's own variables beside it on the stack
// change at every record.
struct alignas(64) MatchTest {
    int item = 1;
    int method = 1;
    std::string_view text;
    double wanted = 0;  // methods 4 and 5: the text as a number
};

bool record_matches(const MatchTest& t, std::string_view value) {
    return t.method == 4 || t.method == 5 ? number_matches(t.method, value, t.wanted)
                                          : value_matches(t.method, value, t.text);
}

// The test of one record as the line the workers build: one byte, 1 for a match. It is pure: it reads
// only the record's field and the MatchTest, and writes only that byte.
char* build_match(char* out, const std::string_view* field, std::int32_t, const void* context) {
    const auto& t = *static_cast<const MatchTest*>(context);
    *out = record_matches(t, field[t.item]) ? 1 : 0;
    return out + 1;
}

// A match becomes the record on screen with the searched item; without one the record on screen stays
// as it is, not read again.
void show_outcome(EntryState& state, SearchEnd end, std::int32_t found) {
    if (end == SearchEnd::found) {
        state.current_id = found;
        state.current_item = state.search.item;
    } else {
        state.reload = false;
    }
}

}  // namespace

bool value_matches(int method, std::string_view value, std::string_view text) {
    switch (method) {
        case 1: return find_text(text, value, 1) > 0;
        case 2: return value == text;
        case 3: return find_text(text, value, 1) == 1;
        case 4:
        case 5: return number_matches(method, value, number_or(text, 0));
        default: return false;
    }
}

SearchEnd search_records(const SearchSettings& s, std::int32_t start_id, std::int32_t& found_id) {
    const std::int32_t count = count_records();
    if (s.item < 1 || s.item > store().definition.item_count || start_id < 1 || start_id > count || s.text.empty())
        return SearchEnd::refused;
    RecordStream stream;
    if (!open_record_stream(stream)) return SearchEnd::unread;
    stream_only_fields(stream, {s.item});
    const bool numbers = s.method == 4 || s.method == 5;
    const MatchTest test{s.item, s.method, s.text, numbers ? number_or(s.text, 0) : 0};
    // The workers test the records they scan; the pass tests the others itself.
    stream_build_lines(stream, {build_match, &test, 1, true, 1});
    SearchEnd end = SearchEnd::none;
    for (std::int32_t id = start_id; id <= count; ++id) {
        std::int32_t length = 0;
        const int status = stream_record(stream, id, length);
        if (status == record_status::not_at_record_start) continue;  // no record there: no match
        if (status != record_status::read) {
            stream_build_lines(stream, {});
            close_record_stream(stream);
            report_read_status(status, sj("データが読み込めません。"));
            return SearchEnd::failed;
        }
        const std::string_view tested = stream_line(stream);
        if (tested.empty() ? record_matches(test, stream_field(stream, s.item)) : tested[0] != 0) {
            found_id = id;
            end = SearchEnd::found;
            break;
        }
    }
    stream_build_lines(stream, {});
    close_record_stream(stream);
    if (end == SearchEnd::none) {
        char mode = box_notice;
        message_box(sj("みつかりません"), mode);
        redraw_shades();
    }
    return end;
}

void search_dialog(EntryState& state) {
    ui().help_page = 11;
    SearchSettings& s = state.search;
    open_window(15, 10, 70, 15, sj(" データ検索 "), "", 1);
    set_text_attr(COLOR(colour_window));
    write_text(16, 11, sj("項 目 番 号  = ") + std::to_string(s.item));
    write_text(16, 12, sj("検索 データ  = ") + s.text);
    write_text(16, 13, sj("検索開始ＩＤ = ") + std::to_string(s.start_id));
    write_text(16, 14, sj("検索方法 "));
    int shown = s.method + 100;
    std::string unused;
    choose_in_line(25, 14, method_line(), shown, "", unused);
    const bool go = edit_settings(s);
    set_text_attr(COLOR(colour_text));
    close_window();
    redraw_shades();
    std::int32_t found = 0;
    const SearchEnd end = go ? search_records(s, s.start_id, found) : SearchEnd::refused;
    show_outcome(state, end, found);
}

void repeat_search(EntryState& state) {
    ui().help_page = 11;
    std::int32_t found = 0;
    if (state.current_id == std::numeric_limits<std::int32_t>::max()) {
        show_outcome(state, SearchEnd::refused, found);
        return;
    }
    const SearchEnd end = search_records(state.search, state.current_id + 1, found);
    show_outcome(state, end, found);
}

}  // namespace talyx
