/*
 * Runs one export from the parsed options to the finished output file, turning failures into a
 * message and an exit status. A Run is filled step by step with the items, the ID range and the
 * names, and a helper's status other than 0 ends the run. The records are then read twice: the
 * first pass surveys the values, make_plan turns the surveys into variables, and the second pass
 * writes a row per record. Each pass opens its own RecordStream, lends the reader's workers a
 * digest plan and takes it back before that plan goes out of scope.
 */
#include "statexport/stat_export.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "datastore/data_file.h"
#include "datastore/definition.h"
#include "datastore/item_tables.h"
#include "datastore/record_stream.h"
#include "datastore/store_state.h"
#include "dos/dos_files.h"
#include "dos/path_utils.h"
#include "jobkit/data_set_job.h"
#include "jobkit/read_status.h"
#include "jobkit/tab_output.h"
#include "program/console_start.h"
#include "program/environment.h"
#include "program/file_utils.h"
#include "program/job_locks.h"
#include "program/messages.h"
#include "program/program_state.h"
#include "statexport/export_options.h"
#include "statexport/output_file.h"
#include "statexport/row_digest.h"
#include "statexport/stat_writer.h"
#include "statexport/survey_digest.h"
#include "statexport/utf8_text.h"
#include "statexport/value_survey.h"
#include "statexport/variable_plan.h"
#include "text/sjis.h"

