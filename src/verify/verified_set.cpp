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

// Room for the staged files on the work file's drive and for their copies beside V (one drive: both).
bool enough_space(const std::string& work, const std::string& v, std::int64_t need) {
    const bool one_drive = drive_letter_of(work) == drive_letter_of(v);
    for (const std::string* p : {&work, &v}) {
        const std::int64_t want = (one_drive ? 2 * need : need) + 3 * std::int64_t{cluster_size(*p)};
        if (drive_free_bytes(*p) < want) {
            show_error(msg::low_disk_space, box_notice, drive_letter_of(*p));
            return false;
        }
        if (one_drive) break;
    }
    return true;
}

void put_record(BlockWriter& out, const RecordFields& values, const RecordFields* keyer_from, int keyer_item, int items,
                char separator, int cushion, std::string& record) {
    record.clear();
    for (int i = 1; i <= items; ++i) {
        const RecordFields& from = i == keyer_item && keyer_from != nullptr ? *keyer_from : values;
        record += from[static_cast<std::size_t>(i)];
        record += separator;
    }
    record.append(static_cast<std::size_t>(std::max(cushion, 0)), '*');
    record += "\r\n";
    put_bytes(out, record);
}

// The staged data and pointer files: A's records with B's settled values, then the kept records of B alone.
int stage_records(const VerifyJob& job, const VerifyPair& pair, const PassIndex& index, const LiveRecordFiles& files,
                  const std::string& new_definition, PassFailure& failure) {
    BlockWriter data, pointers;
    if (file_create(data.file, files.new_data) != io::ok) return live_copy::write_failed;
    if (file_create(pointers.file, files.new_pointers) != io::ok) {
        close_quietly(data.file);
        return live_copy::write_failed;
    }
    const int items = pair.first.items, keyer = job.settings.keyer_item, cushion = pair.first.cushion;
    const char separator = static_cast<char>(pair.first.separator);
    std::string record;
    bool too_large = false;
    auto put = [&](const RecordFields& values, const RecordFields* keyer_from) {
        if (data.written > 2147483647) too_large = true;
        put_offset(pointers, data.written);
        put_record(data, values, keyer_from, keyer, items, separator, cushion, record);
        return !data.failed && !pointers.failed && !too_large;
    };
    TallyProgress progress;
    start_pass(progress);
    PassSink sink;
    sink.poll = [&](std::int32_t id) {
        return poll_due(progress) && poll_for_escape(progress, text_col, top + 4, "ID " + std::to_string(id));
    };
    sink.pair = [&](const PairRecords& p) { return put(*p.second, p.first); };
    sink.unverified = [](std::int32_t, std::string_view) { return true; };
    sink.second_only = [&](std::int32_t, std::string_view key, const RecordFields& fields) {
        std::uint64_t code = 0;
        const DecisionEntry* last = key_code(job.settings, key, code) ? last_decision(job.decisions, code, 0) : nullptr;
        return last == nullptr || last->decision != 1 || put(fields, nullptr);
    };
    sink.key_problem = [](int, std::int32_t, std::string_view, KeyProblem) { return true; };
    const PassEnd end = run_pass(pair, job.settings, index, sink, failure);
    const bool written = finish_blocks(data) & finish_blocks(pointers);
    if (end == PassEnd::failed) return live_copy::bad_pointer;
    if (!written || data.failed || pointers.failed || too_large) return live_copy::write_failed;
    if (end == PassEnd::stopped) return live_copy::stopped;
    // V's definition: A's, without A's remembered backup.
    if (!stage_definition_with_base(pair.first_path, "", new_definition)) return live_copy::write_failed;
    return live_copy::done;
}

void write_verified_set(VerifyJob& job, VerifyPair& pair, const PassIndex& index, const VerifyTally& tally,
                        const std::string& v) {
    const std::string work = expand_path(program().env.work_file);
    const LiveRecordFiles files{change_extension(v, ".RSD"), change_extension(v, ".EPS"), work,
                                change_extension(work, ".$$P")};
    // V's definition is replaced with its two files, so that the set is written whole.
    RewriteCommit commit;
    commit.more = {{change_extension(work, ".$$D"), v}};
    for (const std::string& own :
         {pair.first_path, pair.second_path, pair.first_files.data_file, pair.second_files.data_file, v})
        if (same_host_file(work, own)) return;  // a work file that is a file of the sets ends the job
    const std::int64_t need =
        tally.second_set_bytes + 4 * std::int64_t{tally.verified + tally.kept} + definition_size_estimate() + 64;
    if (!enough_space(work, v, need)) return;
    show_line(sj("作成中 ") + v);
    PassFailure failure;
    const int rc = rewrite_data_set(
        files, v, [&] { return stage_records(job, pair, index, files, commit.more[0].source, failure); }, commit);
    if (rc != rewrite::done && rc != rewrite::rolls_forward) ignore_status(dos_delete(commit.more[0].source));
    if (rc == live_copy::bad_pointer) {
        report_pass_failure(pair, failure);
        return;
    }
    if (rc == live_copy::stopped) return;
    if (rc != rewrite::done && rc != rewrite::rolls_forward) {
        show_error(msg::write_failed, box_wait_key, v);
        return;
    }
    if (append_journal_line(job.journal_path, verified_set_line(v, journal_time())) != 0)
        show_error(msg::disk_full, box_wait_key, "");
    show_line(sj("作成しました ") + v);
    wait_seconds(1);
}

}  // namespace

void run_verified_set(VerifyJob& job) {
    ui().help_page = verify_help::verified_set;
    open_window(left, top, right, bottom, sj(" 照合済みデータの作成 "), "", 1);
    // B's lock is exclusive, for the journal line at the end: the journal has one writer at a time.
    VerifyPair pair;
    PassIndex index;
    PassFailure failure;
    VerifyTally tally;
    if (open_pair(job.settings, LockKind::exclusive, pair)) {
        PassEnd end = build_indexes(pair, job.settings, index, failure);
        if (end == PassEnd::done) end = tally_pass(job, pair, index, tally, {}, nullptr, failure);
        std::string v;
        JobLock v_lock;
        if (end != PassEnd::done) {
            report_pass_failure(pair, failure);
        } else if (tally.unverified + tally.undecided + tally.open_records + tally.key_problems > 0) {
            show_error(msg::job_failed, box_wait_key, counts_text(tally));
        } else if (check_work_file() && ask_name(job, pair, v, v_lock)) {
            write_verified_set(job, pair, index, tally, v);
        }
    }
    release_indexes(index);
    close_window();
}

}  // namespace talyx
