// The help viewer: the help file's index and pages, and the help window with its text and menu pages.
#include "program/help_viewer.h"

#include <algorithm>

#include "dos/dos_files.h"
#include "machine/console_driver.h"
#include "machine/memory_budget.h"
#include "program/program_files.h"
#include "text/number_text.h"
#include "text/sjis.h"
#include "text/text_utils.h"
#include "ui/keys.h"
#include "ui/menu.h"
#include "ui/message_box.h"
#include "ui/screen.h"
#include "ui/ui_state.h"

namespace talyx {
namespace {

// The index is read from the first bytes of the file; a header needs far fewer.
constexpr std::size_t index_bytes = 4096;
constexpr int max_digits = 9;
// The widest menu that stays inside the help window's frame.
constexpr int max_menu_width = 66;

void notice(std::string_view text) {
    char mode = box_notice;
    message_box(text, mode);
}

bool is_separator(char c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t'; }

bool starts_with_page_end(std::string_view line) { return line.substr(0, 2) == "/P"; }

// The help window: columns 5-76, rows 3-17 on a 20-row screen, else 5-22; the last row is the footer.
struct HelpWindow {
    int top = 0, bottom = 0;
    int text_rows() const { return bottom - top; }
};

HelpWindow help_window() {
    if (ui().screen_lines <= 20) return {3, 17};
    return {5, 22};
}

std::string help_footer() {
    const std::string gap(1, '\x01');
    return std::string(15, '\x01') + sj("↑↓:スクロ－ル") + gap + sj("R.UP:次頁") + gap + sj("R.DOWN:前頁") + gap +
           sj("BS:第１頁") + gap + sj("ESC:終了");
}

void blank_text_rows(const HelpWindow& w) {
    screen_rect(5, w.top, 76, w.bottom - 1, rect_fill_codes, 32);
    screen_rect(5, w.top, 76, w.bottom - 1, rect_fill_attrs, COLOR(colour_window));
}

void draw_text(const HelpWindow& w, const HelpPage& page, int lines, int first) {
    screen_rect(5, w.top, 76, w.bottom - 1, rect_fill_codes, 32);
    for (int r = 0; r < w.text_rows() && first + r <= lines; ++r)
        put_text(6, w.top + r, page.lines[static_cast<std::size_t>(first + r)]);
}

// A text page until a key changes the page: the next page number, or 0 to end help.
int run_text_page(const HelpWindow& w, const HelpPage& page, int number, int count) {
    const int lines = help_text_lines(page);
    int first = 1;
    draw_text(w, page, lines, first);
    for (;;) {
        int code = 0;
        std::string key_text;
        std::uint8_t ch = 0;
        read_key(code, key_text, ch);
        if (code == key::esc) return 0;
        if (code == key::roll_up) return std::min(number + 1, count);
        if (code == key::roll_down) return std::max(number - 1, 1);
        if (code == key::bs) return 1;
        if ((code == key::up || code == key::ctrl_e) && first > 1) {
            draw_text(w, page, lines, --first);
        } else if ((code == key::down || code == key::ctrl_x) && first + w.text_rows() - 1 < lines) {
            draw_text(w, page, lines, ++first);
        } else {
            drop_function_key_letter(key_text);
        }
    }
}

// The page a topic leads to: the number after its last "/"; 0 (help ends) when there is none or it is no
// page of the file.
int topic_page(std::string_view topic, int count) {
    const int slash = find_last("/", topic);
    if (slash == 0) return 0;
    const int page = int_value(topic.substr(static_cast<std::size_t>(slash)), 0);
    return page >= 1 && page <= count ? page : 0;
}

// A menu page: its topics in a menu centred in the window, chosen with the bar.
int run_menu_page(const HelpWindow& w, const HelpPage& page, int number, int count) {
    const int lines = help_text_lines(page);
    const std::string title = lines >= 2 ? page.lines[2] : std::string();
    ListBlock topics{""};
    int width = static_cast<int>(title.size());
    for (int i = 3; i <= lines; ++i) {
        topics.push_back(page.lines[static_cast<std::size_t>(i)]);
        width = std::max(width, static_cast<int>(topics.back().size()));
    }
    topics.push_back("");
    width = std::clamp(width, 2, max_menu_width);
    const int shown = std::min(w.text_rows() - 3, lines >= 3 ? lines - 2 : 0);
    const int left = (70 - width) / 2 + 5;
    int first = 1, current = 1;
    std::string result;
    const std::string exits = exit_keys({key_text_of(key::roll_up), key_text_of(key::roll_down), kt_bs}, mark_no_save);
    menu(left, w.top + 2, width, std::max(shown, 1), topics, 1, title, "", first, current, exits, result);
    redraw_shades();  // the menu's shade, taken off, leaves the help window's shade whole
    if (result_key_is(result, kt_escape)) return 0;
    if (result_key_is(result, kt_bs)) return 1;
    if (result_key_is(result, key_text_of(key::roll_up))) return std::min(number + 1, count);
    if (result_key_is(result, key_text_of(key::roll_down))) return std::max(number - 1, 1);
    return topic_page(topics[static_cast<std::size_t>(current)], count);
}

void show_page_status(const HelpWindow& w, int page, int count) {
    put_text(34, w.top - 1, sj("Page ") + int_text(page, 3) + " / " + int_text(count, 0) + "        ");
}

}  // namespace

bool parse_help_index(std::string_view head, std::int64_t file_size, HelpIndex& index) {
    std::array<std::int64_t, help_max_pages + 3> numbers{};
    std::size_t at = 0;
    int wanted = 1;  // N first, then N + 1 record numbers
    for (int n = 0; n < wanted; ++n) {
        while (at < head.size() && is_separator(head[at])) ++at;
        int digits = 0;
        std::int64_t value = 0;
        while (at < head.size() && head[at] >= '0' && head[at] <= '9') {
            if (++digits > max_digits) return false;
            value = value * 10 + (head[at++] - '0');
        }
        if (digits == 0 || (at < head.size() && !is_separator(head[at]))) return false;
        numbers[static_cast<std::size_t>(n)] = value;
        if (n == 0) {
            if (value < 1 || value > help_max_pages) return false;
            wanted = static_cast<int>(value) + 2;
        }
    }
    const int count = static_cast<int>(numbers[0]);
    const std::int64_t records_in_file = (file_size + help_record_bytes - 1) / help_record_bytes;
    for (int p = 1; p <= count + 1; ++p) {
        const std::int64_t r = numbers[static_cast<std::size_t>(p)];
        if (r > records_in_file || (p > 1 && r < numbers[static_cast<std::size_t>(p - 1)])) return false;
        index.record[static_cast<std::size_t>(p)] = static_cast<std::int32_t>(r);
    }
    index.count = count;
    return true;
}

void split_help_page(std::string_view bytes, HelpPage& page) {
    page.lines.assign(help_max_lines + 2, "");
    page.count = 0;
    std::string line;
    auto take = [&] {
        page.lines[static_cast<std::size_t>(++page.count)] = whole_chars(cut_text(line, help_line_bytes));
        const bool end = starts_with_page_end(line);
        line.clear();
        return !end && page.count < help_max_lines;
    };
    for (char c : bytes) {
        if (c == '\n') continue;
        if (c != '\r') {
            line += c;
            continue;
        }
        if (!take()) return;
    }
    if (!line.empty()) take();
}

bool is_menu_page(const HelpPage& page) { return page.count >= 1 && page.lines[1] == "/MENU"; }

int help_text_lines(const HelpPage& page) {
    for (int i = 1; i <= page.count; ++i)
        if (starts_with_page_end(page.lines[static_cast<std::size_t>(i)])) return i - 1;
    return page.count;
}

bool load_help_index(HelpIndex& index) {
    index = HelpIndex{};
    index.path = find_own_file(OwnFile::help);
    bool ok = false;
    if (index.path.empty()) {
        notice(sj("ヘルプファイルがみつかりません。"));
    } else {
        DosFile f;
        std::int64_t size = 0;
        std::string head(index_bytes, '\0');
        std::size_t got = 0;
        ok = file_open(f, index.path, OpenMode::read) == io::ok && file_length(f, size) == io::ok &&
             file_read(f, head.data(), head.size(), got) == io::ok;
        close_quietly(f);
        head.resize(got);
        ok = ok && parse_help_index(head, size, index);
        if (!ok) notice(sj("ヘルプファイルが変です。"));
    }
    redraw_shades();
    return ok;
}

bool load_help_page(int page, const HelpIndex& index, HelpPage& buffer) {
    buffer.lines.assign(help_max_lines + 2, "");
    buffer.count = 0;
    if (page < 1 || page > index.count) return false;
    const std::int64_t from = std::int64_t{index.record[static_cast<std::size_t>(page)]} * help_record_bytes;
    const std::int64_t to = std::int64_t{index.record[static_cast<std::size_t>(page + 1)]} * help_record_bytes;
    std::string bytes(static_cast<std::size_t>(to - from), '\0');
    std::size_t got = 0;
    DosFile f;
    const bool ok = file_open(f, index.path, OpenMode::read) == io::ok && file_seek(f, from) == io::ok &&
                    file_read(f, bytes.data(), bytes.size(), got) == io::ok;
    close_quietly(f);
    if (!ok) return false;
    bytes.resize(got);
    split_help_page(bytes, buffer);
    return true;
}

void show_help(int page) {
    if (page <= 0) return;
    HelpIndex index;
    if (!load_help_index(index) || page > index.count) return;
    if (!mem_take(help_buffer_bytes)) {
        notice(sj("メモリーが足りないのでヘルプ機能は使えません"));
        return;
    }
    const bool was_busy = ui().help_busy;
    ui().help_busy = true;
    const int saved_cursor = cursor_type();
    const HelpWindow w = help_window();
    open_window(5, w.top, 76, w.bottom, sj(" ＨＥＬＰ : 使用説明 "), help_footer(), 1);
    HelpPage buffer;
    while (page != 0) {
        blank_text_rows(w);
        set_cursor(0);
        put_text(34, w.top - 1, int_text(page, 2) + sj(" 頁目 読込み中    "));
        if (!load_help_page(page, index, buffer)) {
            notice(sj("ヘルプファイルが変です。"));
            break;
        }
        show_page_status(w, page, index.count);
        page = is_menu_page(buffer) ? run_menu_page(w, buffer, page, index.count)
                                    : run_text_page(w, buffer, page, index.count);
    }
    pop_shade();
    restore_area();
    redraw_shades();
    set_cursor(saved_cursor);
    mem_give(help_buffer_bytes);
    ui().help_busy = was_busy;
}

}  // namespace talyx
