// The environment file TALYX.DEF: six lines of settings beside the program, and the target's title.
#include "shell/environment.h"

#include <string>

#include "console/dos_files.h"
#include "console/site_config.h"
#include "console/text_utils.h"
#include "shell/file_utils.h"
#include "shell/messages.h"
#include "shell/program_state.h"

namespace talyx {

namespace {

constexpr std::size_t line_limit = 80;

Environment default_environment() {
    Environment e;
    e.data_dir = program_dir.substr(0, 3);
    e.cushion_length = 5;
    e.work_file = program_dir + "TEMPFILE.$$$";
    e.entry_background = 1;
    e.separator = ',';
    return e;
}

// The decimal number at the start of a line (blanks before it and anything after it are skipped).
// False when the line does not start with one or it does not fit 16 bits.
bool leading_number(std::string_view line, long& value) {
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    bool negative = false;
    if (i < line.size() && (line[i] == '-' || line[i] == '+')) negative = line[i++] == '-';
    const std::size_t first_digit = i;
    long v = 0;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9') {
        v = v * 10 + (line[i] - '0');
        if (v > 32768) return false;
        ++i;
    }
    if (i == first_digit) return false;
    v = negative ? -v : v;
    if (v < -32768 || v > 32767) return false;
    value = v;
    return true;
}

std::string with_final_backslash(std::string path) {
    if (!path.empty() && last_char(path) != '\\') path += '\\';
    return path;
}

// Reads the six lines into e. A line that is missing or cannot be read keeps its default, and so do the
// lines after a read error; nothing here ends the program.
void read_lines(DosFile& f, Environment& e) {
    std::string line;
    if (file_read_line(f, line, line_limit) != io::ok) return;
    if (!line.empty()) e.data_dir = with_final_backslash(expand_path(line));
    if (file_read_line(f, line, line_limit) != io::ok) return;
    current_target = line.empty() ? std::string() : expand_path(line);
    long number = 0;
    if (file_read_line(f, line, line_limit) != io::ok) return;
    if (leading_number(line, number)) e.cushion_length = static_cast<std::int16_t>(number);
    if (file_read_line(f, line, line_limit) != io::ok) return;
    if (!line.empty()) e.work_file = expand_path(line);
    if (file_read_line(f, line, line_limit) != io::ok) return;
    if (leading_number(line, number) && (number == 0 || number == 1)) e.entry_background = static_cast<int>(number);
    if (file_read_line(f, line, line_limit) != io::ok) return;
    e.separator = line.empty() ? std::uint8_t{0x0D} : static_cast<std::uint8_t>(line[0]);
}

}  // namespace

std::string environment_path() { return program_dir + program_name + ".DEF"; }

void read_environment() {
    const std::string path = environment_path();
    target_title.clear();
    env = default_environment();
    current_target.clear();
    if (!file_exists(path)) return;
    DosFile f;
    if (file_open(f, path, OpenMode::read) != io::ok) return;
    read_lines(f, env);
    file_close(f);
}

void write_environment() {
    const std::string path = environment_path();
    std::uint32_t free_bytes = 0;
    if (path.empty() || dos_free_space(path[0], free_bytes) != io::ok || free_bytes < 256) {
        show_error(15, 'K', "");
        return;
    }
    // Written beside the old file and moved over it when complete, so a failed write keeps the old one.
    const std::string spare = spare_name(directory_part(path));
    DosFile f;
    bool done = file_create(f, spare) == io::ok;
    if (done) done = file_write_line(f, env.data_dir) == io::ok;
    if (done) done = file_write_line(f, current_target) == io::ok;
    if (done) done = file_write_line(f, std::to_string(env.cushion_length)) == io::ok;
    if (done) done = file_write_line(f, env.work_file) == io::ok;
    if (done) done = file_write_line(f, std::to_string(env.entry_background)) == io::ok;
    if (done) done = file_write_line(f, std::string(1, static_cast<char>(env.separator))) == io::ok;
    if (done) done = file_close(f) == io::ok;
    if (f.fd >= 0) file_close(f);
    if (done) done = replace_file(spare, path) == io::ok;
    if (!done) {
        dos_delete(spare);
        show_error(7, 'R', path);
    }
}

void read_target_title() {
    target_title.clear();
    if (current_target.empty()) return;
    DosFile f;
    if (file_open(f, current_target, OpenMode::read) != io::ok) return;
    std::string line;
    if (file_read_line(f, line, line_limit) == io::ok) target_title = line;
    file_close(f);
}

}  // namespace talyx
