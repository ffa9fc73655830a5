/*
 * Takes attribute strings apart and rebuilds them by searching for marker bytes; nothing is kept
 * between calls except the two constant default strings. The readers find the fixed front bytes
 * through attribute_head and the bracketed parts through find_bracket. The with_ functions use the
 * same searches and return a new string, leaving their argument alone. characters_allowed and
 * jump_target then apply an extracted list or jump specification to a value.
 */
#include "datastore/attribute_string.h"

#include "text/number_text.h"

namespace talyx {

namespace {

constexpr std::size_t head_length = 4;
constexpr char allowed_open = '\x06', allowed_close = '\x07';
constexpr char jump_open = '\x08', jump_close = '\x09';
constexpr char csv_mark = '\x0A';

// The five marker bytes are consecutive, so one range test covers them. Bytes from 80h up fall
// outside it whether char is signed or not, so a Shift-JIS lead byte does not end the head.
bool is_bracket_byte(char c) { return c >= allowed_open && c <= csv_mark; }

// Where the bracketed text between open and close lies: begin is just after open, end at close.
struct Bracket {
    std::size_t open = std::string_view::npos;
    std::size_t close = std::string_view::npos;
    bool complete() const { return close != std::string_view::npos; }
};

Bracket find_bracket(std::string_view attr, char open, char close) {
    Bracket b;
    b.open = attr.find(open);
    // The closing byte is sought only after the opening one, so a stray one earlier in the string
    // is passed over.
    if (b.open != std::string_view::npos) b.close = attr.find(close, b.open + 1);
    return b;
}

std::string bracket_text(std::string_view attr, char open, char close) {
    Bracket b = find_bracket(attr, open, close);
    if (!b.complete()) return {};
    return std::string(attr.substr(b.open + 1, b.close - b.open - 1));
}

std::string with_bracket_text(std::string_view attr, char open, char close, std::string_view text) {
    std::string s(attr);
    Bracket b = find_bracket(s, open, close);
    if (b.complete()) return s.replace(b.open + 1, b.close - b.open - 1, text);
    // Left in place, the old opening byte would be found first and the text read back would begin
    // there, with the new opening byte inside it.
    if (b.open != std::string::npos) s.erase(b.open, 1);
    s += open;
    s += text;
    s += close;
    return s;
}

// attr with a head of 4 bytes (completed from the default) and byte position (0-based) set to value.
std::string with_head_byte(std::string_view attr, std::size_t position, char value) {
    // For 01h "B" 06h 07h the head is two bytes long: 02h and "N" are filled in from the default,
    // the byte at position is set, and the rest follows from 06h on.
    std::string_view head = attribute_head(attr);
    std::string s(head);
    s += default_attribute().substr(head.size(), head_length - head.size());
    s[position] = value;
    s += attr.substr(head.size());
    return s;
}

}  // namespace

const std::string& default_attribute() {
    // The "N" ends the \x02 escape because it is no hex digit; a mode letter from A to F written
    // here would be swallowed by it.
    static const std::string text("\x01 \x02N\x06\x07\x08\x09", 8);
    return text;
}

const std::string& first_item_attribute() {
    static const std::string text = with_warning_flag(default_attribute(), sound_on);
    return text;
}

std::string_view attribute_head(std::string_view attr) {
    std::size_t n = 0;
    while (n < head_length && n < attr.size() && !is_bracket_byte(attr[n])) ++n;
    // The result is a view into attr and lives no longer than the bytes behind it.
    return attr.substr(0, n);
}

char warning_flag(std::string_view attr) {
    std::string_view head = attribute_head(attr);
    return head.size() >= 2 ? head[1] : sound_off;
}

bool sounds_warning(std::string_view attr) { return warning_flag(attr) == sound_on; }

char input_mode_of(std::string_view attr) {
    std::string_view head = attribute_head(attr);
    return head.size() >= 4 ? head[3] : '\0';
}

std::string allowed_characters(std::string_view attr) { return bracket_text(attr, allowed_open, allowed_close); }

std::string jump_specification(std::string_view attr) { return bracket_text(attr, jump_open, jump_close); }

char csv_flag(std::string_view attr) {
    std::size_t at = attr.find(csv_mark);
    return at != std::string_view::npos && at + 1 < attr.size() ? attr[at + 1] : '\0';
}

std::string with_warning_flag(std::string_view attr, char flag) { return with_head_byte(attr, 1, flag); }

std::string with_input_mode(std::string_view attr, char mode) { return with_head_byte(attr, 3, mode); }

std::string with_allowed_characters(std::string_view attr, std::string_view allowed) {
    return with_bracket_text(attr, allowed_open, allowed_close, allowed);
}

std::string with_jump_specification(std::string_view attr, std::string_view spec) {
    return with_bracket_text(attr, jump_open, jump_close, spec);
}

std::string with_csv_flag(std::string_view attr, char flag) {
    std::string s(attr);
    std::size_t at = s.find(csv_mark);
    if (at == std::string::npos) return s + csv_mark + flag;
    // A 0Ah standing as the last byte has no flag to replace, so the flag is appended after it.
    if (at + 1 < s.size()) s[at + 1] = flag;
    else s += flag;
    return s;
}

bool characters_allowed(std::string_view value, std::string_view allowed) {
    if (allowed.empty()) return true;
    for (char c : value)
        if (allowed.find(c) == std::string_view::npos) return false;
    return true;
}

int jump_target(std::string_view spec, std::string_view value, int item_count) {
    if (value.empty()) return 0;
    std::size_t start = 0;
    while (start < spec.size()) {
        std::size_t slash = spec.find('/', start);
        // The last clause has no "/" and runs to the end; start then becomes size + 1, which ends
        // the loop.
        if (slash == std::string_view::npos) slash = spec.size();
        std::string_view clause = spec.substr(start, slash - start);
        std::size_t colon = clause.find(':');
        if (colon != std::string_view::npos) {
            std::string_view set = clause.substr(0, colon);
            int target = int_value(clause.substr(colon + 1), 0);
            // A clause with a target out of range does not stop the search. With "YN:5/X:9" and 8
            // items, "N" leads to 5, while "X" matches the second clause but 9 is above 8, so the
            // answer is 0.
            if (set.find(value[0]) != std::string_view::npos && target >= 1 && target <= item_count) return target;
        }
        start = slash + 1;
    }
    return 0;
}

}  // namespace talyx
