/*
 * Opens, checks and creates the second data set of a verification through the one global store,
 * which holds a single loaded definition at a time. open_pair takes A's shape, files and record
 * count first, then loads B over them and compares the two, leaving B's definition in the store.
 * make_second_set goes the other way and writes the definition in the store out under B's path.
 * Both reach B's definition through with_target, which lends B's path to the program state for one
 * call, so that the current target is A again afterwards.
 */
#include "verify/verify_sets.h"

#include "datastore/data_file.h"
#include "datastore/definition.h"
#include "datastore/store_state.h"
#include "dos/path_utils.h"
#include "jobkit/new_data_set.h"
#include "jobkit/tab_output.h"
#include "program/file_utils.h"
#include "program/messages.h"
#include "program/program_state.h"
#include "text/sjis.h"
#include "ui/message_box.h"

namespace talyx {

namespace {

// An attribute string without its CSV flags (0Ah and the digit after it): a CSV export rewrites them.
std::string without_csv_flags(const std::string& attr) {
    std::string out;
    for (std::size_t i = 0; i < attr.size(); ++i) {
        // The index steps once here and once in the loop, past the digit: "A", 0Ah, "1B" gives
        // "AB". A 0Ah as the last byte simply ends the loop.
        if (attr[i] == '\n') {
            ++i;
            continue;
        }
        out += attr[i];
    }
    return out;
}

// The passes read A and B side by side: each stream's scan ahead takes a quarter of the usual block.
constexpr std::size_t pass_block = std::size_t{256} << 10;

// The target swapped for path while f runs (the title too), then put back.
template <typename F>
auto with_target(const std::string& path, F f) {
    // f has to return a value, and whatever it needs of the swapped state it must read itself, as
    // both strings are put back before the caller sees the result.
    const std::string target = program().current_target, title = program().target_title;
    program().current_target = path;
    const auto result = f();
    program().current_target = target;
    program().target_title = title;
    return result;
}

}  // namespace

// Items count from 1 in the store and from 0 in the vectors, so item 3 lands at [2]. Separator and
// cushion come from the program environment, so call this while that still belongs to the loaded
// definition.
SetShape loaded_shape() {
    SetShape s;
    s.title = program().target_title;
    s.items = store().definition.item_count;
    s.separator = program().env.separator;
    s.cushion = program().env.cushion_length;
    for (int i = 1; i <= s.items; ++i) {
        s.names.push_back(fetch_text(store().item_names, i));
        s.attributes.push_back(fetch_text(store().attribute_strings, i));
    }
    return s;
}

// The first difference found gives the reason. Title and cushion are not compared, so the two sets
// may differ in them.
std::string misfit_reason(const SetShape& a, const SetShape& b, const std::string& a_path, const std::string& b_path) {
    if (same_host_file(a_path, b_path)) return b_path + sj(" は 1回目のデータと同じファイルです。");
    if (a.items != b.items) return b_path + sj(" は項目数が違います。");
    if (a.separator != b.separator) return b_path + sj(" は項目間分離記号が違います。");
    // The item counts are equal by now, so [k] lies within the vectors of both shapes.
    for (int i = 0; i < a.items; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        if (a.names[k] != b.names[k])
            return b_path + sj(" は項目 ") + std::to_string(i + 1) + sj(" の名前が違います。");
        if (without_csv_flags(a.attributes[k]) != without_csv_flags(b.attributes[k]))
            return b_path + sj(" は項目 ") + std::to_string(i + 1) + sj(" の入力条件が違います。");
    }
    return {};
}

bool load_other_definition(const std::string& path, std::string& title) {
    if (!file_exists(path)) {
        show_error(msg::file_not_found, box_wait_key, path);
        return false;
    }
    return with_target(path, [&title] {
        // The title is taken here, before with_target puts A's back. An empty current target after
        // the load is the sign that the definition was refused.
        load_definition();
        title = program().target_title;
        return !program().current_target.empty();
    });
}

// 0 turns either item off, so 0 and 0 do not clash. With 12 items a key item of 13 is refused, and
// so is key item 3 with keyer item 3.
std::string settings_misfit(const VerifySettings& s, int items) {
    const std::string range = sj(" は 0 から ") + std::to_string(items) + sj(" までです。");
    if (s.key_item < 0 || s.key_item > items) return sj("照合キー項目") + range;
    if (s.keyer_item < 0 || s.keyer_item > items) return sj("入力者項目") + range;
    if (s.key_item > 0 && s.key_item == s.keyer_item) return sj("照合キー項目と入力者項目が同じです。");
    return {};
}

bool open_pair(const VerifySettings& settings, LockKind second_lock, VerifyPair& pair) {
    const std::string& second_path = settings.second_set;
    pair.first_path = program().current_target;
    pair.second_path = second_path;
    pair.first_hold = hold_data_set(SetAccess::read);
    if (!pair.first_hold) return false;
    // All that is needed of A's definition is taken now, as loading B below replaces it in the
    // store.
    pair.first = loaded_shape();
    const Definition& a = store().definition;
    pair.first_files = {a.data_file_path, a.pointer_file_path, pair.first.items, pair.first.separator, pass_block};
    pair.first_count = count_records();
    if (!lock_data_set(second_path, second_lock, pair.second_lock)) return false;
    if (!load_other_definition(second_path, pair.second_title)) return false;
    SetShape b = loaded_shape();
    // with_target has already restored A's title, so loaded_shape gave b that one.
    b.title = pair.second_title;
    std::string reason = misfit_reason(pair.first, b, pair.first_path, second_path);
    // Looked at only when B fits, so B's item count is A's too.
    if (reason.empty()) reason = settings_misfit(settings, b.items);
    if (!reason.empty()) {
        show_error(msg::job_failed, box_wait_key, reason);
        return false;
    }
    const Definition& d = store().definition;
    pair.second_files = {d.data_file_path, d.pointer_file_path, b.items, b.separator, pass_block};
    pair.second_count = count_records();
    return true;
}

bool make_second_set(const std::string& second_path) {
    JobLock lock;
    if (!lock_data_set(second_path, LockKind::exclusive, lock)) return false;
    // The definition can be missing while its data files are still there, so both are looked at
    // before anything is created.
    const std::string pointer = change_extension(second_path, ".EPS"), data = change_extension(second_path, ".RSD");
    if (holds_data(pointer) || holds_data(data)) {  // a definition would take over records not its own
        show_error(msg::file_exists, box_wait_key, "");
        return false;
    }
    // The two empty files first and the definition last, so that a definition always has its files.
    const NewDataFiles made = note_new_data_files(pointer, data);
    if (const std::string failed = create_new_data_files(made); !failed.empty()) {
        remove_made(made);
        show_error(msg::write_failed, box_wait_key, failed);
        return false;
    }
    // The two members are blanked in the store itself, as write_definition takes no arguments, and
    // they are put back whether or not the write worked.
    Definition& d = store().definition;
    const std::string backup_base = d.backup_base, csv_settings = d.csv_settings;
    d.backup_base.clear();  // A's own backup and export are not B's
    d.csv_settings.clear();
    const bool written = with_target(second_path, [] { return write_definition(); });
    d.backup_base = backup_base;
    d.csv_settings = csv_settings;
    if (!written) remove_made(made);
    return written;
}

}  // namespace talyx
