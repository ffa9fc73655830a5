/*
 * Builds, parses, appends to and cuts back the journal's text lines. The line builders and the
 * parsers share one order of values, and a parser knows a line's kind by how many values it has. A
 * closing CR LF is what makes a line count: read_journal stops quietly before a last line without
 * it, and append_journal_line removes such a remainder before it writes. Parsed lines are passed
 * on as views, so a caller copies what it wants to keep before the next line is read.
 */
#include "verify/verify_journal.h"

#include <algorithm>
#include <cstdio>

#include "dos/dos_files.h"
#include "jobkit/csv_format.h"
#include "machine/machine_services.h"
#include "text/number_text.h"

namespace talyx {

namespace {

// Both must match in the first line, so changing either makes existing journals unreadable.
constexpr std::string_view tag = "TALYX VERIFY";
constexpr std::string_view format_version = "1";
// The longest line the journal holds: eight values of at most 255 bytes, each quoted with every byte
// doubled, and their commas.
constexpr std::size_t longest_line = 8 * (2 * 255 + 3);

std::string quoted_values(std::initializer_list<std::string_view> values) {
    std::string line;
    for (const std::string_view v : values) {
        // Even an empty value adds its two quotes, so line is empty only before the first value.
        if (!line.empty()) line += ',';
        line += csv_value(v, true);
    }
    return line;
}

// The values of one line, quotes resolved, into values (reused from line to line); none when the line
// holds a line end outside quotes (no line the journal writes does).
void line_values(std::string_view line, std::vector<std::string>& values) {
    values.clear();
    CsvReader reader;
    reader.source.memory = line;
    start_csv_reader(reader);
    for (;;) {
        std::string raw;
        const FieldEnd end = read_csv_field(reader, raw);
        values.push_back(std::move(raw));
        if (end == FieldEnd::comma) continue;
        // Any end but a comma or the end of the data is a line end outside quotes. Clearing the
        // values makes the parsers' counts fail, which marks the line as damaged.
        if (end != FieldEnd::end_of_data) values.clear();
        return;
    }
}

// The common line, every value quoted and none holding a quote, split in place: false for any other line
// (the CSV reader reads it).
bool plain_values(std::string_view line, std::vector<std::string_view>& views) {
    views.clear();
    if (line.size() < 2 || line.front() != '"' || line.back() != '"') return false;
    // With the outer quotes gone, values are parted by quote, comma, quote: "12","5","" becomes
    // 12","5"," and splits into 12, 5 and an empty value.
    const std::string_view inner = line.substr(1, line.size() - 2);
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = inner.find("\",\"", from);
        const std::string_view value =
            inner.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from);
        // A quote inside a value is written doubled, so a value that itself contains the separator
        // leaves a quote at the end of its first piece and is caught here too.
        if (value.find('"') != std::string_view::npos) return false;
        views.push_back(value);
        if (at == std::string_view::npos) return true;
        from = at + 3;
    }
}

void values_of(std::string_view line, std::vector<std::string>& scratch, std::vector<std::string_view>& views) {
    if (plain_values(line, views)) return;
    line_values(line, scratch);
    // The views point into scratch from here on, not into line; both have to outlive them.
    views.assign(scratch.begin(), scratch.end());
}

// A decimal number of digits only, from low to high.
bool number_of(std::string_view text, int low, int high, int& value) {
    // Four digits at most keep the sum far from overflow. Signs and blanks are refused, and value
    // may have changed even when the result is false.
    if (text.empty() || text.size() > 4) return false;
    value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return value >= low && value <= high;
}

// Where a whole line ends: the file holds CR LF there.
bool ends_whole(const std::string& line, std::int64_t start, std::int64_t after) {
    // The line comes without its end, so 40 bytes read from offset 100 must leave the position at
    // 142. Any other distance means the CR LF is missing or incomplete.
    return after - start == static_cast<std::int64_t>(line.size()) + 2;
}

