#include "datastore/definition.h"

#include <string_view>

#include "datastore/item_tables.h"
#include "datastore/store_state.h"
#include "dos/dos_files.h"
#include "dos/path_utils.h"
#include "program/environment.h"
#include "program/file_set_note.h"
#include "program/file_utils.h"
#include "program/messages.h"
#include "program/program_state.h"
#include "text/number_text.h"
#include "text/sjis.h"

namespace talyx {

namespace {

constexpr std::size_t title_length = 80;
constexpr std::size_t backup_base_length = 80;
constexpr std::uint8_t cr = 0x0D;

// A number line: leading blanks, a decimal integer, then anything after a blank (it is skipped).
bool parse_number_line(std::string_view line, std::int32_t low, std::int32_t high, std::int32_t& value) {
    std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos) return false;
    std::size_t end = line.find_first_of(" \t", start);
    std::string_view token = line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    std::int32_t v = int_value(token, 1);
    if (v == number_sentinel || v < low || v > high) return false;
    value = v;
    return true;
}

struct LoadedValues {
    std::int32_t count = 0, name_width = 0, lines_per_screen = 0, cushion = 0;
    std::uint8_t separator = cr;
    std::string backup_base, csv_settings;
};

// Reads everything after the title line, the names and attribute strings into the item tables when
// into_tables (else they are only read past; the names go to names when it is given). false when the
// file is damaged; short_of_memory is set when a name or attribute string did not fit.
bool read_body(DosFile& f, LoadedValues& v, bool& short_of_memory, bool into_tables,
               std::vector<std::string>* names = nullptr) {
    std::string line;
    if (file_read_line(f, line) != io::ok || !parse_number_line(line, 0, max_items, v.count)) return false;
    for (ItemTable* table : {&store().item_names, &store().attribute_strings}) {
        for (int i = 1; i <= v.count; ++i) {
            if (file_read_line(f, line, max_text_length) != io::ok) return false;
            if (into_tables && !store_text(*table, i, line)) short_of_memory = true;
            if (names != nullptr && table == &store().item_names) names->push_back(line);
        }
        for (int i = v.count + 1; into_tables && i <= max_items; ++i) {  // items above N are empty after a load
            if (!fetch_text(*table, i).empty() && !store_text(*table, i, {})) short_of_memory = true;
        }
    }
    if (file_read_line(f, line) != io::ok || !parse_number_line(line, 0, 255, v.name_width)) return false;
    if (file_read_line(f, line) != io::ok || !parse_number_line(line, -32768, 32767, v.lines_per_screen)) return false;
    if (file_read_line(f, line) != io::ok || !parse_number_line(line, -32768, 32767, v.cushion)) return false;

    // The separator line holds the byte itself. The separator CR is written as CR CR LF: the line reads
    // as empty and the CR LF after it belongs to it. An empty line (CR LF) also means CR.
    const std::int64_t before = file_pos(f);
    if (file_read_line(f, line) != io::ok) return false;
    if (!line.empty()) {
        v.separator = static_cast<std::uint8_t>(line[0]);
    } else {
        v.separator = cr;
        if (file_pos(f) - before == 1 && !file_at_end(f)) {  // a CR without its LF: expect the CR LF
            const std::int64_t after_cr = file_pos(f);
            std::string rest;
            if (file_read_line(f, rest) != io::ok || !rest.empty() || file_pos(f) - after_cr != 2)
                ignore_status(file_seek(f, after_cr));
        }
    }
    if (!file_at_end(f) && file_read_line(f, v.backup_base, backup_base_length) != io::ok) return false;
    if (!file_at_end(f) && file_read_line(f, v.csv_settings, max_text_length) != io::ok) return false;
    return true;
}

void drop_target() {
    program().current_target.clear();
    program().target_title.clear();
}

bool write_whole_file(const std::string& path, std::string_view bytes) {
    DosFile f;
    if (file_create(f, path) != io::ok) return false;
    const bool written = file_write(f, bytes) == io::ok;
    return file_close(f) == io::ok && written;
}

std::string number_line(std::int32_t n) { return std::to_string(n) + "\r\n"; }

}  // namespace

bool read_definition_summary(std::string_view path, DefinitionSummary& summary) {
    DosFile f;
    LoadedValues v;
    bool short_of_memory = false;
    bool sound = file_open(f, path, OpenMode::read) == io::ok;
    summary.names.clear();
    if (sound)
        sound = file_read_line(f, summary.title, title_length) == io::ok &&
                read_body(f, v, short_of_memory, false, &summary.names);
    close_quietly(f);
    summary.item_count = v.count;
    summary.separator = v.separator;
    return sound;
}