namespace talyx {
namespace {

// The test is for more than this, so a file of exactly 1048576 bytes is still taken.
constexpr std::size_t max_names_file = std::size_t{1} << 20;

void say(const std::string& utf8) { std::fprintf(stderr, "talyx-export: %s\n", utf8.c_str()); }
void warn(const std::string& utf8) { say("warning: " + utf8); }

// A numbered message composed with a UTF-8 text (a host path) in it.
std::string numbered(int code, const std::string& utf8_text) {
    // The text goes in after the conversion: the composed message passes through to_utf8, and a
    // path already in UTF-8 must not be converted a second time. The one-byte marker holds its
    // place meanwhile. A message without a place for a text comes back without it, which is why
    // some callers pass "" and add the path after the line themselves.
    const std::string marker = "\x01";
    std::string line = to_utf8(compose_message(code, marker));
    if (const std::size_t at = line.find(marker); at != std::string::npos) line.replace(at, 1, utf8_text);
    return line;
}

void print_message(const std::string& composed) { say(to_utf8(composed)); }

std::string absolute(const std::string& host) {
    if (!host.empty() && host[0] == '/') return host;
    char cwd[4096];
    return std::string(::getcwd(cwd, sizeof cwd) ? cwd : ".") + "/" + host;
}

// Expects an absolute path: without a slash rfind gives npos and the whole path would come back.
// The root is a case of its own, since "/a" would otherwise give an empty name.
std::string parent_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string from_errno(int e) { return std::strerror(e); }

struct Run {
    ExportOptions o;
    std::string out;  // absolute host path
    std::vector<int> items;
    std::vector<bool> decompose;  // per entry of items
    // Inclusive at both ends. A last_id below first_id, as in these defaults, means no records,
    // and both passes then return at once.
    std::int32_t first_id = 1, last_id = 0;
    std::vector<NameEntry> names;
};

bool in_list(const std::vector<NumberRange>& list, int n) {
    for (const NumberRange& r : list)
        if (n >= r.first && n <= r.last) return true;
    return false;
}

std::string list_text(const std::vector<NumberRange>& list) {
    std::string t;
    for (const NumberRange& r : list) {
        if (!t.empty()) t += ',';
        t += std::to_string(r.first);
        if (r.last != r.first) t += "-" + std::to_string(r.last);
    }
    return t;
}

// The data set: --data's file (mapped like program_dir), else TALYX.DEF's current target.
int choose_target(const Run& run) {
    if (!run.o.data.empty()) {
        const std::string dos = dos_path_of_host_file(absolute(run.o.data));
        if (dos.empty()) {
            say(run.o.data + ": the name is no file name the data set's drives can take (8.3, Shift-JIS)");
            return export_status::unreadable;
        }
        // The option is not looked at again: the tests below and check_out_is_not_the_set take the
        // target from the program's state.
        program().current_target = expand_path(dos);
    }
    const std::string& target = program().current_target;
    if (target.size() < 4) {
        show_error(msg::no_target, box_notice, "");
        return export_status::unreadable;
    }
    if (!file_exists(target)) {
        show_error(msg::file_not_found, box_notice, target);
        return export_status::unreadable;
    }
    return export_status::written;
}

// OUT's directory must exist and take a new file; OUT itself may be a file, never a directory.
int check_out_place(const Run& run) {
    // Runs before the data set is held and read, so a bad place is reported without waiting for
    // the first pass.
    const std::string dir = parent_of(run.out);
    struct stat st;
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        say(numbered(msg::bad_directory, "") + " " + dir);
        return export_status::not_writable;
    }
    // A failed stat of OUT is accepted here, as a new file is not there yet. This call fills st
    // anew, so the directory's test has to come before it.
    if (::access(dir.c_str(), W_OK) != 0 || (::stat(run.out.c_str(), &st) == 0 && !S_ISREG(st.st_mode))) {
        say(numbered(msg::write_failed, run.out));
        return export_status::not_writable;
    }
    return export_status::written;
}

// OUT must not be one of the data set's own files.
int check_out_is_not_the_set(const Run& run) {
    const Definition& d = store().definition;
    const std::string& target = program().current_target;
    // Called once the data set is held, as the data and pointer paths come from the store's
    // definition. The set's names are DOS paths and OUT is a host path, so comparing the strings
    // would not do.
    for (const std::string& own : {target, d.data_file_path, d.pointer_file_path, data_set_lock_path(target)}) {
        if (same_host_file_at(own, run.out)) {
            say(numbered(msg::result_create_failed, "") + " " + run.out + " = " + to_utf8(own));
            return export_status::not_writable;
        }
    }
    return export_status::written;
}

// Turns the options' ranges into run.items, run.decompose and the ID range. A range past the end
// of the data set is refused, not cut short: --ids 5-10 with 8 records ends the run with the usage
// status.
int choose_items_and_ids(Run& run) {
    const int n = store().definition.item_count;
    for (const NumberRange& r : run.o.items)
        if (r.last > n) {
            say("--items " + list_text(run.o.items) + ": the data set has " + std::to_string(n) + " items");
            return export_status::usage;
        }
    // Walking the item numbers instead of the ranges gives ascending order and no item twice,
    // however the ranges overlap. With 8 items, --items 3,1-3 and --multi 3 give items 1, 2, 3 and
    // decompose false, false, true. The two vectors must grow together, since later code pairs
    // them by index.
    for (int i = 1; i <= n; ++i)
        if (!run.o.has_items || in_list(run.o.items, i)) {
            run.items.push_back(i);
            run.decompose.push_back(in_list(run.o.multi, i));
        }
    // A --multi item that is not exported is an error, not ignored. The first number past n
    // returns, so an overlong range is not walked to its end.
    for (const NumberRange& r : run.o.multi)
        for (int i = r.first; i <= r.last; ++i)
            if (i > n || (run.o.has_items && !in_list(run.o.items, i))) {
                say("--multi " + list_text(run.o.multi) + ": item " + std::to_string(i) + " is not exported");
                return export_status::usage;
            }
    // With 0 records the range becomes 1 to 0, the empty one.
    const std::int32_t records = count_records();
    run.first_id = 1;
    run.last_id = records;
    if (run.o.has_ids) {
        if (run.o.ids.last > records) {
            say("--ids " + std::to_string(run.o.ids.first) + "-" + std::to_string(run.o.ids.last) +
                ": the data set has " + std::to_string(records) + " records");
            return export_status::usage;
        }
        run.first_id = run.o.ids.first;
        run.last_id = run.o.ids.last;
    }
    return export_status::written;
}

// Cuts blanks and tabs at both ends and carriage returns at the back, then one pair of double
// quotes. As the quotes go last, blanks inside them are kept. The size test keeps a lone quote
// from counting as both the opening and the closing one.
std::string trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
    return std::string(s);
}