// The size of the whole lines of an open journal: up to and including its last CR LF (0 when it has none).
int whole_size(DosFile& f, std::int64_t size, std::int64_t& whole) {
    whole = 0;
    constexpr std::int64_t chunk = 4096;
    std::string tail;
    // Blocks are read from the end backwards, as the last CR LF is normally near it: a size of
    // 10000 gives blocks at 5904, 1808 and 0.
    for (std::int64_t end = size; end > 0;) {
        const std::int64_t from = std::max<std::int64_t>(0, end - chunk);
        std::string block(static_cast<std::size_t>(end - from), '\0');
        std::size_t got = 0;
        if (int rc = file_seek(f, from)) return rc;
        if (int rc = file_read(f, block.data(), block.size(), got)) return rc;
        block.resize(got);
        // With CR at 5903 and LF at 5904, neither block alone shows the pair. The borrowed LF lets
        // the block at 1808 find it at 4095, giving a whole size of 5905.
        tail = block + tail.substr(0, 1);  // one byte of the later block, for a CR LF across the two
        const std::size_t at = tail.rfind("\r\n");
        if (at != std::string::npos) {
            whole = from + static_cast<std::int64_t>(at) + 2;
            return io::ok;
        }
        end = from;
    }
    return io::ok;
}

}  // namespace

std::string settings_line(const VerifySettings& s) {
    return quoted_values(
        {tag, format_version, s.second_set, std::to_string(s.key_item), std::to_string(s.keyer_item), s.first_keyer});
}

// parse_journal_view reads these eight values by position, so both have to change together.
std::string decision_line(const JournalDecision& d) {
    return quoted_values(
        {d.key, std::to_string(d.item), d.first, d.typed, std::to_string(d.decision), d.final_value, d.keyer, d.time});
}

std::string keyer_line(std::string_view key, std::string_view keyer, std::string_view time) {
    return quoted_values({key, keyer, time});
}

std::string verified_set_line(std::string_view path, std::string_view time) { return quoted_values({path, time}); }

bool parse_settings_line(std::string_view line, VerifySettings& s) {
    std::vector<std::string> v;
    line_values(line, v);
    // The texts are stored before the numbers are checked, so s may be partly filled when the
    // result is false.
    if (v.size() != 6 || v[0] != tag || v[1] != format_version || v[2].empty()) return false;
    s.second_set = v[2];
    s.first_keyer = v[5];
    return number_of(v[3], 0, 512, s.key_item) && number_of(v[4], 0, 512, s.keyer_item);
}

bool parse_journal_view(std::string_view line, JournalView& d, JournalScratch& scratch) {
    values_of(line, scratch.values, scratch.views);
    const std::vector<std::string_view>& v = scratch.views;
    // d is reused from line to line; without the reset a keyer line would still show the item and
    // decision of the line before.
    d = {};
    if (v.size() == 3) {
        d.kind = JournalLine::Kind::keyer;
        d.key = v[0];
        d.keyer = v[1];
        d.time = v[2];
        return true;
    }
    if (v.size() == 2) {
        d.kind = JournalLine::Kind::verified_set;
        d.final_value = v[0];
        d.time = v[1];
        return !d.final_value.empty();
    }
    if (v.size() != 8) return false;
    d.kind = JournalLine::Kind::decision;
    // The item is parsed before the decision because it sets the decision's upper limit.
    if (!number_of(v[1], 0, 512, d.item)) return false;
    if (!number_of(v[4], 1, d.item == 0 ? 2 : 3, d.decision)) return false;
    d.key = v[0];
    d.first = v[2];
    d.typed = v[3];
    d.final_value = v[5];
    d.keyer = v[6];
    d.time = v[7];
    return true;
}

bool parse_journal_line(std::string_view line, JournalLine& out) {
    JournalScratch scratch;
    JournalView v;
    if (!parse_journal_view(line, v, scratch)) return false;
    out.kind = v.kind;
    // The texts are copied because the views may point into the local scratch, which ends with
    // this call.
    out.decision = {std::string(v.key),   v.item,
                    std::string(v.first), std::string(v.typed),
                    v.decision,           std::string(v.final_value),
                    std::string(v.keyer), std::string(v.time)};
    return true;
}

std::string journal_time() {
    const DateOfDay d = date_of_day();
    const TimeOfDay t = time_of_day();
    char text[32];
    // Zero padding keeps the fields at fixed widths, so times compared as text fall in order of
    // time.
    std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d", d.year, d.month, d.day, t.hour, t.minute,
                  t.second);
    return text;
}

