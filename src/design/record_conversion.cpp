// The conversion build: the streaming reader in the old layout, each record's new line built by the
// reader's workers where they run (or here), the new files written in large blocks.
#include "design/record_conversion.h"

#include <cstring>
#include <vector>

#include "datastore/definition.h"
#include "datastore/record_stream.h"
#include "datastore/store_state.h"
#include "dos/dos_files.h"
#include "jobkit/block_writer.h"
#include "jobkit/data_set_rewrite.h"
#include "program/file_utils.h"
#include "program/program_state.h"
#include "text/sjis.h"

namespace talyx {

namespace {

constexpr std::uint8_t lf = 0x0A, cr = 0x0D;
constexpr std::int64_t largest_data_file = 0x7FFFFFFF;

// The first byte of a built line says what its values needed; the line follows it.
constexpr char line_blanked = 1;         // a byte of a value was blanked
constexpr char line_blank_in_value = 2;  // the new separator is a blank and a value holds one

// What a line is built from: read only, by the workers as well (a copy of everything they need).
struct LinePlan {
    std::array<std::uint16_t, max_items + 1> map{};  // 0 where a new item takes nothing
    int new_count = 0;
    int old_count = 0;
    char separator = ',';
    bool blank_lf = false;  // under the separator CR an LF would end the record after the CR before it
    // Whether the old values can hold the new separator at all: not when it is the old one (the reader
    // splits the values there), except that under CR the LFs are looked for all the same.
    bool search = true;
    std::string end;  // the full cushion and CR LF
};

bool must_blank(const LinePlan& p, char b) { return b == p.separator || (p.blank_lf && b == static_cast<char>(lf)); }

bool holds_blanked_byte(const LinePlan& p, const char* from, std::size_t n) {
    if (n == 0) return false;
    if (p.blank_lf) return std::memchr(from, lf, n) != nullptr;  // a value never holds a CR
    return std::memchr(from, p.separator, n) != nullptr;
}

// One value at out, its separator bytes blanked (the whole character when it is a byte of a double-width
// one, so that no half of one is left).
char* put_value(char* out, std::string_view v, const LinePlan& p, char& flags) {
    const std::size_t n = v.size();
    if (n == 0) return out;
    std::memcpy(out, v.data(), n);
    if (!holds_blanked_byte(p, v.data(), n)) return out + n;
    if (p.separator == ' ') {  // blanking would change nothing: the record would split there
        flags |= line_blank_in_value;
        return out + n;
    }
    flags |= line_blanked;
    for (std::size_t i = 0; i < n;) {
        const std::size_t width = is_sjis_lead(static_cast<std::uint8_t>(v[i])) && i + 1 < n ? 2 : 1;
        bool blank = false;
        for (std::size_t k = 0; k < width; ++k) blank = blank || must_blank(p, v[i + k]);
        if (blank) std::memset(out + i, ' ', width);
        i += width;
    }
    return out + n;
}

// The builder: flags byte, then the new record. One search over the bytes the mapped values lie in tells
// whether any of them needs a look of its own (the common record needs none). A short value with 8 bytes
// of its record from its start (up to the cushion's end) is copied as one word.
char* build_line(char* out, const std::string_view* field, std::int32_t length, const void* context) {
    const LinePlan& p = *static_cast<const LinePlan*>(context);
    char& flags = *out++;
    flags = 0;
    // A record of up to 32 KiB lies whole in one of the reader's windows or blocks (a longer one may have
    // its earlier values copied elsewhere): only then are its bytes searched or read as one stretch.
    const bool compact = length >= 0 && length <= 32 * 1024;
    bool plain = !p.search;
    if (!plain && compact) {
        const char* low = nullptr;
        const char* high = nullptr;
        for (int n = 1; n <= p.new_count; ++n) {
            const unsigned m = p.map[static_cast<std::size_t>(n)];
            if (m == 0 || field[m].empty()) continue;
            const std::string_view v = field[m];
            if (low == nullptr || v.data() < low) low = v.data();
            if (high == nullptr || v.data() + v.size() > high) high = v.data() + v.size();
        }
        plain = low == nullptr || !holds_blanked_byte(p, low, static_cast<std::size_t>(high - low));
    }
    // The bytes a word may be read in: the record's, from length bytes before its cushion to the cushion's
    // end (nothing when the record has no cushion field).
    const std::string_view cushion = field[p.old_count + 1];
    const auto address = [](const char* at) { return reinterpret_cast<std::uintptr_t>(at); };
    const std::uintptr_t reach_end = cushion.empty() || !compact ? 0 : address(cushion.data()) + cushion.size();
    const std::uintptr_t reach_start = reach_end - std::min<std::uintptr_t>(reach_end, cushion.size() + length);
    for (int n = 1; n <= p.new_count; ++n) {
        const unsigned m = p.map[static_cast<std::size_t>(n)];
        const std::string_view v = m == 0 ? std::string_view() : field[m];
        if (!plain) {
            out = put_value(out, v, p, flags);
        } else if (v.size() <= 8 && address(v.data()) >= reach_start && address(v.data()) + 8 <= reach_end) {
            // 8 bytes of the record from the value's start: one word, the line has room past the value
            std::memcpy(out, v.data(), 8);
            out += v.size();
        } else if (!v.empty()) {  // a plain value
            std::memcpy(out, v.data(), v.size());
            out += v.size();
        }
        *out++ = p.separator;
    }
    std::memcpy(out, p.end.data(), p.end.size());
    return out + p.end.size();
}

LinePlan line_plan(const ConversionPlan& plan) {
    LinePlan p;
    for (int n = 1; n <= plan.new_count; ++n) {
        const unsigned m = plan.map[static_cast<std::size_t>(n)];
        if (m >= 1 && m <= static_cast<unsigned>(plan.old_count) + 1)
            p.map[static_cast<std::size_t>(n)] = static_cast<std::uint16_t>(m);
    }
    p.new_count = plan.new_count;
    p.old_count = plan.old_count;
    p.separator = static_cast<char>(plan.new_separator);
    p.blank_lf = plan.new_separator == cr;
    p.search = plan.new_separator != plan.old_separator || p.blank_lf;
    p.end.assign(static_cast<std::size_t>(std::max(plan.cushion_length, 0)), '*');
    p.end += "\r\n";
    return p;
}

// The most a line takes: flags, every mapped value at its longest (the reader keeps 255 bytes of a value),
// the separators, the cushion and CR LF.
std::size_t line_room(const LinePlan& p) {
    std::size_t room = 1 + p.end.size();
    for (int n = 1; n <= p.new_count; ++n) room += 1 + (p.map[static_cast<std::size_t>(n)] != 0 ? max_text_length : 0);
    return room;
}

// The reader opened in the old layout: the definition's count, separator and paths for the open only.
bool open_old_layout(RecordStream& stream, const ConversionPlan& plan, const LiveRecordFiles& files) {
    Definition& d = store().definition;
    const std::int16_t count = d.item_count;
    const std::uint8_t separator = program().env.separator;
    const std::string data = d.data_file_path, pointers = d.pointer_file_path;
    d.item_count = static_cast<std::int16_t>(plan.old_count);
    program().env.separator = plan.old_separator;
    d.data_file_path = files.data;
    d.pointer_file_path = files.pointers;
    const bool opened = open_record_stream(stream);
    d.item_count = count;
    program().env.separator = separator;
    d.data_file_path = data;
    d.pointer_file_path = pointers;
    return opened;
}

int convert_all(RecordStream& stream, const LinePlan& p, BlockWriter& data, BlockWriter& pointers,
                const ConversionWatch& watch, std::int32_t& failed_id) {
    std::int64_t pointer_size = 0;
    if (const int rc = file_length(stream.pointers, pointer_size); rc != io::ok) return rc;
    const std::int64_t count = pointer_size / 4;
    std::vector<char> scratch(line_room(p));
    bool told = false;
    for (std::int32_t id = 1; id <= count; ++id) {
        failed_id = id;
        if (watch.poll && watch.poll(id)) return conversion::stopped;
        std::int32_t length = 0;
        if (const int status = stream_record(stream, id, length); status != record_status::read) return status;
        std::string_view line = stream_line(stream);
        if (line.empty()) {
            const char* end = build_line(scratch.data(), stream.field.data(), length, &p);
            line = std::string_view(scratch.data(), static_cast<std::size_t>(end - scratch.data()));
        }
        const char flags = line[0];
        line.remove_prefix(1);
        if (flags & line_blank_in_value) return conversion::blank_in_value;
        if ((flags & line_blanked) && !told) {
            told = true;
            if (watch.blanked) watch.blanked();
        }
        if (data.written + static_cast<std::int64_t>(line.size()) > largest_data_file) return conversion::write_failed;
        put_offset(pointers, data.written);
        put_bytes(data, line);
        if (data.failed || pointers.failed) return conversion::write_failed;
    }
    return conversion::done;
}

}  // namespace

int build_converted_records(const ConversionPlan& plan, const LiveRecordFiles& files, const ConversionWatch& watch,
                            std::int32_t& failed_id) {
    failed_id = 0;
    const LinePlan p = line_plan(plan);
    RecordStream stream;
    if (!open_old_layout(stream, plan, files)) return conversion::not_opened;
    BlockWriter data, pointers;
    int rc = conversion::done;
    if (file_create(data.file, files.new_data) != io::ok || file_create(pointers.file, files.new_pointers) != io::ok)
        rc = conversion::not_opened;
    if (rc == conversion::done) {
        stream_build_lines(stream, {build_line, &p, line_room(p), true, 0});
        rc = convert_all(stream, p, data, pointers, watch, failed_id);
        stream_build_lines(stream, {});
    }
    if (rc == conversion::done && (!finish_blocks(data) || !finish_blocks(pointers))) rc = conversion::write_failed;
    close_quietly(data.file);
    close_quietly(pointers.file);
    close_record_stream(stream);
    return rc;
}

namespace {

bool write_definition_to(const std::string& path) {
    const std::string target = program().current_target;
    program().current_target = path;
    const bool written = write_definition();
    program().current_target = target;
    return written;
}

}  // namespace

int run_conversion(ConversionRun& run) {
    const ConversionWorkFiles& work = run.work;
    if (!write_definition_to(work.definition)) return conversion::definition_not_written;
    const LiveRecordFiles files{change_extension(run.target, ".RSD"), change_extension(run.target, ".EPS"), work.data,
                                work.pointers};
    RewriteCommit commit;
    commit.more = {{work.definition, run.target, ""}};
    if (run.before_commit) {
        commit.before = [&](RewriteCommit& c) {
            bool keep = false;
            if (!run.before_commit(keep)) return false;
            if (keep) {
                c.more.front().keep_as = change_extension(run.target, ".BKF");
                c.keep_pointers_as = change_extension(run.target, ".BKS");
                c.keep_data_as = change_extension(run.target, ".BKQ");
            }
            return true;
        };
    }
    const int rc = rewrite_data_set(
        files, run.target, [&] { return build_converted_records(run.plan, files, run.watch, run.failed_id); }, commit);
    run.commit = commit.result;
    // A failed build has deleted its two files; the new definition goes with them.
    if (rc != rewrite::done && rc != rewrite::rolls_forward && rc != rewrite::held && rc != rewrite::commit_failed)
        ignore_status(dos_delete(work.definition));
    return rc;
}

}  // namespace talyx
