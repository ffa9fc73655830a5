// The setup window: four fields, then the checks, B made or checked, and the journal begun.
#include "verify/verify_setup.h"

#include <vector>

#include "datastore/store_state.h"
#include "dos/path_utils.h"
#include "jobkit/data_set_job.h"
#include "jobkit/job_window.h"
#include "program/file_utils.h"
#include "program/messages.h"
#include "program/program_state.h"
#include "text/number_text.h"
#include "text/sjis.h"
#include "text/text_utils.h"
#include "ui/keys.h"
#include "ui/line_editor.h"
#include "ui/menu.h"
#include "ui/screen.h"
#include "ui/ui_state.h"
#include "verify/verify_menu.h"
#include "verify/verify_sets.h"

namespace talyx {

namespace {

// The four fields take rows 15 to 18 and the question row 19. The labels are 17 columns wide,
// hence 10 + 17 = 27 for the fields; the widest field, 46, ends at column 72, inside the right
// edge at 74.
constexpr int left = 8, top = 14, right = 74, label_col = 10, field_col = 27, answer_row = 19;

// The text stays here between rounds of editing, so after a failed check the user goes on from
// what was typed.
struct SetupField {
    const char* label;
    int width;
    std::string text;
};

void draw_field(int row, const SetupField& f) {
    put_text(label_col, row, sj(f.label));
    put_text(field_col, row, fit_to_width(f.text, f.width));
}

// Edits the fields in turn (RETURN and ↓ the next, ↑ the one before): true after RETURN on the last, false
// on ESC.
bool edit_fields(std::vector<SetupField>& fields) {
    const std::string keys = exit_keys({key_text_of(key::up), key_text_of(key::down)});
    std::size_t at = 0;
    for (;;) {
        const int row = top + 1 + static_cast<int>(at);
        std::string result;
        SetupField& f = fields[at];
        f.text = edit_line(field_col, row, f.text, f.width, 1, keys, result);
        draw_field(row, f);
        if (result_key_is(result, kt_escape)) return false;
        if (result_key_is(result, key_text_of(key::up))) {
            if (at > 0) --at;
        } else if (at + 1 < fields.size()) {
            // Whatever key ended the line, other than ESC and ↑, moves on. On the last field only
            // RETURN finishes, so ↓ there edits the same field again, as ↑ does on the first.
            ++at;
        } else if (result_key_is(result, kt_return)) {
            return true;
        }
    }
}

// A number field: its decimal value, or -1 when it is none.
int number_in(const std::string& text) {
    const std::string t = trim_text(text, false);
    // An empty field is refused and not read as 0. The -1 needs no message of its own:
    // settings_misfit finds it below its range and names the field.
    if (t.empty() || t.size() > 4 || t.find_first_not_of("0123456789") != std::string::npos) return -1;
    return int_value(t, 0);
}

}  // namespace

bool run_verify_setup(VerifyJob& job) {
    ui().help_page = verify_help::setup;
    const DataSetHold hold = hold_data_set(SetAccess::read);
    if (!hold) return false;
    // The order matters: the code below reads the fields by index, 0 to 3, and draws them from top
    // + 1 down.
    std::vector<SetupField> fields = {{"2回目のデータ  = ", 46, name_beside(job.first_set, '2', ".EDF")},
                                      {"照合キー項目   = ", 4, "0"},
                                      {"入力者項目     = ", 4, "0"},
                                      {"1回目の入力者  = ", 20, ""}};
    open_window(left, top, right, top + 5, sj(" 照合の設定 "), "", 1);
    put_text(field_col + 6, top + 2, sj("(0 : ＩＤで照合)"));
    put_text(field_col + 6, top + 3, sj("(0 : なし)"));
    for (std::size_t i = 0; i < fields.size(); ++i) draw_field(top + 1 + static_cast<int>(i), fields[i]);
    bool ready = false;
    while (!ready) {
        ui().help_page = verify_help::setup;
        if (!edit_fields(fields)) break;
        VerifySettings s;
        // Whatever extension was typed, B's definition gets .EDF.
        s.second_set = change_extension(expand_path(trim_text(fields[0].text, false)), ".EDF");
        s.key_item = number_in(fields[1].text);
        s.keyer_item = number_in(fields[2].text);
        s.first_keyer = trim_text(fields[3].text, false);
        // Checked before B is made, so that a wrong item number does not leave a new data set
        // behind.
        const std::string misfit = settings_misfit(s, store().definition.item_count);
        if (!misfit.empty()) {
            show_error(msg::job_failed, box_wait_key, misfit);
            continue;
        }
        if (!file_exists(s.second_set)) {
            // Cut to 74 - 10 = 64 bytes to stay inside the window. The answer goes right behind
            // the question, a byte of Shift JIS text here counting as one column.
            const std::string ask = cut_text(s.second_set + sj(" を作りますか ? (y/n) "), right - label_col);
            put_text(label_col, answer_row, ask);
            const bool yes = answer_yes_at(label_col + static_cast<int>(ask.size()), answer_row);
            screen_rect(label_col, answer_row, right, answer_row, rect_fill_codes, ' ');
            // A refusal or a failed creation leads back to the fields, where another path can be
            // given.
            if (!yes || !make_second_set(s.second_set)) continue;
        }
        VerifyPair pair;  // the check that B fits A, as every later use makes it
        // A B made a moment ago passes through the same check as an old one. The pair is declared
        // inside the loop, so each try begins with an empty one.
        if (!open_pair(s, LockKind::shared, pair)) continue;
        // The journal comes last, when the settings have passed every check. A failure here ends
        // the setup instead of returning to the fields, as its path comes from the job and not
        // from them.
        if (const int rc = create_journal(job.journal_path, s); rc != 0) {
            show_error(msg::write_failed, box_wait_key, job.journal_path);
            break;
        }
        // Set only once the journal exists, so a setup that returns false leaves the job's
        // settings as they were.
        job.settings = s;
        ready = true;
    }
    // ESC and a failed journal leave the loop by break with ready still false, so the window is
    // closed on these ways out too.
    close_window();
    return ready;
}

}  // namespace talyx
