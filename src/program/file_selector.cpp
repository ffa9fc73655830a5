// The file, directory and drive pickers and the paged directory listing they show.
#include "program/file_selector.h"

#include <string>
#include <vector>

#include "dos/path_utils.h"
#include "program/environment.h"
#include "program/file_utils.h"
#include "program/messages.h"
#include "program/program_state.h"
#include "text/sjis.h"
#include "text/text_utils.h"
#include "ui/keys.h"
#include "ui/list_block.h"
#include "ui/menu.h"
#include "ui/screen.h"
#include "ui/ui_state.h"

namespace talyx {

namespace {

constexpr std::size_t entry_name_width = 12;
constexpr std::size_t first_line_width = 39;
constexpr std::size_t long_entry_width = 76;

// Pattern 0 is "*.*" (the pass for the directories), then the caller's patterns.
std::vector<std::string> pattern_list(std::string_view patterns) {
    std::vector<std::string> list{"*.*"};
    std::size_t start = 0;
    // With "<=" the piece after the last ";" is still taken; it is empty when patterns is empty or
    // ends in ";", and empty pieces are dropped. "*.TXT;*.DOC" gives "*.*", "*.TXT", "*.DOC",
    // while "" ends with "*.*" twice, one for the directories and one for the files.
    while (start <= patterns.size()) {
        std::size_t end = patterns.find(';', start);
        if (end == std::string_view::npos) end = patterns.size();
        std::string one(patterns.substr(start, end - start));
        if (one.size() > 12) one.resize(12);
        if (!one.empty()) list.push_back(one);
        start = end + 1;
    }
    if (list.size() == 1) list.push_back("*.*");
    return list;
}

// Whether a search match enters the listing in this pass. Pass 0 takes the plain directories; later
// passes take what is no directory, or, when only directories are asked for (mask 10h), the directories
// that pass 0 left out because they carry further attribute bits, so that each is listed once.
bool takes_entry(const DosDirEntry& e, int pass, std::uint8_t mask) {
    // ".." passes this test on purpose: it stays in the listing as the entry that move_listing
    // turns into a step up.
    if (e.name == ".") return false;
    const bool is_dir = (e.attr & dos_attr::directory) != 0;
    if (pass == 0) return e.attr == dos_attr::directory;
    if (mask == dos_attr::directory) return is_dir && e.attr != dos_attr::directory;
    return !is_dir;
}

std::string two_digits(int v) {
    std::string s = std::to_string(v % 100);
    return s.size() < 2 ? "0" + s : s;
}

std::string upper_ext(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string() : change_case(name.substr(dot), false);
}

// The first line of a file for the long form: up to 39 bytes, cut at the first control byte, a lone lead
// byte at the cut dropped, padded to 39.
std::string first_line_of(const std::string& path) {
    std::string line;
    DosFile f;
    if (file_open(f, path, OpenMode::read) == io::ok) {
        char bytes[first_line_width];
        std::size_t got = 0;
        if (file_read(f, bytes, sizeof bytes, got) == io::ok) {
            // Without the cast to unsigned, the bytes of double-width characters from 80h up could
            // compare as negative and end the line early.
            for (std::size_t i = 0; i < got && static_cast<std::uint8_t>(bytes[i]) >= 0x20; ++i) line += bytes[i];
        }
        close_quietly(f);
    }
    // A lead byte left at the end would pair with the first padding space and spoil the column. A
    // file that could not be read, or an empty one, skips this and gives 39 spaces, so the item
    // keeps its width.
    if (!line.empty() && char_kind(line, static_cast<int>(line.size())) == 1) line.pop_back();
    line.resize(first_line_width, ' ');
    return line;
}

// Column 12 (0-based) is where format_entry puts the attribute letter, and "\" there marks a
// directory. The length test keeps short items, such as the filler and the closing empty one, from
// being read past their end.
bool is_directory_item(std::string_view item) { return item.size() > 12 && item[12] == '\\'; }

// "A:\" has three characters, so anything longer has at least one directory level below the root.
bool is_root(std::string_view directory) { return directory.size() <= 3; }

// The directory above (both end in "\"); a root stays where it is.
std::string parent_directory(const std::string& directory) {
    if (is_root(directory)) return directory;
    // The final "\" has to go first, or directory_part would return the same path again: "C:\A\B\"
    // becomes "C:\A\B", and that gives "C:\A\".
    return directory_part(directory.substr(0, directory.size() - 1));
}

std::string as_directory(std::string_view path) { return with_final_backslash(expand_path(path)); }

// The keys both pickers share: BS back to the first page, SPACE on to the next one, TAB into sub (the
// directory entry under the bar, ".." the one above; empty when the bar is on none), f1 to the root of
// another drive (its picker at left, top). True when the listing is to be read again.
bool move_listing(std::string_view result, const std::string& sub, int left, int top, std::string& directory,
                  ResumeMarker& resume) {
    // The marker stays as it is, so the next read_directory goes on from it. When it is empty the
    // listing has no further page and the key does nothing.
    if (result_key_is(result, kt_space)) return !resume.empty();
    std::string to;
    if (result_key_is(result, kt_bs)) {
        // The directory stays the same; the fresh marker set below is what brings back the first
        // page.
        to = directory;
    } else if (result_key_is(result, kt_tab) && !sub.empty()) {
        to = sub == ".." ? parent_directory(directory) : directory + sub + "\\";
    } else if (result_function_key_is(result, 'A')) {
        char letter = directory.empty() ? 'A' : directory[0];
        bool ok = select_drive(letter, left, top);
        // A cancelled drive picker leaves directory and resume untouched, so the page on the
        // screen still matches them.
        if (!ok) return false;
        to = std::string(1, letter) + ":\\";
    } else {
        return false;
    }
    directory = to;
    // The old marker names an entry of the listing just left. If it were kept, read_directory
    // would search the new directory for that name instead of starting at its top.
    resume = ResumeMarker{};
    return true;
}

// Keeps help_page for the time of a picker and puts it back on every way out.
struct HelpPageScope {
    int saved;
    explicit HelpPageScope(int page) : saved(ui().help_page) { ui().help_page = page; }
    ~HelpPageScope() { ui().help_page = saved; }
    // A copy would put the saved page back a second time, when its own life ends. Scopes may nest,
    // as when select_directory opens select_drive, because they unwind in reverse order.
    HelpPageScope(const HelpPageScope&) = delete;
    HelpPageScope& operator=(const HelpPageScope&) = delete;
};

}  // namespace

std::string format_entry(const DosDirEntry& entry, std::string_view directory, bool long_form) {
    std::string item;
    const std::size_t dot = entry.name.find('.');
    // The extension is moved to column 9: "README.TXT" becomes "README  .TXT". A name without a
    // dot, one that begins with a dot, and ".." are kept as they are, so that entry_file_name can
    // rebuild them from the same 12 bytes.
    if (dot != std::string::npos && entry.name != ".." && dot > 0) {
        item = entry.name.substr(0, dot);
        item.resize(8, ' ');
        item += entry.name.substr(dot);
    } else {
        item = entry.name;
    }
    item.resize(entry_name_width, ' ');

    char letter = ' ';
    // Later tests overwrite earlier ones, so the order is a ranking with the directory last. A
    // hidden directory therefore shows "\" and not "h", which is_directory_item relies on.
    if (entry.attr & dos_attr::read_only) letter = 'p';
    if (entry.attr & dos_attr::hidden) letter = 'h';
    if (entry.attr & dos_attr::system) letter = 's';
    if (entry.attr & dos_attr::volume) letter = 'v';
    if (entry.attr & dos_attr::directory) letter = '\\';
    item += letter;

    const bool is_dir = (entry.attr & dos_attr::directory) != 0;
    if (is_dir) {
        item += std::string(8, ' ');
    } else {
        const std::string size = std::to_string(entry.size);  // unsigned: a host file may pass 2 GB
        // A size of nine or more digits is written whole and moves the columns after it to the
        // right; the attribute letter stands before it and keeps its place.
        if (size.size() < 8) item += std::string(8 - size.size(), ' ');
        item += size;
    }

    item += ' ';
    // The packed DOS date holds years since 1980 in its top 7 bits, then 4 bits of month and 5 of
    // day; the time holds 5 bits of hour and 6 of minutes before the seconds. A year field of 25
    // means 2005 and prints as "05".
    item += two_digits(1980 + (entry.date >> 9)) + "-" + two_digits((entry.date >> 5) & 15) + "-" +
            two_digits(entry.date & 31) + " " + two_digits(entry.time >> 11) + ":" + two_digits((entry.time >> 5) & 63);

    if (long_form) {
        item += ' ';
        const std::string ext = upper_ext(entry.name);
        // Directories and programs are not opened; blanks of the same width stand in for their
        // first line.
        if (is_dir || ext == ".COM" || ext == ".EXE") item += std::string(first_line_width, ' ');
        else item += first_line_of(std::string(directory) + entry.name);
        item.resize(long_entry_width, ' ');
    }
    return item;
}

std::string entry_file_name(std::string_view entry) {
    std::string head(entry.substr(0, entry_name_width));
    // Padding a short item to 12 bytes keeps the substr(8, 4) below inside the string, which would
    // otherwise throw for an item under 8 bytes. "README  .TXT" gives "README" and ".TXT", joined
    // to "README.TXT".
    head.resize(entry_name_width, ' ');
    return trim_text(head.substr(0, 8), false) + trim_text(head.substr(8, 4), false);
}

void read_directory(std::string_view directory, std::string_view patterns, std::uint8_t attribute_mask, bool long_form,
                    ListBlock& list, ResumeMarker& resume, int& count) {
    const std::vector<std::string> passes = pattern_list(patterns);
    // Item 0 is a blank placeholder, so the entries are numbered from 1 like the menu's current
    // position.
    list.assign(1, std::string());
    count = 0;
    // resume is both input and output: the old stop is copied out and the marker cleared, so it
    // comes back empty unless this page fills up too.
    ResumeMarker start = resume;
    resume = ResumeMarker{};
    bool failed = false;
    // Passes before the one that stopped are already listed in full and are skipped; the passes
    // after it run from their beginning.
    for (int pass = start.empty() ? 0 : start.pass; pass < static_cast<int>(passes.size()) && !failed; ++pass) {
        DosFindRecord rec;
        int rc = dos_find_first(std::string(directory) + passes[static_cast<std::size_t>(pass)], attribute_mask, rec);
        // Going on from a stop: search again until the entry where the page stopped comes up.
        bool seeking = !start.empty() && pass == start.pass;
        for (; rc == io::ok; rc = dos_find_next(rec)) {
            const DosDirEntry& e = rec.entry;
            if (seeking) {
                // The entry that matches falls through and is handled like the others, because it
                // was named at the stop without having been listed.
                if (e.name != start.name) continue;
                seeking = false;
            }
            if (!takes_entry(e, pass, attribute_mask)) continue;
            // The test comes after takes_entry and before the entry is added, so a page stops only
            // when a 99th entry really exists. Exactly 98 entries leave resume empty and no
            // further page is offered.
            if (count == page_entries) {
                resume.name = e.name;
                resume.pass = pass;
                resume.record = rec;
                list.push_back(std::string());
                return;
            }
            // Passes do not compare their results, so a file that matches two of the caller's
            // patterns is listed once for each.
            list.push_back(format_entry(e, directory, long_form));
            ++count;
        }
        // These two codes are the normal end of a search and an empty one. Another code stops the
        // remaining passes as well.
        if (rc != io::ok && rc != io::no_more_files && rc != io::file_not_found) failed = true;
    }
    // Entries found before the error are kept and counted; -1 is left for the case with nothing to
    // show. Callers test count > 0, which covers both 0 and -1.
    if (failed && count == 0) count = -1;
    list.push_back(std::string());
}

bool select_drive(char& letter, int left, int top) {
    bool ok = false;
    HelpPageScope scope(3);
    ok = false;
    ListBlock items(1);
    const int drives = drive_count();
    for (int d = 0; d < drives; ++d) items.push_back(std::string(1, static_cast<char>('A' + d)) + ":\\");
    items.push_back(std::string());
    int first = 1;
    // Turns the letter into a position in the list, so 'C' gives 3. A value outside A to Z, or a
    // drive beyond the last one, puts the bar on the first drive.
    int current = letter >= 'A' && letter <= 'Z' ? letter - 'A' + 1 : 1;
    if (current > drives) current = 1;
    for (;;) {
        std::string result;
        menu(left, top, 10, 5, items, 2, sj(" ﾄﾞﾗｲﾌﾞ "), "", first, current, exit_keys({}, mark_restore), result);
        // With no drives, the list has just its closing empty item, so RETURN must leave here too,
        // before root[0] is used as a letter.
        if (!result_key_is(result, kt_return) || drives == 0) return ok;
        const std::string root = items[static_cast<std::size_t>(current)];
        // A drive that is not ready is reported and the list comes up again. letter is written
        // only after this check, so the caller's value survives a cancel.
        if (!report_drive_not_ready(root)) {
            letter = root[0];
            ok = true;
            return ok;
        }
    }
    return ok;
}

void select_file(int top, int columns, std::string_view pattern, std::string& name) {
    // Cleared before the first check, so that each early return and ESC hand back an empty name.
    name.clear();
    if (report_drive_not_ready(program().env.data_dir)) return;
    std::string directory = directory_part(pattern);
    // Has to be cut off before directory is expanded on the next line, since its length is used as
    // the offset into the original pattern.
    const std::string file_pattern(pattern.substr(directory.size()));
    directory = directory.empty() ? as_directory(program().env.data_dir) : as_directory(directory);
    if (report_drive_not_ready(directory)) return;  // the drive the pattern names
    show_key_guide(8, 1);

    const std::string footer =
        std::string(36, '\x01') + sj(" [f･1]ﾄﾞﾗｲﾌﾞ切替 ") + "\x01\x01" + sj(" [TAB]:ｻﾌﾞﾃﾞｨﾚｸﾄﾘ切替 ");
    ListBlock list;
    ResumeMarker resume, page_start;
    int count = 0, first = 1, current = 1;
    bool later_page = false, reread = true, saved = false;
    for (;;) {
        if (reread) {
            page_start = resume;
            // Must be noted before read_directory, which overwrites resume. It tells a last page
            // reached by paging from a listing that fits on one page.
            later_page = !resume.empty();
            read_directory(directory, file_pattern, 0x11, columns == 1, list, resume, count);
            // The closing empty item is taken off so that a hint line can follow the entries, and
            // is put back after it.
            list.pop_back();
            if (!resume.empty()) {
                list.push_back("-- [ space ] next / [BS] top dir. --");
            } else if (later_page) {
                // Keeps an even number of items before the hint: 7 entries and the filler make it
                // the 9th. The branch above needs no filler, as a page with more to come holds 98
                // entries.
                if (count % 2 == 1) list.push_back(std::string(1, '\0'));
                list.push_back("------------------- [BS] top dir. --");
            }
            list.push_back(std::string());
            first = current = 1;
            reread = false;
        }
        std::string result;
        // The first menu call goes without mark_no_save and the repeated ones with it, matching
        // the single restore_area after the loop.
        const std::string keys = exit_keys({kt_function, kt_bs, kt_tab, kt_space}, saved ? mark_no_save : 0);
        menu(2, top, 78, ui().screen_lines - top - 2, list, columns, sj(" ファイル選択 ") + directory + " ", footer,
             first, current, keys, result);
        saved = true;
        const std::string item =
            current >= 1 && current < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(current)] : "";
        // The filler and the hint lines lie beyond count, so keys pressed on them find no entry.
        const bool on_entry = count > 0 && current <= count;
        // Leaves by break and not by return, because the screen area, the shades and the key guide
        // are put back after the loop.
        if (result_key_is(result, kt_escape)) break;
        if (result_key_is(result, kt_return)) {
            // RETURN on a directory or a hint line falls through with reread still false, and the
            // same page is shown again.
            if (on_entry && !is_directory_item(item)) {
                name = directory + entry_file_name(item);
                break;
            }
        } else {
            const std::string sub = on_entry && is_directory_item(item) ? entry_file_name(item) : std::string();
            reread = move_listing(result, sub, 40, top + 4, directory, resume);
        }
    }
    restore_area();
    redraw_shades();
    show_key_guide(0, 1);
}