// The --names file: lines of item,name (UTF-8, a byte-order mark allowed; a first line "item,name" is a
// heading; empty lines count for nothing).
int read_names(Run& run) {
    if (run.o.names_file.empty()) return export_status::written;
    std::ifstream in(run.o.names_file, std::ios::binary);
    std::string text;
    if (in) {
        std::ostringstream all;
        all << in.rdbuf();
        text = all.str();
    }
    if (!in || text.size() > max_names_file) {
        say("--names " + run.o.names_file + ": " + (in ? "larger than 1 MiB" : from_errno(errno)));
        return export_status::refused;
    }
    // A search from position 0 backwards can match only at the start. The mark left in place would
    // become part of the first line's item and spoil its number.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    std::istringstream lines(text);
    std::string line;
    // Empty lines are counted too, so the number in a message is the line's place in the file, and
    // a heading is recognised on the first line alone.
    for (int number = 1; std::getline(lines, line); ++number) {
        const std::string whole = trimmed(line);
        if (whole.empty()) continue;
        const std::size_t comma = whole.find(',');
        // Without a comma the whole line is taken as the item and the name stays empty, which the
        // test below refuses.
        const std::string item = trimmed(whole.substr(0, comma == std::string::npos ? whole.size() : comma));
        const std::string name = comma == std::string::npos ? std::string() : trimmed(whole.substr(comma + 1));
        std::string lowered = whole;
        for (char& c : lowered) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        if (number == 1 && lowered == "item,name") continue;
        NameEntry e;
        e.line = number;
        e.name = name;
        // The number must use up its whole field: "12a" stops at the a and is refused. The split
        // was at the first comma, so "4,a,b" has the name "a,b" and is refused for its comma.
        // Whether the item exists is not tested here; the entry goes to make_plan with its line
        // number.
        const auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), e.item);
        if (ec != std::errc() || end != item.data() + item.size() || item.empty() || name.empty() ||
            name.find(',') != std::string::npos) {
            say("--names line " + std::to_string(number) + ": \"" + whole + "\" is no item,name line");
            return export_status::refused;
        }
        run.names.push_back(e);
    }
    return export_status::written;
}

// Prints why a record could not be read and gives the exit status, so that callers report and stop
// in one step.
int report_record(int status, std::int32_t id) {
    const ReadStatusMessage m = read_status_message(status, sj("データが読み込めません。"));
    say(to_utf8(compose_message(m.code, m.text)) + " (ID " + std::to_string(id) + ")");
    return export_status::unreadable;
}

bool open_stream(RecordStream& s, const Run& run) {
    if (!open_record_stream(s)) {
        show_error(msg::data_file_not_opened, box_wait_key, "");
        return false;
    }
    // The stream is told the run's items, so later code should ask it for no other item's field.
    stream_only_fields(s, run.items);
    return true;
}

// The current record's digest: the one the reader's workers built, else built here from its fields with
// the same builder into own.
std::string_view digest_of(const RecordStream& s, std::int32_t length, BuildLine build, const void* plan,
                           std::vector<char>& own) {
    // The result points into the stream or into own, so it has to be used up before the next
    // record is read. The builder is given no size to check against, so own must have the full
    // room of the same plan.
    if (const std::string_view built = stream_line(s); !built.empty()) return built;
    const char* end = build(own.data(), s.field.data(), length, plan);
    return std::string_view(own.data(), static_cast<std::size_t>(end - own.data()));
}

// The texts of the first failing value and the first leading zero of each item, which the digests leave
// to the pass: their records read again.
int fill_survey_texts(RecordStream& s, const Run& run, std::vector<ItemSurvey>& surveys) {
    for (std::size_t k = 0; k < run.items.size(); ++k) {
        ItemSurvey& v = surveys[k];
        for (auto [id, text] :
             {std::pair{v.failure_id, &v.first_failure}, {v.leading_zero_id, &v.first_leading_zero}}) {
            // ID 0 means that the survey met no such value, and a text already there is kept. So
            // at most two records per item are read again.
            if (id == 0 || !text->empty()) continue;
            std::int32_t length = 0;
            if (const int status = stream_record(s, id, length); status != 0) return report_record(status, id);
            *text = std::string(stream_field(s, run.items[k]));
        }
    }
    return export_status::written;
}

