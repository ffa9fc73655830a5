#include "ui/menu.h"

// The list menu: a window of items in one or more columns with a moving bar, hot keys, scrolling and
// exit keys.

#include "machine/console_driver.h"
#include "text/text_utils.h"
#include "ui/keys.h"
#include "ui/list_block.h"
#include "ui/screen.h"

namespace talyx {
namespace {

// Items beginning with 00h (a blank line), "*" (a note) or "-" (a separator) cannot be chosen.
bool unchoosable(const std::string& item) {
    return item.empty() || item[0] == '\0' || item[0] == '*' || item[0] == '-';
}

// An item as the menu shows it: without a leading 00h, with one leading blank unless it begins with a
// blank, "#", "(" or "*".
std::string shown_form(std::string_view item) {
    if (!item.empty() && item[0] == '\0') item.remove_prefix(1);
    if (!item.empty() && (item[0] == ' ' || item[0] == '#' || item[0] == '(' || item[0] == '*'))
        return std::string(item);
    return " " + std::string(item);
}

std::uint8_t upper_byte(std::uint8_t b) { return (b >= 'a' && b <= 'z') ? static_cast<std::uint8_t>(b - 32) : b; }

struct MenuArea {
    int left, top, width, rows, columns, column_width, bottom;  // bottom: the window's last row
};

void draw_list_row(const MenuArea& a, const ListBlock& items, int n, int first, int r) {
    for (int k = 1; k <= a.columns; ++k) {
        int index = first + a.columns * (r - 1) + (k - 1);
        std::string text = (index >= 1 && index <= n) ? shown_form(items[static_cast<std::size_t>(index)]) : "";
        put_text(a.left + (k - 1) * a.column_width, a.top + r - 1, fit_to_width(text, a.column_width));
    }
}

void draw_list(const MenuArea& a, const ListBlock& items, int n, int first) {
    for (int r = 1; r <= a.rows; ++r) draw_list_row(a, items, n, first, r);
}

// Brings the list from shown_first to first: scrolls the rows still visible and draws the rest.
void scroll_list(const MenuArea& a, const ListBlock& items, int n, int shown_first, int first) {
    int d = first - shown_first;
    int by = (d < 0 ? -d : d) / a.columns;
    if (by == 0 || by >= a.rows) {
        draw_list(a, items, n, first);
        return;
    }
    int right = a.left + a.width - 1;
    int last = a.top + a.rows - 1;
    if (d > 0) {
        screen_rect(a.left, a.top, right, last, rect_scroll_up, by);
        for (int r = a.rows - by + 1; r <= a.rows; ++r) draw_list_row(a, items, n, first, r);
    } else {
        screen_rect(a.left, a.top, right, last, rect_scroll_down, by);
        for (int r = 1; r <= by; ++r) draw_list_row(a, items, n, first, r);
    }
}

struct Cell {
    int col, row;
};

Cell cell_of(const MenuArea& a, int first, int current) {
    return {a.left + ((current - 1) % a.columns) * a.column_width, a.top + (current - first) / a.columns};
}

void paint_cell(const MenuArea& a, Cell c, std::uint8_t attr) {
    screen_rect(c.col, c.row, c.col + a.column_width - 1, c.row, rect_fill_attrs, attr);
}

// Keeps current within the visible rows.
void follow_current(const MenuArea& a, int n, int& first, int current) {
    while (current < first && first > a.columns) first -= a.columns;
    while (first + a.columns * a.rows <= current && first + a.columns * a.rows <= n) first += a.columns;
}

// What the menu knows of its items: their number, whether any can be chosen, the hot key of each (its
// first byte in upper case; FFh for an item that cannot be chosen) and whether the hot keys are usable
// (no two items share one).
struct HotKeyTable {
    int n = 0;
    bool any_choosable = false;
    bool usable = true;
    std::vector<std::uint8_t> key;  // [1..n]
};

HotKeyTable hot_key_table(const ListBlock& items) {
    HotKeyTable t;
    t.n = list_count(items);
    t.key.assign(static_cast<std::size_t>(t.n) + 1, 0xFF);
    for (int i = 1; i <= t.n; ++i) {
        const std::string& item = items[static_cast<std::size_t>(i)];
        if (unchoosable(item)) continue;
        t.any_choosable = true;
        std::uint8_t h = upper_byte(static_cast<std::uint8_t>(item[0]));
        for (int j = 1; j < i; ++j)
            if (t.key[static_cast<std::size_t>(j)] == h) t.usable = false;
        t.key[static_cast<std::size_t>(i)] = h;
    }
    return t;
}

// A menu being shown: its area, its items and how the bar is drawn.
struct MenuRun {
    MenuArea area;
    const ListBlock& items;
    HotKeyTable hot;
    bool mark_all = false;  // every item drawn as chosen (the result asked for it, or nothing can be chosen)
    bool saved = false;     // the screen under the window was saved
    const std::string& item(int i) const { return items[static_cast<std::size_t>(i)]; }
};

// The set-up: the window drawn (its screen saved unless the mark says otherwise), the shade pushed, the
// current item moved onto a choosable one and the list drawn from first.
MenuRun open_menu(int left, int top, int width, int height, const ListBlock& items, int columns, std::string_view title,
                  std::string_view footer, int& first, int& current, std::uint8_t mark, std::string& result) {
    MenuRun run{{}, items, hot_key_table(items)};
    if (result.find('\x01') != std::string::npos) {
        std::erase(result, '\x01');
        run.mark_all = true;
    }
    int style = result.find('\x02') != std::string::npos ? 2 : result.empty() ? 1 : 0;

    int right = left + width - 1;
    int bottom = top + height - 1;
    if (mark != static_cast<std::uint8_t>(mark_no_save) && style != 0) {
        save_window_area(left, top, right, bottom);
        run.saved = true;
    }
    draw_window(left, top, right, bottom, title, footer, style);
    push_shade(left, top, right, bottom);
    run.area = MenuArea{left, top, width, footer.empty() ? height : height - 1, columns, width / columns, bottom};
    if (run.area.rows < 1) run.area.rows = 1;

    const int n = run.hot.n;
    if (current > n) current = n;
    if (current < 1) current = 1;
    if (first < 1) first = 1;
    if (n > 0 && !run.hot.any_choosable) {
        current = first = 1;
        run.mark_all = true;
    } else if (n > 0) {
        int dir = 1;
        while (unchoosable(run.item(current))) {
            if (current >= n) dir = -1;
            current += dir;
        }
    }
    if (current < first || current > first + columns * run.area.rows - 1) first = (current - 1) / columns * columns + 1;
    draw_list(run.area, items, n, first);
    return run;
}

// One key of a menu with items: the bar drawn on the current item, a key read, the bar taken off, and
// the key carried out (a hot key as RETURN, a cursor key moving the bar past items that cannot be
// chosen). True when the key is in the exit list and ends the menu.
bool menu_key_step(const MenuRun& run, std::string_view exits, int& first, int& current, int& code,
                   std::string& key_text) {
    const MenuArea& area = run.area;
    const int n = run.hot.n;
    std::uint8_t ch = 0;
    Cell cell = cell_of(area, first, current);
    bool last_row = cell.row == area.bottom;
    std::uint8_t bar = (run.mark_all || run.item(current)[0] == '(')
                           ? COLOR(colour_chosen)
                           : static_cast<std::uint8_t>(COLOR(colour_cursor_bar) + (last_row ? 8 : 0));
    paint_cell(area, cell, bar);
    read_key(code, key_text, ch);
    paint_cell(area, cell, last_row ? COLOR(colour_hframe) : COLOR(colour_window));

    if (code == key::ret) paint_cell(area, cell, COLOR(colour_chosen));
    // A hot key ends the menu as RETURN does, at once: the list is neither scrolled to its item nor is the
    // item marked.
    if (run.hot.usable && ch != 0) {
        std::uint8_t h = upper_byte(ch);
        for (int i = 1; i <= n; ++i)
            if (run.hot.key[static_cast<std::size_t>(i)] == h && h != 0xFF) {
                current = i;
                code = key::ret;
                key_text = kt_return;
                break;
            }
    }
    if (in_exit_list(key_text, exits)) return true;
    drop_function_key_letter(key_text);

    int step = 0;
    if (code == key::right || code == key::ctrl_d) step = 1;
    else if (code == key::left || code == key::ctrl_s) step = -1;
    else if (code == key::up || code == key::ctrl_e) step = -area.columns;
    else if (code == key::down || code == key::ctrl_x) step = area.columns;
    // With nothing to choose the bar stays on item 1.
    if (step != 0 && run.hot.any_choosable && current + step >= 1 && current + step <= n) {
        current += step;
        int dir = step;
        for (int guard = 0; !run.mark_all && unchoosable(run.item(current)) && guard <= 2 * n; ++guard) {
            if (current + dir < 1 || current + dir > n) dir = -dir;
            current += dir;
        }
    }
    follow_current(area, n, first, current);
    return false;
}

}  // namespace

std::string fit_to_width(std::string_view text, int width) {
    if (width <= 0) return {};
    std::string out = cut_text(text, static_cast<std::size_t>(width));
    out.resize(static_cast<std::size_t>(width), ' ');
    return out;
}

void menu(int left, int top, int width, int height, const ListBlock& items, int columns, std::string_view title,
          std::string_view footer, int& first, int& current, std::string_view exit_key_list, std::string& result) {
    if (columns < 1) columns = 1;
    std::uint8_t mark = exit_key_list.empty() ? 0 : static_cast<std::uint8_t>(exit_key_list.back());
    int saved_cursor = cursor_type();
    if (mark != static_cast<std::uint8_t>(mark_keep_cursor)) set_cursor(0);

    const MenuRun run =
        open_menu(left, top, width, height, items, columns, title, footer, first, current, mark, result);
    if (exit_key_list == idle_list) return;

    const std::string exits = exit_keys({kt_return, kt_escape}) + std::string(exit_key_list);
    int code = 0;
    std::string key_text;
    if (run.hot.n == 0) {
        std::uint8_t ch = 0;
        do read_key(code, key_text, ch);
        while (!in_exit_list(key_text, exits));
    } else {
        int shown_first = first;
        for (;;) {
            if (first != shown_first) {
                scroll_list(run.area, items, run.hot.n, shown_first, first);
                shown_first = first;
            }
            if (menu_key_step(run, exits, first, current, code, key_text)) break;
        }
    }

    result = key_text + take_typeahead();
    if (mark == static_cast<std::uint8_t>(mark_restore) && run.saved) restore_area();
    pop_shade();
    set_cursor(saved_cursor);
}

}  // namespace talyx
