// The verified data set: refused while anything is open, then its name, the free space, the staged files
// written in one pass and the replacement of the set (rewrite_data_set, replace_file_set).
#include "verify/verified_set.h"

#include "datastore/definition.h"
#include "datastore/store_state.h"
#include "dos/path_utils.h"
#include "jobkit/base_name.h"
#include "jobkit/block_writer.h"
#include "jobkit/data_set_rewrite.h"
#include "jobkit/job_window.h"
#include "jobkit/tab_output.h"
#include "jobkit/tally_progress.h"
#include "program/file_set_note.h"
#include "program/file_utils.h"
#include "program/messages.h"
#include "program/program_state.h"
#include "text/sjis.h"
#include "text/text_utils.h"
#include "ui/keys.h"
#include "ui/line_editor.h"
#include "ui/message_box.h"
#include "ui/screen.h"
#include "ui/ui_state.h"
#include "verify/verify_menu.h"
#include "verify/verify_pass.h"
#include "verify/verify_sets.h"
#include "verify/verify_tally.h"

namespace talyx {

namespace {

constexpr int left = 6, top = 8, right = 75, bottom = 13, text_col = 7, field_col = 24, field_width = 50;
constexpr int write_protected_state = 224;

void show_line(std::string_view text) {
    screen_rect(text_col, top + 3, right, top + 3, rect_fill_codes, ' ');
    put_text(text_col, top + 3, cut_text(text, static_cast<std::size_t>(right - text_col + 1)));
}

std::string counts_text(const VerifyTally& t) {
    return sj("未照合 ") + std::to_string(t.unverified) + sj(" 件  未決定 ") + std::to_string(t.undecided) +
           sj(" 件  未解決 ") + std::to_string(t.open_records + t.key_problems) + sj(" 件");
}

// V's name typed and checked, its lock taken and a replacement of it cut short finished: false after the
// message that refuses it, or ESC.
bool ask_name(const VerifyJob& job, const VerifyPair& pair, std::string& path, JobLock& lock) {
    std::string typed = name_beside(job.first_set, 'V', ".EDF");
    for (;;) {
        put_text(text_col, top + 1, sj("照合済みデータ = "));
        std::string result;
        typed = edit_line(field_col, top + 1, typed, field_width, 1, "", result);
        if (result_key_is(result, kt_escape)) return false;
        path = change_extension(expand_path(trim_text(typed, false)), ".EDF");
        const std::string base = name_part(change_extension(path, ""));
        if (report_drive_not_ready(path)) continue;
        if (drive_state(path) == write_protected_state) {
            show_error(msg::write_protected, box_notice, drive_letter_of(path));
            continue;
        }
        if (!valid_base_name(base)) {
            char mode = box_notice;
            message_box(name_only_notice(), mode);
            continue;
        }
        if (same_host_file(path, pair.first_path) || same_host_file(path, pair.second_path)) {
            show_error(msg::job_failed, box_wait_key, path + sj(" は照合するデータです。"));
            continue;
        }
        if (!lock_data_set(path, LockKind::exclusive, lock)) continue;
        if (report_unsettled(settle_data_set(path), path)) continue;
        const bool taken = file_exists(path) || file_exists(change_extension(path, ".RSD")) ||
                           file_exists(change_extension(path, ".EPS"));
        if (!taken) return true;
        const std::string ask = sj("同名ファイルがあります。上書き Ok (y/n)? ");
        put_text(text_col, top + 3, ask);
        const bool yes = answer_yes_at(text_col + static_cast<int>(ask.size()), top + 3);
        screen_rect(text_col, top + 3, right, top + 3, rect_fill_codes, ' ');
        if (yes) return true;
    }
}

// A drive's room for need more bytes (and a few allocation units): false after message 4.
bool room_on(const std::string& path, std::int64_t need) {
    if (drive_free_bytes(path) >= need + 3 * std::int64_t{cluster_size(path)}) return true;
    show_error(msg::low_disk_space, box_notice, drive_letter_of(path));
    return false;
}

// A record of the verified set: the values (A's keyer item in its place), the separator after each, A's
// cushion and CR LF. Values that lie one after another with the separator between them (a record of the
// reader's window) are copied as one piece.
void put_record(BlockWriter& out, const RecordFields& values, const RecordFields* keyer_from, int keyer_item, int items,
                char separator, int cushion, std::string& record) {
    record.clear();
    const std::string_view& last = values[static_cast<std::size_t>(items)];
    bool in_a_row = keyer_from == nullptr || keyer_item == 0;
    for (int i = 1; i < items && in_a_row; ++i) {
        const std::string_view& v = values[static_cast<std::size_t>(i)];
        in_a_row = v.data() != nullptr && v.data() + v.size() + 1 == values[static_cast<std::size_t>(i) + 1].data() &&
                   v.data()[v.size()] == separator;
    }
    if (in_a_row && items >= 1 && last.data() != nullptr) {
        record.append(values[1].data(), static_cast<std::size_t>(last.data() + last.size() - values[1].data()));
        record += separator;
    } else {
        for (int i = 1; i <= items; ++i) {
            const RecordFields& from = i == keyer_item && keyer_from != nullptr ? *keyer_from : values;
            record += from[static_cast<std::size_t>(i)];
            record += separator;
        }
    }
    record.append(static_cast<std::size_t>(std::max(cushion, 0)), '*');
    record += "\r\n";
    put_bytes(out, record);
}

// The staged files of V, written in the one pass that counts whether anything is still open.
struct Staged {
    LiveRecordFiles files;
    std::string definition;
    std::int64_t bytes = 0;  // the three files' sizes
    void remove() const {
        for (const std::string* f : {&files.new_data, &files.new_pointers, &definition}) ignore_status(dos_delete(*f));
    }
};

// A's records with B's settled values, then the kept records of B alone, into the staged data and pointer
// files while the pass counts. The pass's end; failed also when a staged file could not be written (write
// then false).
PassEnd stage_and_count(const VerifyJob& job, const VerifyPair& pair, const PassIndex& index, Staged& staged,
                        VerifyTally& tally, PassFailure& failure, bool& written) {
    BlockWriter data, pointers;
    written = file_create(data.file, staged.files.new_data) == io::ok;
    if (written && file_create(pointers.file, staged.files.new_pointers) != io::ok) {
        close_quietly(data.file);
        written = false;
    }
    if (!written) return PassEnd::failed;
    const int items = pair.first.items, keyer = job.settings.keyer_item, cushion = pair.first.cushion;
    const char separator = static_cast<char>(pair.first.separator);
    std::string record;
    auto put = [&](const RecordFields& values, const RecordFields* keyer_from) {
        if (data.written > 2147483647) data.failed = true;  // beyond the pointer file's offsets
        put_offset(pointers, data.written);
        put_record(data, values, keyer_from, keyer, items, separator, cushion, record);
        return !data.failed && !pointers.failed;
    };
    TallyListing listing;
    listing.pair = [&](const PairRecords& p) { return put(*p.second, p.first); };
    listing.second_only = [&](std::int32_t, std::string_view, const RecordFields& fields, const DecisionEntry* last) {
        return last == nullptr || last->decision != 1 || put(fields, nullptr);
    };
    TallyProgress progress;
    start_pass(progress);
    const auto poll = [&](std::int32_t id) {
        return poll_due(progress) && poll_for_escape(progress, text_col, top + 4, "ID " + std::to_string(id));
    };
    const PassEnd end = tally_pass(job, pair, index, tally, listing, poll, failure);
    const bool failed = data.failed || pointers.failed;
    written = finish_blocks(data) & finish_blocks(pointers) && !failed;
    staged.bytes = data.written + pointers.written;
    // V's definition: A's, without A's remembered backup.
    if (written && end == PassEnd::done) {
        written = stage_definition_with_base(pair.first_path, "", staged.definition);
        staged.bytes += file_size(staged.definition);
    }
    return !written && end != PassEnd::failed ? PassEnd::stopped : end;
}

// The staged files put in place as V, and the journal line naming V.
void commit_verified_set(VerifyJob& job, Staged& staged, const std::string& v) {
    LiveRecordFiles files = staged.files;
    files.data = change_extension(v, ".RSD");
    files.pointers = change_extension(v, ".EPS");
    RewriteCommit commit;  // V's definition is replaced with its two files, so that the set is written whole
    commit.more = {{staged.definition, v, "", true}};
    commit.take = true;  // the staged files are moved into place where they lie on V's drive
    show_line(sj("作成中 ") + v);
    const int rc = rewrite_data_set(
        files, v, [] { return live_copy::done; }, commit);
    if (rc != rewrite::done && rc != rewrite::rolls_forward) {
        show_error(msg::write_failed, box_wait_key, v);
        return;
    }
    if (append_journal_line(job.journal_path, verified_set_line(v, journal_time())) != 0)
        show_error(msg::disk_full, box_wait_key, "");
    show_line(sj("作成しました ") + v);
    wait_seconds(1);
}

// The staged files, counted: false after the message that ends the job (nothing staged is left then).
bool stage(VerifyJob& job, VerifyPair& pair, PassIndex& index, Staged& staged) {
    const std::string work = expand_path(program().env.work_file);
    staged.files = {"", "", work, change_extension(work, ".$$P")};
    staged.definition = change_extension(work, ".$$D");
    for (const std::string& own :
         {pair.first_path, pair.second_path, pair.first_files.data_file, pair.second_files.data_file,
          pair.first_files.pointer_file, pair.second_files.pointer_file})
        if (same_host_file(work, own)) return false;  // a work file that is a file of the sets ends the job
    // The staged files take at most what B's records and A's cushions do.
    const std::int64_t most = std::int64_t{file_size(pair.second_files.data_file)} +
                              file_size(pair.first_files.data_file) +
                              4 * (std::int64_t{pair.first_count} + pair.second_count) + definition_size_estimate();
    if (!room_on(work, most)) return false;
    PassFailure failure;
    VerifyTally tally;
    bool written = false;
    PassEnd end = build_indexes(pair, job.settings, index, failure);
    if (end == PassEnd::done) end = stage_and_count(job, pair, index, staged, tally, failure, written);
    if (end != PassEnd::done || tally.unverified + tally.undecided + tally.open_records + tally.key_problems > 0)
        staged.remove();
    if (end == PassEnd::failed) {
        if (written) report_pass_failure(pair, failure);
        else show_error(msg::write_failed, box_wait_key, work);
        return false;
    }
    if (end == PassEnd::stopped) {  // ESC, or a staged file that could not be written
        if (!written) show_error(msg::write_failed, box_wait_key, work);
        return false;
    }
    if (tally.unverified + tally.undecided + tally.open_records + tally.key_problems > 0) {
        show_error(msg::job_failed, box_wait_key, counts_text(tally));
        return false;
    }
    return true;
}

}  // namespace

void run_verified_set(VerifyJob& job) {
    ui().help_page = verify_help::verified_set;
    open_window(left, top, right, bottom, sj(" 照合済みデータの作成 "), "", 1);
    // B's lock is exclusive, for the journal line at the end: the journal has one writer at a time.
    VerifyPair pair;
    PassIndex index;
    Staged staged;
    std::string v;
    JobLock v_lock;
    // One pass counts what is still open and stages V meanwhile; the name is asked only when nothing is.
    if (open_pair(job.settings, LockKind::exclusive, pair) && check_work_file() && stage(job, pair, index, staged)) {
        // The staged files are moved beside V on its drive, copied there from another.
        const auto room = [&] {
            return drive_letter_of(staged.files.new_data) == drive_letter_of(v) || room_on(v, staged.bytes);
        };
        if (ask_name(job, pair, v, v_lock) && room()) commit_verified_set(job, staged, v);
        staged.remove();
    }
    release_indexes(index);
    close_window();
}

}  // namespace talyx