// The first pass: what each item's values say, from digests the reader's workers make of the records
// they scan (the pass makes those of the others itself).
int survey_records(const Run& run, std::vector<ItemSurvey>& surveys) {
    // Sized before the early return, because the plan is made from one survey per item even when
    // there are no records.
    surveys.assign(run.items.size(), ItemSurvey{});
    if (run.last_id < run.first_id) return export_status::written;
    RecordStream s;
    if (!open_stream(s, run)) return export_status::unreadable;
    SurveyDigestPlan plan;
    plan.items = run.items;
    for (const bool d : run.decompose) plan.decompose.push_back(d ? 1 : 0);
    std::vector<char> own(survey_digest_room(plan));
    // Until the builder is set to none the workers may read plan, so it must neither change nor go
    // out of scope. That is why a failed read leaves the loop by break and not by return.
    stream_build_lines(s, survey_digest_builder(plan));
    int rc = export_status::written;
    for (std::int32_t id = run.first_id; id <= run.last_id; ++id) {
        std::int32_t length = 0;
        if (const int status = stream_record(s, id, length); status != 0) {
            rc = report_record(status, id);
            break;
        }
        // The ID goes along so that the survey can note the record of a first failure or leading
        // zero, which fill_survey_texts looks up afterwards.
        take_survey_digest(surveys, digest_of(s, length, build_survey_digest, &plan, own), id, plan);
    }
    // The scan is over; the records read again below are wanted for their fields, not for digests.
    stream_build_lines(s, {});
    if (rc == export_status::written) rc = fill_survey_texts(s, run, surveys);
    close_record_stream(s);
    return rc;
}

// The second pass: one row per record, from digests the reader's workers make of the records they scan
// (the pass makes those of the others itself).
int write_rows(const Run& run, const Plan& plan, StatWriter& w) {
    if (run.last_id < run.first_id) return export_status::written;
    RecordStream s;
    if (!open_stream(s, run)) return export_status::unreadable;
    const RowDigestPlan rows = row_digest_plan(plan, run.o.format);
    std::vector<char> own(row_digest_room(rows));
    stream_build_lines(s, row_digest_builder(rows));
    int rc = export_status::written;
    for (std::int32_t id = run.first_id; id <= run.last_id && rc == export_status::written; ++id) {
        std::int32_t length = 0;
        if (const int status = stream_record(s, id, length); status != 0) {
            rc = report_record(status, id);
            break;
        }
        // begin_row and the put functions return nothing: a failure in them stays in the writer
        // and comes out at end_row, which ends the loop. Its message is left to write_file, which
        // has the output file and its error.
        begin_row(w);
        put_row_digest(w, rows, digest_of(s, length, build_row_digest, &rows, own), id);
        if (!end_row(w)) rc = export_status::not_writable;
    }
    stream_build_lines(s, {});
    close_record_stream(s);
    return rc;
}

// Gives 0 when the DOS path has no host path or stat fails. The stamp follows the data file, so
// the time of the export does not enter into it.
std::time_t data_file_time() {
    std::string host;
    struct stat st;
    if (dos_host_path(store().definition.data_file_path, host) != io::ok || ::stat(host.c_str(), &st) != 0) return 0;
    return st.st_mtime;
}

int write_failure(const Run& run, const OutputFile& out, const StatWriter& w) {
    // The output is asked first: a failed write makes the library report an error as well, which
    // would otherwise pass for a refused dictionary.
    if (out.failed) {
        if (out.error == ENOSPC || out.error == EDQUOT || out.error == EFBIG)
            say(numbered(msg::disk_full, "") + " " + run.out);
        else say(numbered(msg::write_failed, run.out) + " (" + from_errno(out.error) + ")");
        return export_status::not_writable;
    }
    say(run.out + ": the file's dictionary was refused: " + (w.error.empty() ? "no reason given" : w.error));
    return export_status::refused;
}

