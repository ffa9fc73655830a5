// The question window of the blind form: both values of an open field and the three answers, or the keep
// or drop of a record A does not have. A decision is journaled first; B's field takes the final value after.
#include "datastore/attribute_string.h"
#include "datastore/store_state.h"
#include "entry/data_entry_form.h"
#include "jobkit/item_list_line.h"
#include "machine/console_driver.h"
#include "program/messages.h"
#include "text/sjis.h"
#include "text/text_utils.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/ui_state.h"
#include "verify/verify_form.h"
#include "verify/verify_menu.h"

namespace talyx {

namespace {

constexpr int left = 6, right = 74, top = 10, text_col = 7, value_col = 17;
constexpr std::uint8_t esc = 0x1B;

std::string row_text(std::string_view text) { return cut_text(text, static_cast<std::size_t>(right - text_col + 1)); }

// One of the keys in answers, or ESC, read with the cursor at (col, row).
std::uint8_t answer(int col, int row, std::string_view answers) {
    locate_cursor(col, row);
    set_cursor(1);
    std::uint8_t c = 0;
    do c = wait_answer_key();
    while (c != esc && answers.find(static_cast<char>(c)) == std::string_view::npos);
    set_cursor(0);
    return c;
}

// The right value typed under the item's rules in the window's last row: false on ESC.
bool type_right_value(int item, std::string& value) {
    const int row = top + 4;
    put_text(text_col, row, sj("正しい値 : "));
    const int width = std::min(entry_layout().field_width, right - value_col + 1);
    const std::string allowed = allowed_characters(fetch_text(store().attribute_strings, item));
    std::string typed, refused_once;
    for (;;) {
        std::string key;
        bool separator_refused = false;
        typed = type_item_value(item, value_col, row, width, typed, "", key, separator_refused);
        if (result_key_is(key, kt_escape)) {
            screen_rect(text_col, row, right, row, rect_fill_codes, ' ');
            return false;
        }
        if (separator_refused) continue;
        // As on the form, a text outside the allowed characters is refused once with a beep and taken when
        // it is given again.
        if (!characters_allowed(typed, allowed) && typed != refused_once) {
            beep(-300);
            refused_once = typed;
            continue;
        }
        value = typed;
        return true;
    }
}

bool journal(VerifyForm& f, const JournalDecision& d) {
    if (append_journal_line(f.job.journal_path, decision_line(d)) == 0) return true;
    show_error(msg::disk_full, box_wait_key, "");
    return false;
}

void remember(VerifyForm& f, const JournalDecision& d) {
    DecisionEntry e;
    e.key = form_key_code(f);
    e.item = static_cast<std::uint16_t>(d.item);
    e.decision = static_cast<std::uint8_t>(d.decision);
    e.values = pair_digest(d.first, d.final_value);
    note_decision(f.job.decisions, e);
}

// The item's row of the form drawn again when it is in view.
void redraw_row(const EntryState& st, int item) {
    const EntryLayout layout = entry_layout();
    const int row = item - st.top_item + layout.first_row;
    if (row >= layout.first_row && row <= layout.last_row) draw_item_row(layout, item, row);
}

}  // namespace

bool ask_field(VerifyForm& f, int item) {
    const std::string first = fetch_text(f.first_values, item);
    const std::string second = fetch_text(store().record_values, item);
    const int help = ui().help_page;
    ui().help_page = verify_help::question;
    beep(-300);
    open_window(left, top, right, top + 4, sj(" 照合 "), "", 1);
    put_text(text_col, top, row_text(item_list_line(item, fetch_text(store().item_names, item), 0)));
    put_text(text_col, top + 1, row_text(sj("1回目: ") + first));
    put_text(text_col, top + 2, row_text(sj("2回目: ") + second));
    const std::string choices = sj("1) 1回目が正しい  2) 2回目が正しい  3) 正しい値を入力");
    put_text(text_col, top + 3, choices);
    int decision = 0;
    std::string final_value;
    while (decision == 0) {
        const std::uint8_t c = answer(text_col + static_cast<int>(choices.size()) + 1, top + 3, "123");
        if (c == esc) break;
        if (c == '1') final_value = first;
        if (c == '2') final_value = second;
        if (c != '3' || type_right_value(item, final_value)) decision = c - '0';
    }
    close_window();
    ui().help_page = help;
    if (decision == 0) return false;  // ESC: back to the field, nothing journaled
    const JournalDecision d{form_key(f), item, first, second, decision, final_value, form_keyer(f), journal_time()};
    if (!journal(f, d)) return false;
    remember(f, d);
    if (final_value != second) {
        // Should the value not fit the memory, B keeps its own and the field stays open.
        if (!store_text(store().record_values, item, final_value)) {
            show_error(msg::out_of_memory, box_wait_key, "");
            return false;
        }
        f.entry.changed = true;
        redraw_row(f.entry, item);
    }
    return true;
}

void ask_second_only(VerifyForm& f) {
    if (last_decision(f.job.decisions, form_key_code(f), 0) != nullptr) return;
    const int help = ui().help_page;
    ui().help_page = verify_help::question;
    beep(-300);
    open_window(left, top, right, top, sj(" 照合 "), "", 1);
    const std::string question = sj("1回目にないデータです  1) 残す  2) 捨てる");
    put_text(text_col, top, question);
    const std::uint8_t c = answer(text_col + static_cast<int>(question.size()) + 1, top, "12");
    close_window();
    ui().help_page = help;
    if (c == esc) return;  // undecided: the record stays open
    const JournalDecision d{form_key(f), 0, "", "", c - '0', "", form_keyer(f), journal_time()};
    if (journal(f, d)) remember(f, d);
}

}  // namespace talyx
