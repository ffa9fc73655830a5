// The key-script parser.
#include "host/key_script.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "machine/keyboard.h"
#include "text/number_text.h"
#include "text/sjis.h"

namespace talyx {
namespace {

ScriptItem key_item(std::uint8_t scan_code, std::uint8_t ch, std::uint8_t shift = 0) {
    ScriptItem item;
    item.kind = ScriptItemKind::key;
    item.scan = scan_code;
    item.ch = ch;
    item.shift = shift;
    return item;
}

ScriptItem directive(ScriptItemKind kind) {
    ScriptItem item;
    item.kind = kind;
    return item;
}

// Built on the first call and then shared. The names must be in upper case, because parse_token
// raises a token to upper case before it looks here.
const std::map<std::string, ScriptItem>& named_keys() {
    static const std::map<std::string, ScriptItem> table = [] {
        std::map<std::string, ScriptItem> t;
        t["RET"] = key_item(scan::ret, 0x0D);
        t["S-RET"] = key_item(scan::ret, 0x0D, shift_bit);
        t["ESC"] = key_item(scan::esc, 0x1B);
        t["BS"] = key_item(scan::bs, 0x08);
        t["TAB"] = key_item(scan::tab, 0x09);
        t["SPC"] = key_item(scan::space, 0x20);
        t["INS"] = key_item(scan::ins, 0);
        t["DEL"] = key_item(scan::del, 0);
        t["UP"] = key_item(scan::up, 0);
        t["DOWN"] = key_item(scan::down, 0);
        t["LEFT"] = key_item(scan::left, 0);
        t["RIGHT"] = key_item(scan::right, 0);
        t["HOME"] = key_item(scan::home, 0);
        t["S-HOME"] = key_item(scan::home, 0, shift_bit);
        t["RUP"] = key_item(scan::roll_up, 0);
        t["RDN"] = key_item(scan::roll_down, 0);
        t["HELP"] = key_item(scan::help, 0);
        for (int i = 1; i <= 10; ++i) {
            // Counts on the scan codes of the function keys being consecutive: F3 is scan::f1 + 2.
            auto s = static_cast<std::uint8_t>(scan::f1 + i - 1);
            t["F" + std::to_string(i)] = key_item(s, 0);
            t["S-F" + std::to_string(i)] = key_item(s, 0, shift_bit);
        }
        // Control characters by position in the alphabet: C-A gives 1, C-M 13 and C-Z 26.
        for (char c = 'A'; c <= 'Z'; ++c)
            t[std::string("C-") + c] = key_item(scan::none, static_cast<std::uint8_t>(c - 'A' + 1), ctrl_bit);
        // A bare "<" opens a token, so the character itself needs a name.
        t["LT"] = key_item(scan::none, '<');
        t["SNAP"] = directive(ScriptItemKind::snap);
        t["SNAPWAIT"] = directive(ScriptItemKind::snap_wait);
        t["SNAPWAITS"] = directive(ScriptItemKind::snap_waits);
        t["AHEAD"] = directive(ScriptItemKind::ahead);
        return t;
    }();
    return table;
}

std::string upper(std::string_view text) {
    std::string out(text);
    // toupper is undefined for negative values, which a plain char can hold for bytes from 0x80
    // up; hence the cast to unsigned char first.
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// One or two digits, so the value fits a byte: "7" gives 0x07 and "1B" gives 0x1B. A negative
// result of hex_value counts as a failure.
bool hex_byte(std::string_view text, std::uint8_t& value) {
    if (text.empty() || text.size() > 2) return false;
    const std::int32_t v = hex_value(text);
    if (v < 0) return false;
    value = static_cast<std::uint8_t>(v);
    return true;
}

bool seconds_value(std::string_view text, int& value) {
    // Six digits at most keep the value at 999999 or below, so the sum cannot overflow an int.
    // Signs and blanks are refused; after a failure value may hold the digits read so far.
    if (text.empty() || text.size() > 6) return false;
    value = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

// One <...> token, without the brackets.
bool parse_token(std::string_view token, ScriptItem& item) {
    // Names match in either case, so <ret> and <RET> are the same key. Tokens with an argument are
    // tried after the table and need exactly one blank: "X 1B" passes, while with two blanks the
    // argument is three characters long and hex_byte refuses it.
    std::string name = upper(token);
    auto found = named_keys().find(name);
    if (found != named_keys().end()) {
        item = found->second;
        return true;
    }
    if (name.rfind("X ", 0) == 0) {
        std::uint8_t b = 0;
        if (!hex_byte(std::string_view(name).substr(2), b)) return false;
        item = key_item(scan::none, b);
        return true;
    }
    if (name.rfind("WAIT ", 0) == 0) {
        item = directive(ScriptItemKind::wait);
        return seconds_value(std::string_view(name).substr(5), item.seconds);
    }
    if (name.rfind("AHEAD ", 0) == 0) {  // typed ahead at the n-th poll of a running job
        item = directive(ScriptItemKind::ahead);
        // A count of 0 is refused here, whereas WAIT accepts 0.
        return seconds_value(std::string_view(name).substr(6), item.polls) && item.polls > 0;
    }
    return false;
}

// The length of the UTF-8 character at text[i], or 0 when the bytes there are no UTF-8 character.
std::size_t utf8_length(std::string_view text, std::size_t i) {
    const std::size_t n = utf8_sequence_length(static_cast<std::uint8_t>(text[i]));
    // The length is checked against the text before the loop reads the following bytes, so a
    // character cut off at the end gives 0 and not a read past the end. Each following byte must
    // have the form 10xxxxxx.
    if (n == 0 || i + n > text.size()) return 0;
    for (std::size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 0;
    return n;
}

}  // namespace

// Goes through the text once, and each branch moves i past what it used. On failure items keeps
// what was parsed before the error, so a caller must not use it then; headless_add_script parses
// into a vector of its own for this reason.
bool parse_key_script(std::string_view utf8, std::vector<ScriptItem>& items, std::string& error) {
    items.clear();
    error.clear();
    int line = 1;
    std::size_t i = 0;
    while (i < utf8.size()) {
        auto b = static_cast<unsigned char>(utf8[i]);
        if (b == '\n') {
            // Line ends type nothing and just keep the count for error messages, so a script can
            // be broken into lines freely; the Return key has to be written <RET>.
            ++line;
            ++i;
        } else if (b == '\r') {
            ++i;
        } else if (b == '<') {
            std::size_t close = utf8.find('>', i + 1);
            std::size_t stop = utf8.find_first_of("<\n", i + 1);
            // The ">" must come before the next "<" or line end. In "<RET <ESC>" the ">" is at 9
            // but another "<" at 5, so the first bracket is reported instead of a token named "RET
            // <ESC".
            if (close == std::string_view::npos || (stop != std::string_view::npos && stop < close)) {
                error = "line " + std::to_string(line) + ": \"<\" without \">\" (write <LT> for a \"<\")";
                return false;
            }
            std::string_view token = utf8.substr(i + 1, close - i - 1);
            ScriptItem item;
            if (!parse_token(token, item)) {
                error = "line " + std::to_string(line) + ": unknown key <" + std::string(token) + ">";
                return false;
            }
            items.push_back(item);
            i = close + 1;
        } else if (b < 0x80) {
            // Any other ASCII byte is a key of its own, with the byte as its character and no scan
            // code; a blank or a lone ">" is typed too.
            items.push_back(key_item(scan::none, b));
            ++i;
        } else {
            // A run becomes one burst, delivered in a single press by the headless host. A line
            // end, a token or an ASCII character ends it, so two such words on separate lines are
            // two bursts.
            std::size_t end = i;  // the run of non-ASCII characters
            while (end < utf8.size() && static_cast<unsigned char>(utf8[end]) >= 0x80) {
                const std::size_t n = utf8_length(utf8, end);
                if (n == 0) {  // the keys after it would be swallowed or mistyped
                    error = "line " + std::to_string(line) + ": bytes that are no UTF-8 text";
                    return false;
                }
                // Moving by whole characters keeps end on a character boundary, so the text cut
                // out below never splits one.
                end += n;
            }
            ScriptItem burst;
            burst.kind = ScriptItemKind::burst;
            int dropped = 0;
            burst.text = utf8_to_sjis(utf8.substr(i, end - i), dropped);
            // One character that cannot be converted fails the whole script, since the burst would
            // otherwise be typed without it.
            if (dropped != 0) {
                error = "line " + std::to_string(line) + ": \"" + std::string(utf8.substr(i, end - i)) +
                        "\" holds a character without a Shift-JIS code";
                return false;
            }
            items.push_back(burst);
            i = end;
        }
    }
    return true;
}

}  // namespace talyx
