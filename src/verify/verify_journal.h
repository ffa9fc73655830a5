#pragma once
// The journal of a verification: A's base + ".VFY" beside A, Shift-JIS CSV, every value quoted (its quotes
// doubled), each line ended by CR LF. Its lines:
//   the settings (the first line):  "TALYX VERIFY", "1", B's .EDF, key item, keyer item, first keyer
//   a decision (8 values):          key, item, A's value, the typed value, decision, final value, keyer, time
//   the keyer of a B record (3):    key, keyer, time
//   a verified data set made (2):   its .EDF, time
// The key is the record ID when the key item is 0, else the key item's value. A decision on item 0 keeps (1)
// or drops (2) a record of B that A does not have; on an item it says which value was right: 1 A's, 2 the
// typed one, 3 neither (the final value was typed). Lines are appended one at a time and flushed; a last line
// without its CR LF (the program was killed while it wrote it) is not read, and the next append cuts it off.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/dos_files.h"

namespace talyx {

struct VerifySettings {
    std::string second_set;   // B's definition file, a full path
    int key_item = 0;         // the item that identifies a form, 0 for the record ID
    int keyer_item = 0;       // the item each keyer types a code into, 0 for none
    std::string first_keyer;  // A's keyer when there is no keyer item (or it is empty)
};

inline bool keyed_by_id(const VerifySettings& s) { return s.key_item == 0; }
// The key of a record as the journal writes it: its ID, or its key item's value.
inline std::string key_text_of(const VerifySettings& s, std::int32_t id, std::string_view key_value) {
    return keyed_by_id(s) ? std::to_string(id) : std::string(key_value);
}

struct JournalDecision {
    std::string key;
    int item = 0;
    std::string first;  // A's value
    std::string typed;  // the value B held when it was asked
    int decision = 0;
    std::string final_value;
    std::string keyer;
    std::string time;
};

// One line as it reads.
struct JournalLine {
    enum class Kind { decision, keyer, verified_set } kind = Kind::decision;
    JournalDecision decision;  // for a keyer line: key, keyer and time; for a verified set: final_value the
                               // path, and time
};

// The lines' texts, CR LF not included.
std::string settings_line(const VerifySettings& settings);
std::string decision_line(const JournalDecision& d);
std::string keyer_line(std::string_view key, std::string_view keyer, std::string_view time);
std::string verified_set_line(std::string_view path, std::string_view time);

// A line read without its CR LF: false when it is not a line of that kind (damaged). Items and decisions
// are decimal numbers (items 0-512; decisions 1-3 on an item, 1-2 on item 0).
[[nodiscard]] bool parse_settings_line(std::string_view line, VerifySettings& settings);
[[nodiscard]] bool parse_journal_line(std::string_view line, JournalLine& out);
// Room a reading reuses from line to line: the values of a line with doubled quotes, the views of a line.
struct JournalScratch {
    std::vector<std::string> values;
    std::vector<std::string_view> views;
};
// The same as views, into the line or (for values with doubled quotes) into scratch, valid until either
// changes: the reading of a whole journal stores nothing it does not keep.
struct JournalView {
    JournalLine::Kind kind = JournalLine::Kind::decision;
    std::string_view key, first, typed, final_value, keyer, time;  // a verified set: final_value its path
    int item = 0, decision = 0;
};
[[nodiscard]] bool parse_journal_view(std::string_view line, JournalView& out, JournalScratch& scratch);

// The time a line records: "YYYY/MM/DD hh:mm:ss" of the system clock.
std::string journal_time();

// Reads the journal at path: the settings, then every later whole line given to each_line with the offset it
// starts at. false when the file cannot be read or a whole line is damaged (damaged names the line number,
// 0 for an I/O error); each_line returning false stops the reading with false too.
struct JournalRead {
    int damaged_line = 0;
    int io_error = 0;
    std::int64_t whole_bytes = 0;  // the bytes of the whole lines (a cut last line excluded)
};
[[nodiscard]] bool read_journal(const std::string& path, VerifySettings& settings,
                                const std::function<bool(const JournalView&, std::int64_t offset)>& each_line,
                                JournalRead& read);
// The whole line that starts at offset of the journal open as journal (the report's look back at its
// decisions, with the file opened once), as views into line and scratch. false when it does not read.
[[nodiscard]] bool read_journal_line_at(DosFile& journal, std::int64_t offset, std::string& line,
                                        JournalScratch& scratch, JournalView& out);

// Creates the journal with its settings line: 0 or the system's error code (the file is removed again then).
[[nodiscard]] int create_journal(const std::string& path, const VerifySettings& settings);
// Appends one line (CR LF added) and flushes it: a last line without its CR LF is cut off first. 0 or the
// system's error code; a failed append leaves the lines before it whole (at most a cut line after them).
[[nodiscard]] int append_journal_line(const std::string& path, std::string_view line);
// Cuts the journal back to its first size bytes (an append undone). 0 or the system's error code.
[[nodiscard]] int cut_journal(const std::string& path, std::int64_t size);

}  // namespace talyx