int write_file(const Run& run, const Plan& plan) {
    OutputFile out;
    if (!open_output(out, run.out)) {
        say(numbered(msg::write_failed, run.out) + " (" + from_errno(out.error) + ")");
        return export_status::not_writable;
    }
    StatWriter w;
    StatFileSpec spec;
    spec.format = run.o.format;
    // The library is told the number of rows before the first one. IDs 5 to 9 give 5, an empty
    // range gives 0.
    spec.rows = run.last_id >= run.first_id ? run.last_id - run.first_id + 1 : 0;
    spec.stamp = data_file_time();
    spec.bom = run.o.bom;
    int rc = export_status::written;
    if (!begin_stat_file(w, plan, spec, out)) rc = write_failure(run, out, w);
    if (rc == export_status::written) {
        rc = write_rows(run, plan, w);
        // Here not_writable means a failed end_row that has had no message yet; write_failure
        // finds the cause and may change the status to refused. A record that could not be read
        // has been reported already.
        if (rc == export_status::not_writable) rc = write_failure(run, out, w);
    }
    if (rc == export_status::written && !end_stat_file(w)) rc = write_failure(run, out, w);
    // Freed on success and failure alike, before the output is committed or abandoned. The
    // writer's error text outlives this, so write_failure can still be called after a failed
    // commit.
    free_stat_writer(w);
    if (rc != export_status::written) {
        abandon_output(out);
        return rc;
    }
    if (!commit_output(out)) return write_failure(run, out, w);
    return export_status::written;
}

int export_data_set(Run& run) {
    if (int rc = choose_target(run); rc != 0) return rc;
    if (!run.o.plan)
        if (int rc = check_out_place(run); rc != 0) return rc;
    // Held until this function returns, and so over both passes: what is planned from the records
    // of the first has to fit those read in the second.
    const DataSetHold hold = hold_data_set(SetAccess::read);
    if (!hold) return hold.in_use() ? export_status::in_use : export_status::unreadable;
    if (!run.o.plan)
        if (int rc = check_out_is_not_the_set(run); rc != 0) return rc;
    if (int rc = choose_items_and_ids(run); rc != 0) return rc;
    if (int rc = read_names(run); rc != 0) return rc;
    std::vector<ItemSurvey> surveys;
    if (int rc = survey_records(run, surveys); rc != 0) return rc;
    PlanRequest request;
    request.format = run.o.format;
    request.title = program().target_title;
    request.item_count = store().definition.item_count;
    // The same order as the surveys, so that an item and its survey share an index.
    for (std::size_t k = 0; k < run.items.size(); ++k)
        request.items.push_back({run.items[k], fetch_text(store().item_names, run.items[k]),
                                 fetch_text(store().attribute_strings, run.items[k]), run.decompose[k]});
    request.surveys = std::move(surveys);
    request.max_id = run.last_id;
    request.names = run.names;
    const Plan plan = make_plan(request);
    if (!plan.refusal.empty()) {
        say(plan.refusal);
        return export_status::refused;
    }
    for (const std::string& w : plan.warnings) warn(w);
    // With this option OUT is not touched, hence the two checks skipped above. printf may merely
    // have buffered the lines, so the flush is what brings out a failed write to standard output.
    if (run.o.plan) {
        for (const Variable& v : plan.vars) std::printf("%s\n", plan_line(v, run.o.format).c_str());
        return std::fflush(stdout) == 0 ? export_status::written : export_status::not_writable;
    }
    return write_file(run, plan);
}

}  // namespace

int run_stat_export(const std::vector<std::string>& args) {
    Run run;
    std::string error;
    if (!parse_export_options(args, run.o, error)) {
        say(error);
        std::fputs(export_usage(), stderr);
        return export_status::usage;
    }
    if (run.o.help) {
        std::fputs(export_usage(), stdout);
        return export_status::written;
    }
    run.out = absolute(run.o.out);
    // Set before the environment is read and the export starts, so that messages from there reach
    // standard error in UTF-8. The usage and help exits come before it and have nothing to take
    // back.
    program().message_sink = print_message;
    locate_named_program("TALYX");
    read_environment();
    const int rc = export_data_set(run);
    program().message_sink = nullptr;
    return rc;
}

}  // namespace talyx