void select_directory(std::string& path, int left, int top) {
    if (report_drive_not_ready(path)) return;
    HelpPageScope scope(3);
    // The starting directory may no longer exist; the loop below then climbs to the nearest parent
    // that does, or to the root. Each step shortens the path, so it ends.
    std::string directory = as_directory(path);
    while (!is_root(directory) && !dir_exists(directory)) directory = parent_directory(directory);

    const std::string footer =
        std::string("\x01\x01") + sj("[TAB]:選択") + "\x01" + sj("[SHIFT][<") + "\x86\xBA" + sj("]:決定");
    const std::string keys = exit_keys({kt_function, kt_bs, kt_tab, kt_space, kt_shift_return}, mark_restore);
    ListBlock list;
    ResumeMarker resume;
    int count = 0, first = 1, current = 1;
    bool reread = true;
    for (;;) {
        if (reread) {
            // The pattern gives two passes over "*.*": the first lists plain directories, the
            // second those with further attribute bits.
            read_directory(directory, "*.*", dos_attr::directory, false, list, resume, count);
            first = current = 1;
            reread = false;
        }
        std::string result;
        menu(left, top, 30, 8, list, 2, "DIR " + directory, footer, first, current, keys, result);
        const bool on_entry = count > 0 && current <= count;
        if (result_key_is(result, kt_escape)) return;
        if (result_key_is(result, kt_shift_return)) {
            // The result is the directory being shown, not the one under the bar; to choose that
            // one, the user enters it with TAB first.
            path = directory;
            return;
        }
        // No is_directory_item test is needed as in select_file, since this listing holds
        // directories alone. RETURN also arrives here, and move_listing answers it with false, so
        // nothing changes.
        const std::string sub = on_entry ? entry_file_name(list[static_cast<std::size_t>(current)]) : std::string();
        reread = move_listing(result, sub, left, top, directory, resume);
    }
}

}  // namespace talyx