void set_identity_map(Definition& definition) {
    for (int i = 0; i <= max_items; ++i)
        definition.new_to_old[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(i);
}

namespace {

enum class LoadResult { loaded, damaged, short_of_memory };

// Reads the definition file at path into memory: the tables, the title (target_title), the cushion and
// separator of the environment, the definition's values with the data and pointer paths of path.
LoadResult read_definition_file(const std::string& path) {
    DosFile f;
    LoadedValues v;
    bool short_of_memory = false;
    bool sound = file_open(f, path, OpenMode::read) == io::ok;
    std::string title;
    if (sound) sound = file_read_line(f, title, title_length) == io::ok && read_body(f, v, short_of_memory, true);
    close_quietly(f);
    if (!sound) return LoadResult::damaged;
    program().target_title = title;
    store().definition.item_count = static_cast<std::int16_t>(v.count);
    store().definition.name_width = static_cast<std::uint8_t>(v.name_width);
    store().definition.lines_per_screen = static_cast<std::int16_t>(v.lines_per_screen);
    program().env.cushion_length = static_cast<std::int16_t>(v.cushion);
    program().env.separator = v.separator;
    store().definition.backup_base = v.backup_base;
    store().definition.csv_settings = v.csv_settings;
    store().definition.data_file_path = change_extension(path, ".RSD");
    store().definition.pointer_file_path = change_extension(path, ".EPS");
    set_identity_map(store().definition);
    return short_of_memory ? LoadResult::short_of_memory : LoadResult::loaded;
}

// The definition in memory as the bytes of its file.
std::string definition_text() {
    std::string text;
    text.reserve(static_cast<std::size_t>(definition_size_estimate()) + 64);
    text += program().target_title + "\r\n";
    text += number_line(store().definition.item_count);
    for (ItemTable* table : {&store().item_names, &store().attribute_strings})
        for (int i = 1; i <= store().definition.item_count; ++i) text += fetch_text(*table, i) + "\r\n";
    text += number_line(store().definition.name_width);
    text += number_line(store().definition.lines_per_screen);
    text += number_line(program().env.cushion_length);
    text += static_cast<char>(program().env.separator);
    text += "\r\n";
    text += store().definition.backup_base + "\r\n";
    text += store().definition.csv_settings + "\r\n";

    return text;
}

}  // namespace

void load_definition() {
    // A replacement of the data set's files cut short is finished first; until it is, the set is not used.
    if (report_unsettled(settle_data_set(program().current_target), program().current_target)) {
        drop_target();
        return;
    }
    if (!file_exists(program().current_target)) {
        drop_target();
        return;
    }
    const LoadResult loaded = read_definition_file(program().current_target);
    if (loaded == LoadResult::damaged) {
        show_error(msg::job_failed, box_wait_key, program().current_target + sj(" は扱えません。"));
        drop_target();
    } else if (loaded == LoadResult::short_of_memory) {
        show_error(msg::out_of_memory, box_wait_key, program().current_target + sj(" は扱えません。"));
        drop_target();
    }
}

bool stage_definition_with_base(const std::string& from, const std::string& base, const std::string& staged) {
    if (read_definition_file(from) != LoadResult::loaded) return false;
    store().definition.backup_base = base;
    if (write_whole_file(staged, definition_text())) return true;
    ignore_status(dos_delete(staged));
    return false;
}

std::int32_t definition_size_estimate() {
    std::int64_t size = 31 + static_cast<std::int64_t>(program().target_title.size()) +
                        static_cast<std::int64_t>(store().definition.backup_base.size()) +
                        static_cast<std::int64_t>(store().definition.csv_settings.size());
    for (int i = 1; i <= store().definition.item_count; ++i)
        size += static_cast<std::int64_t>(fetch_text(store().item_names, i).size() +
                                          fetch_text(store().attribute_strings, i).size());
    return static_cast<std::int32_t>(size);
}

bool write_definition() {
    const std::string& path = program().current_target;
    const std::string drive(1, path.empty() ? '@' : path[0]);
    std::uint32_t free_bytes = 0;
    const bool measured = dos_free_space(drive[0], free_bytes) == io::ok;
    if (!measured || static_cast<std::int64_t>(free_bytes) < definition_size_estimate()) {
        show_error(msg::low_disk_space, box_left_open, drive);
        return false;
    }

    const std::string text = definition_text();

    // The new file is written beside the old one and moved over it in one step when it is complete, so
    // the definition is the old or the new one at every moment; a kill leaves at most the spare ".$$D".
    const std::string fresh = change_extension(path, ".$$D");
    if (!write_whole_file(fresh, text) || replace_file(fresh, path) != io::ok) {
        ignore_status(dos_delete(fresh));
        show_error(msg::write_failed, box_left_open, path);
        return false;
    }
    return true;
}

}  // namespace talyx
