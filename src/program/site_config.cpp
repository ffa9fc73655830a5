// The site configuration file: colours, line mode, input front end, printer codes and this program's
// child-program list. Several programs share one file; each reads the keys it knows.
#include "program/site_config.h"

#include <algorithm>

#include "dos/dos_files.h"
#include "dos/path_utils.h"
#include "machine/console_driver.h"
#include "machine/graphics.h"
#include "machine/machine_services.h"
#include "program/program_files.h"
#include "program/program_state.h"
#include "text/number_text.h"
#include "text/sjis.h"
#include "text/text_utils.h"
#include "ui/keys.h"
#include "ui/line_editor.h"
#include "ui/screen.h"
#include "ui/ui_state.h"

namespace talyx {

namespace {

// Longer lines are cut to this many bytes and the rest is skipped, not read as a further line.
constexpr std::size_t max_line = 255;
constexpr std::size_t max_name = 16;
constexpr std::size_t max_label = 78;
constexpr std::size_t max_children = 15;
constexpr int max_mode_values = 10;

// The hexadecimal digit right after a key, or -1.
int key_index(std::string_view line, std::string_view key) {
    // "COLORA=1E" gives 10. "COLOR=1E" gives -1, since "=" is no hexadecimal digit, and callers
    // then ignore the line.
    if (line.size() <= key.size()) return -1;
    return hex_value(line.substr(key.size(), 1));
}

bool valid_line_mode(int mode) { return mode == 19 || mode == 20 || mode == 24 || mode == 25; }

// While gfx_mode() is 0, the five graphics slots keep only the remainder by 8: 1Eh is 30 and
// becomes 6, and an unreadable value (FFh) becomes 7. The mode counts as it is when the line is
// read, so a later mode change does not revise the slot.
void set_colour(int slot, std::string_view value) {
    std::int32_t v = hex_value(value);  // not hexadecimal: -1, so the slot becomes FFh
    std::uint8_t c = static_cast<std::uint8_t>(v & 0xFF);
    bool graphics_colour = slot == 8 || slot == 9 || slot == 10 || slot == 12 || slot == 13;
    if (graphics_colour && gfx_mode() == 0) c = static_cast<std::uint8_t>(c % 8);
    COLOR(slot) = c;
}

// FEPMODEn: up to ten hexadecimal values separated by "/". An empty or unreadable value between two
// "/" reads as FFFFh, the drop step; a "/" at the very end adds nothing.
void set_mode_values(int mode, std::string_view value) {
    auto& list = ui().input_mode_values[static_cast<std::size_t>(mode)];
    // Cleared first, so steps the value does not name stay 0 and nothing of an earlier FEPMODE
    // line remains. "2//80" gives 2, FFFFh, 80h and seven zeros.
    list.fill(0);
    int n = 0;
    std::size_t start = 0;
    while (start < value.size() && n < max_mode_values) {
        std::size_t slash = value.find('/', start);
        std::string_view piece = value.substr(start, slash == std::string_view::npos ? slash : slash - start);
        std::int32_t v = hex_value(trim_text(piece, false));
        list[static_cast<std::size_t>(n++)] = static_cast<std::uint16_t>(v < 0 ? 0xFFFF : v & 0xFFFF);
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
}

}  // namespace

// Collects into a local string and assigns code only at the end, so a rejected value leaves the
// caller's code as it was. #1B"E" gives the two bytes 1Bh 45h.
bool parse_printer_code(std::string_view value, std::string& code) {
    std::string out;
    std::size_t i = 0;
    while (i < value.size()) {
        char c = value[i];
        if (c == ' ' || c == '\t') {
            ++i;
        } else if (c == '#') {
            // Both digits must be there: the length test turns a value ending in "#1" into a
            // failure before substr is asked for them.
            std::int32_t b = i + 3 <= value.size() ? hex_value(value.substr(i + 1, 2)) : -1;
            if (b < 0) return false;
            out += static_cast<char>(b);
            i += 3;
        } else if (c == '"') {
            // Text between quotes is taken as it stands, with no escape for a quote; that byte has
            // to be written #22.
            std::size_t close = value.find('"', i + 1);
            if (close == std::string_view::npos) return false;
            out.append(value.substr(i + 1, close - i - 1));
            i = close + 1;
        } else {
            return false;
        }
    }
    if (out.size() > max_name) return false;
    code = out;
    return true;
}

// Goes before any reading: the lines of the file then override these defaults one by one, and the
// child list starts empty, so a second read does not append the same programs again.
void reset_site_config() {
    program().site = SiteConfig{};
    // The literals are split because a hexadecimal escape swallows all hex digits after it:
    // "\x1bE" would be read as the single escape 1BEh, not as ESC and "E".
    program().site.pcode[0] = std::string(
        "\x1b"
        "E"
        "\x1c"
        "C");
    program().site.pcode[1] = std::string(
        "\x1b"
        "K");
    program().site.pcode[2] = std::string(
        "\x1b"
        "E");
    program().site.pcode[9] = std::string("\x0c");
    ui().front_end_interrupt = 0;
    for (auto& list : ui().input_mode_values) list.fill(0);
    set_default_colours(program().startup_attr);
}

namespace {

// A setting line: upper-cased, trimmed and cut at its first ";", with the trimmed value after its first
// "="; false for a comment or a line without "=".
bool setting_of(std::string_view raw, std::string& line, std::string& value) {
    if (raw.empty() || raw[0] == ';') return false;
    line = trim_text(change_case(raw, false), false);
    int cut = find_text(";", line, 1);
    if (cut > 0) line = trim_text(std::string_view(line).substr(0, static_cast<std::size_t>(cut - 1)), true);
    int eq = find_text("=", line, 1);
    if (eq == 0) return false;
    value = trim_text(std::string_view(line).substr(static_cast<std::size_t>(eq)), false);
    return true;
}

// The marker a CHILD + program name line sets (an empty value keeps the old one); false for other lines.
bool child_marker_of(std::string_view raw, std::string& marker) {
    std::string line, value;
    if (!setting_of(raw, line, value) || !line.starts_with("CHILD" + program().program_name)) return false;
    if (!value.empty()) marker = cut_text(value, max_name);
    return true;
}

// The child-program list: the label and command-line pairs between two lines equal to the marker.
struct ChildListReader {
    bool in_list = false;
    bool have_label = false;
    std::string label;
    void line(std::string_view raw, const std::string& marker, SiteConfig::Children& children) {
        if (raw == marker) {
            in_list = !in_list;
            have_label = false;
            return;
        }
        if (!in_list) return;
        if (!have_label) {
            label = cut_text(raw, max_label);
            have_label = true;
            return;
        }
        if (children.size() < max_children) children.emplace_back(label, trim_text(raw, false));
        have_label = false;
    }
};

// Calls each for every line of a configuration's contents: lines end at CR, LF or CR LF and count their
// first 255 bytes.
template <typename Each>
void for_each_line(std::string_view contents, Each each) {
    std::size_t i = 0;
    while (i < contents.size()) {
        std::size_t end = contents.find_first_of("\r\n", i);
        if (end == std::string_view::npos) end = contents.size();
        std::string_view raw = contents.substr(i, std::min(end - i, max_line));
        i = end;
        if (i < contents.size() && contents[i] == '\r') ++i;
        if (i < contents.size() && contents[i] == '\n') ++i;
        each(raw);
    }
}

// The contents of the site configuration file found (up to a DOS end-of-file mark); false when none is.
bool read_config_contents(std::string& contents) {
    const std::string path = find_own_file(OwnFile::site_config);
    DosFile f;
    if (path.empty() || file_open(f, path, OpenMode::read) != io::ok) return false;
    char buf[4096];
    for (;;) {
        std::size_t got = 0;
        if (file_read(f, buf, sizeof buf, got) != io::ok || got == 0) break;
        contents.append(buf, got);
        if (contents.size() > 1 << 20) break;  // a site configuration is a few lines; stop at 1 MB
    }
    close_quietly(f);
    std::size_t eof = contents.find('\x1a');
    if (eof != std::string::npos) contents.resize(eof);
    return true;
}

}  // namespace

void apply_site_config_line(std::string_view raw) {
    std::string line, value;
    if (!setting_of(raw, line, value)) return;

    if (line.starts_with("COLOR")) {
        int n = key_index(line, "COLOR");
        if (n >= 0 && n <= 13) set_colour(n, value);
    } else if (line.starts_with("LINE")) {
        int n = key_index(line, "LINE");
        if (n < 0 || n > 3) return;
        int mode = int_value(value, 0);
        if (n == 0 && !valid_line_mode(mode)) mode = 25;
        program().site.line[static_cast<std::size_t>(n)] = mode;
    } else if (line.starts_with("FEPNAME")) {
        program().site.fep_name = cut_text(value, max_name);
    } else if (line.starts_with("FEPINT")) {
        std::int32_t v = hex_value(value);
        ui().front_end_interrupt = v >= 0 && v <= 0xFF ? v : 0;
    } else if (line.starts_with("FEPMODE")) {
        int n = key_index(line, "FEPMODE");
        if (n >= 0 && n <= 5) set_mode_values(n, value);
    } else if (line.starts_with("PRINTER")) {
        program().site.printer = cut_text(value, max_name);
    } else if (line.starts_with("PWIDTH")) {
        program().site.printer_width = int_value(value, 0);
    } else if (line.starts_with("PCODE")) {
        int n = key_index(line, "PCODE");
        std::string code;
        if (n >= 0 && n <= 9 && parse_printer_code(value, code))
            program().site.pcode[static_cast<std::size_t>(n)] = code;
    } else if (line.starts_with("CSVCODE")) {
        program().site.csv_utf8 = value == "UTF8" || value == "UTF-8";
    } else {
        child_marker_of(raw, program().site.child_marker);
    }
}

void read_site_config_text(std::string_view contents) {
    ChildListReader list;
    for_each_line(contents, [&list](std::string_view raw) {
        list.line(raw, program().site.child_marker, program().site.children);
        apply_site_config_line(raw);
    });
}

void read_child_list_text(std::string_view contents, SiteConfig::Children& children) {
    children.clear();
    ChildListReader list;
    std::string marker = SiteConfig{}.child_marker;
    for_each_line(contents, [&](std::string_view raw) {
        list.line(raw, marker, children);
        child_marker_of(raw, marker);
    });
}

bool read_site_config() {
    reset_site_config();
    std::string contents;
    if (!read_config_contents(contents)) return false;
    read_site_config_text(contents);
    return true;
}

void read_child_programs() {
    std::string contents;
    program().site.children.clear();
    if (read_config_contents(contents)) read_child_list_text(contents, program().site.children);
}

// Asks the user only when the configured interrupt shows no front end; any answer but Y or y sets
// it to 0. The mode switches below run after either answer.
void check_input_front_end() {
    if (ui().front_end_interrupt == 0) return;
    if (!front_end_present(ui().front_end_interrupt)) {
        text_clear_screen();
        console_locate(1, 1);
        console_write(sj("日本語入力は ") + program().site.fep_name + sj(" ですか ? (y/n) "));
        std::uint8_t answer = wait_answer_key();
        if (answer != 'Y' && answer != 'y') ui().front_end_interrupt = 0;
    }
    const int row = cursor_row();
    screen_rect(1, row, 14, row, rect_fill_attrs, 0x43);
    // The label fills the 14 columns coloured above and stands there while the modes are switched;
    // afterwards only its characters are blanked.
    put_text(1, row, sj("INIﾌｧｲﾙ:fepint"));
    set_input_mode(0);
    set_input_mode(5);
    screen_rect(1, row, 14, row, rect_fill_codes, 32);
}

}  // namespace talyx