bool read_journal(const std::string& path, VerifySettings& settings,
                  const std::function<bool(const JournalView&, std::int64_t offset)>& each_line, JournalRead& read) {
    read = {};
    DosFile f;
    if (int rc = file_open(f, path, OpenMode::read)) {
        read.io_error = rc;
        return false;
    }
    std::string line;
    JournalView parsed;
    JournalScratch scratch;
    bool sound = true;
    for (int number = 1;; ++number) {
        // Taken before the read: the CR LF check measures from here, and each_line gets it as the
        // line's offset.
        const std::int64_t start = file_pos(f);
        const int rc = file_read_line(f, line, longest_line + 1);
        if (rc == io::read_past_end) break;
        if (rc != io::ok) {
            read.io_error = rc;
            sound = false;
            break;
        }
        if (!ends_whole(line, start, file_pos(f))) {
            // Missing its CR LF at the end of the file, a line is dropped and the reading still
            // succeeds; with more data after it, the same lack is damage.
            if (file_at_end(f)) break;  // a line cut short by a kill: not read
            read.damaged_line = number;
            sound = false;
            break;
        }
        const bool fits = number == 1 ? parse_settings_line(line, settings) : parse_journal_view(line, parsed, scratch);
        if (!fits) {
            read.damaged_line = number;
            sound = false;
            break;
        }
        // Counted once the line has parsed but before each_line sees it, so a line the caller
        // refuses is included.
        read.whole_bytes = file_pos(f);
        if (number > 1 && !each_line(parsed, start)) {
            sound = false;
            break;
        }
    }
    close_quietly(f);
    if (sound && read.whole_bytes == 0) read.damaged_line = 1;  // not even the settings line
    return sound && read.whole_bytes > 0;
}

// The offset has to be one that read_journal handed out. Offset 0 is refused, since the settings
// line has six values and no journal line has that many.
bool read_journal_line_at(DosFile& f, std::int64_t offset, std::string& line, JournalScratch& scratch,
                          JournalView& out) {
    const bool read = file_seek(f, offset) == io::ok && file_read_line(f, line, longest_line + 1) == io::ok &&
                      ends_whole(line, offset, file_pos(f));
    return read && parse_journal_view(line, out, scratch);
}

int create_journal(const std::string& path, const VerifySettings& settings) {
    DosFile f;
    if (int rc = file_create(f, path)) return rc;
    int rc = file_write_line(f, settings_line(settings));
    if (rc == io::ok) rc = file_flush(f);
    // The file is closed even after a failed write, as it must be before it can be deleted; an
    // error from closing counts when nothing failed earlier.
    const int closed = file_close(f);
    if (rc == io::ok) rc = closed;
    // A journal left half made would be found by the menu, which would then skip the setup and
    // fail to load it.
    if (rc != io::ok) ignore_status(dos_delete(path));
    return rc;
}

int append_journal_line(const std::string& path, std::string_view line) {
    DosFile f;
    if (int rc = file_open(f, path, OpenMode::read_write)) return rc;
    std::int64_t size = 0, whole = 0;
    int rc = file_length(f, size);
    if (rc == io::ok) rc = whole_size(f, size, whole);
    // The seek comes first because both the cut and the new line start at the file position. With
    // size 500 and whole 460, bytes 460 to 499 go; left in place, they could stick out behind a
    // shorter new line.
    if (rc == io::ok) rc = file_seek(f, whole);
    if (rc == io::ok && whole != size) rc = file_truncate(f);  // the cut line of a kill goes first
    if (rc == io::ok) rc = file_write_line(f, line);
    if (rc == io::ok) rc = file_flush(f);
    const int closed = file_close(f);
    // The first error wins; closing reports its own only when every step before it succeeded.
    return rc == io::ok ? closed : rc;
}

// The size is taken as given. It should be the end of a whole line, as whole_bytes is; otherwise
// the line it falls in is left cut and the next reading drops it.
int cut_journal(const std::string& path, std::int64_t size) {
    DosFile f;
    if (int rc = file_open(f, path, OpenMode::read_write)) return rc;
    int rc = file_seek(f, size);
    if (rc == io::ok) rc = file_truncate(f);
    const int closed = file_close(f);
    return rc == io::ok ? closed : rc;
}

}  // namespace talyx
