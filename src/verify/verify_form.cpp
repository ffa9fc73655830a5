// The blind form: the keyer's name, then B's records one after another on the entry screen's form, A's
// matching record read beside it, and the steps between records (f6 the next open field or record, f7 the
// next unverified one).
#include "verify/verify_form.h"

#include <algorithm>
#include <limits>

#include "datastore/data_file.h"
#include "datastore/store_state.h"
#include "entry/data_entry_form.h"
#include "entry/entry_record_io.h"
#include "machine/console_driver.h"
#include "program/messages.h"
#include "program/program_state.h"
#include "text/sjis.h"
#include "text/text_utils.h"
#include "ui/keys.h"
#include "ui/line_editor.h"
#include "ui/screen.h"
#include "ui/ui_state.h"
#include "verify/verify_menu.h"
#include "verify/verify_tally.h"

namespace talyx {

namespace {

int item_count() { return store().definition.item_count; }

bool ask_keyer(std::string& name) {
    ui().help_page = verify_help::form;
    open_window(20, 10, 60, 12, sj(" 照合入力 "), "", 1);
    set_text_attr(COLOR(colour_window));
    write_text(21, 11, sj("入力者 = "));
    std::string result;
    name = trim_text(edit_line(30, 11, "", 20, 1, "", result), false);
    set_text_attr(COLOR(colour_text));
    close_window();
    return !result_key_is(result, kt_escape);
}

// A's record id into the form's table of its own. false after its message: the form ends.
bool read_first(VerifyForm& f, std::int32_t id) {
    std::int32_t length = 0;
    const int status = stream_record(f.first, id, length);
    if (status != record_status::read) {
        report_pass_failure(f.pair, {1, id, status});
        return false;
    }
    for (int i = 1; i <= item_count(); ++i)
        if (!store_text(f.first_values, i, stream_field(f.first, i))) {
            show_error(msg::out_of_memory, box_wait_key, "");
            return false;
        }
    f.first_id = id;
    return true;
}

// The record of A that matches the one on screen: the same ID, or the one record of B's key value. false
// when A's record could not be read.
bool match_first(VerifyForm& f) {
    f.first_id = 0;
    const VerifySettings& s = f.job.settings;
    if (keyed_by_id(s)) return f.entry.current_id > f.pair.first_count || read_first(f, f.entry.current_id);
    const std::string key = fetch_text(store().record_values, s.key_item);
    if (key.empty()) return true;
    const auto range = key_range(f.index.first, key);
    if (range.second - range.first != 1) return true;  // none, or found twice: open until corrected
    if (!read_first(f, range.first->id)) return false;
    if (fetch_text(f.first_values, s.key_item) != key) f.first_id = 0;  // the digests met by chance
    return true;
}

// A record of B that A does not have: past A's IDs, or with a key A does not know.
bool any_value();

bool second_only_record(const VerifyForm& f) {
    if (f.first_id != 0 || !any_value()) return false;  // nothing that would be saved
    const VerifySettings& s = f.job.settings;
    if (keyed_by_id(s)) return f.entry.current_id > f.pair.first_count;
    const std::string& key = fetch_text(store().record_values, s.key_item);
    if (key.empty()) return false;
    const auto range = key_range(f.index.first, key);
    return range.first == range.second;
}

// Whether item is open, the decisions of the record's key given (decisions_of).
bool field_open_among(const VerifyForm& f, DecisionRange decided, int item) {
    if (f.first_id == 0 || item == f.job.settings.keyer_item) return false;
    return field_state(fetch_text(f.first_values, item), fetch_text(store().record_values, item),
                       decision_on(decided, item)) == FieldState::open;
}

bool field_open(const VerifyForm& f, int item) {
    return f.first_id != 0 && field_open_among(f, decisions_of(f.job.decisions, form_key_code(f)), item);
}

bool ends_form(std::string_view key) { return result_key_is(key, kt_escape) || result_function_key_is(key, 'J'); }

bool any_value() {
    for (int i = 1; i <= item_count(); ++i)
        if (!fetch_text(store().record_values, i).empty()) return true;
    return false;
}

bool field_left(VerifyForm& f, int item, std::string_view key, EntryState& st) {
    const int n = item_count();
    if (ends_form(key)) return true;                // leaving the form leaves open fields open
    if (f.new_record && !any_value()) return true;  // nothing typed: nothing to save, nothing to compare
    if (field_open(f, item) && !ask_field(f, item)) {
        st.current_item = item;
        return false;
    }
    if (!(result_key_is(key, kt_return) && item == n && st.current_item == n)) return true;
    // RETURN on the last item: every open field of the record first, those skipped by a jump too.
    for (int i = first_open_field(f, 0); i != 0; i = first_open_field(f, i))
        if (!ask_field(f, i)) {
            st.current_item = i;
            return false;
        }
    if (second_only_record(f)) ask_second_only(f);
    return true;
}

NextStep key_step(VerifyForm& f, std::string_view key, EntryState& st) {
    const NextStep step = entry_key_step(key, st, item_count());
    switch (step) {
        case NextStep::insert:
        case NextStep::remove:
        case NextStep::external_program: return NextStep::stay;  // the form has no such keys
        case NextStep::search:  // f6: the next open field of this record, else of a later one
            if (const int i = first_open_field(f, st.current_item); i != 0) {
                st.current_item = i;
                return NextStep::stay;
            }
            return step;
        default: return step;
    }
}

// The pass over A and B as they stand now (B grows while the form runs; in key mode its keys change).
bool refresh_pass(VerifyForm& f) {
    f.pair.second_count = store().record_count;
    PassFailure failure;
    if (keyed_by_id(f.job.settings) || build_indexes(f.pair, f.job.settings, f.index, failure) == PassEnd::done)
        return true;
    report_pass_failure(f.pair, failure);
    return false;
}

// The first record of B after from with an open field, a key that matches nothing, or A's want of it
// undecided; past the last, the first of them from the start. 0 when there is none; -1 when a read failed
// (its message shown).
std::int32_t next_open_record(VerifyForm& f, std::int32_t from) {
    if (!refresh_pass(f)) return -1;
    const bool by_id = keyed_by_id(f.job.settings);
    constexpr std::int32_t none = std::numeric_limits<std::int32_t>::max();
    std::int32_t after = none, first = none;
    auto take = [&](std::int32_t id) {
        first = std::min(first, id);
        if (id > from) after = std::min(after, id);
        return !(by_id && after != none);  // by ID the first after from is the one
    };
    PassSink sink;
    sink.pair = [&](const PairRecords& p) {
        bool open = false;
        compare_pair(f.job, decisions_of(f.job.decisions, p.code), p, item_count(),
                     [&](int, FieldState state, const DecisionEntry*) { open = open || state == FieldState::open; });
        return !open || take(p.second_id);
    };
    sink.unverified = [](std::int32_t, std::string_view) { return true; };
    sink.second_only = [&](std::int32_t id, std::string_view key, const RecordFields&) {
        std::uint64_t code = 0;
        if (!key_code(f.job.settings, key, code) || last_decision(f.job.decisions, code, 0) != nullptr) return true;
        return take(id);
    };
    sink.key_problem = [&](int set, std::int32_t id, std::string_view, KeyProblem) { return set != 2 || take(id); };
    PassFailure failure;
    if (run_pass(f.pair, f.job.settings, f.index, sink, failure) == PassEnd::failed) {
        report_pass_failure(f.pair, failure);
        return -1;
    }
    if (after != none) return after;
    return first == none ? 0 : first;
}

// Whether A has a record B has not got yet: then B's next new record is where it is keyed. -1 on a failure.
int any_unverified(VerifyForm& f) {
    if (keyed_by_id(f.job.settings)) return f.pair.first_count > store().record_count ? 1 : 0;
    if (!refresh_pass(f)) return -1;
    bool found = false;
    PassSink sink;
    sink.pair = [](const PairRecords&) { return true; };
    sink.unverified = [&](std::int32_t, std::string_view) { return !(found = true); };
    sink.second_only = [](std::int32_t, std::string_view, const RecordFields&) { return true; };
    sink.key_problem = [](int, std::int32_t, std::string_view, KeyProblem) { return true; };
    PassFailure failure;
    if (run_pass(f.pair, f.job.settings, f.index, sink, failure) == PassEnd::failed) {
        report_pass_failure(f.pair, failure);
        return -1;
    }
    return found ? 1 : 0;
}

// The step between records; false when the form must end (a read failed).
bool take_step(VerifyForm& f, NextStep step, bool& to_open_field) {
    EntryState& st = f.entry;
    switch (step) {
        case NextStep::next_id:
            if (st.current_id < std::numeric_limits<std::int32_t>::max()) ++st.current_id;
            break;
        case NextStep::previous_id:
            if (st.current_id > 1) --st.current_id;
            else st.reload = false;
            break;
        case NextStep::any_id: ask_id(st.current_id); break;
        case NextStep::search: {
            const std::int32_t id = next_open_record(f, st.current_id);
            if (id < 0) return false;
            if (id == 0) {
                beep(-300);
                st.reload = false;
            } else {
                st.current_id = id;
                to_open_field = true;
            }
            break;
        }
        case NextStep::repeat_search: {
            const int any = any_unverified(f);
            if (any < 0) return false;
            const std::int32_t fresh = store().record_count + 1;
            if (any == 0 || st.current_id == fresh) {
                beep(-300);
                st.reload = false;
            } else {
                st.current_id = fresh;
            }
            break;
        }
        default: break;
    }
    return true;
}

// Writes the record on screen when it was changed, and journals its keyer at its first save.
bool save_on_leaving(VerifyForm& f, NextStep step) {
    const std::int32_t before = store().record_count;
    if (!write_changed_record(f.entry, step_reads_at_once(step, f.entry))) return false;
    if (f.new_record && store().record_count > before) {
        f.new_record = false;
        if (append_journal_line(f.job.journal_path, keyer_line(form_key(f), form_keyer(f), journal_time())) != 0)
            show_error(msg::disk_full, box_wait_key, "");
    }
    return true;
}

void run_form(VerifyForm& f) {
    EntryState& st = f.entry;
    const VerifySettings& s = f.job.settings;
    bool failed = false, to_open_field = false;
    FieldPassHooks hooks;
    hooks.field_left = [&](int item, std::string_view key, EntryState& e) {
        if (!keyed_by_id(s) && item == s.key_item) {
            if (!match_first(f)) failed = true;
            if (failed) return true;
        }
        return field_left(f, item, key, e);
    };
    hooks.key_step = [&](std::string_view key, EntryState& e) { return failed ? NextStep::end : key_step(f, key, e); };
    for (;;) {
        ui().help_page = verify_help::form;
        if (st.reload) {
            if (!read_form_record(f)) return;
            if (f.new_record && !keyed_by_id(s)) st.current_item = s.key_item;  // a new record starts on its key
            if (to_open_field) st.current_item = std::max(first_open_field(f, 0), 1);
            to_open_field = false;
        }
        const EntryLayout layout = entry_layout();
        draw_id_label(st.current_id);
        draw_item_rows(layout, st);
        NextStep step = NextStep::stay;
        if (!edit_record_fields(layout, st, step, hooks) || failed) return;
        if (step == NextStep::end && st.save_failed) return;  // its failure was told: leave it unwritten
        if (!save_on_leaving(f, step)) {
            st.reload = false;  // the record stays on screen; leaving it again tries again
            continue;
        }
        if (step == NextStep::end) return;
        st.reload = true;
        if (!take_step(f, step, to_open_field)) return;
    }
}

}  // namespace

std::string form_key(const VerifyForm& f) {
    return key_text_of(f.job.settings, f.entry.current_id, fetch_text(store().record_values, f.job.settings.key_item));
}

std::uint64_t form_key_code(const VerifyForm& f) {
    std::uint64_t code = 0;
    if (!key_code(f.job.settings, form_key(f), code)) code = 0;
    return code;
}

std::string form_keyer(const VerifyForm& f) {
    const int k = f.job.settings.keyer_item;
    if (k > 0 && !fetch_text(store().record_values, k).empty()) return fetch_text(store().record_values, k);
    return f.keyer.empty() ? sj("2回目") : f.keyer;
}

int first_open_field(const VerifyForm& f, int after) {
    if (f.first_id == 0) return 0;
    const DecisionRange decided = decisions_of(f.job.decisions, form_key_code(f));  // the key once for all items
    for (int i = after + 1; i <= item_count(); ++i)
        if (field_open_among(f, decided, i)) return i;
    return 0;
}

bool read_form_record(VerifyForm& f) {
    EntryState& st = f.entry;
    if (!load_record(store().record_values, st.current_id, st.record_length)) return false;
    st.changed = false;
    st.save_failed = false;
    f.new_record = st.current_id > store().record_count;
    return match_first(f);
}

bool open_form(VerifyForm& f) {
    // B is written, so its lock is exclusive: no other program keys it meanwhile.
    if (!open_pair(f.job.settings, LockKind::exclusive, f.pair)) return false;
    PassFailure failure;
    if (build_indexes(f.pair, f.job.settings, f.index, failure) != PassEnd::done) {
        report_pass_failure(f.pair, failure);
        release_indexes(f.index);
        return false;
    }
    if (!open_record_stream(f.first, f.pair.first_files)) {
        show_error(msg::data_file_not_opened, box_wait_key, "");
        release_indexes(f.index);
        return false;
    }
    clear_table(store().record_values);
    return true;
}

void close_form(VerifyForm& f) {
    close_record_stream(f.first);
    release_table(f.first_values);
    release_table(store().record_values);
    release_indexes(f.index);
}

void run_verify_form(VerifyJob& job) {
    VerifyForm f{job};
    if (!ask_keyer(f.keyer) || !open_form(f)) return;
    f.entry.shade_base = shade_count();
    draw_form_frame(f.entry, {sj(" 照合入力 "), 16, f.pair.second_path, f.pair.second_title});
    run_form(f);
    close_form(f);
    leave_form(f.entry);
}

}  // namespace talyx
