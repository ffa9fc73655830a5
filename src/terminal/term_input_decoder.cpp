#include "terminal/term_input_decoder.h"

#include <cstdio>
#include <cstdlib>

#include "machine/keyboard.h"
#include "text/sjis.h"

namespace talyx {
namespace {

struct KeyTarget {
    std::uint8_t scan;
    std::uint8_t ch;
    std::uint8_t shift;
};

constexpr KeyTarget k_none{0xFF, 0, 0};  // a sequence that is understood and means no key
constexpr KeyTarget k_ret{scan::ret, 0x0D, 0};
constexpr KeyTarget k_shift_ret{scan::ret, 0x0D, shift_bit};
constexpr KeyTarget k_esc{scan::esc, 0x1B, 0};
constexpr KeyTarget k_bs{scan::bs, 0x08, 0};
constexpr KeyTarget k_tab{scan::tab, 0x09, 0};
constexpr KeyTarget k_shift_tab{scan::tab, 0x09, shift_bit};
constexpr KeyTarget k_up{scan::up, 0, 0};
constexpr KeyTarget k_down{scan::down, 0, 0};
constexpr KeyTarget k_left{scan::left, 0, 0};
constexpr KeyTarget k_right{scan::right, 0, 0};
constexpr KeyTarget k_home{scan::home, 0, 0};
constexpr KeyTarget k_help{scan::help, 0, 0};  // the End key
constexpr KeyTarget k_ins{scan::ins, 0, 0};
constexpr KeyTarget k_del{scan::del, 0, 0};
constexpr KeyTarget k_roll_up{scan::roll_up, 0, 0};      // PageDown: the next page
constexpr KeyTarget k_roll_down{scan::roll_down, 0, 0};  // PageUp
constexpr KeyTarget fkey(int n, std::uint8_t shift = 0) {
    return KeyTarget{static_cast<std::uint8_t>(scan::f1 + n - 1), 0, shift};
}
constexpr KeyTarget text_key(char c) { return KeyTarget{scan::none, static_cast<std::uint8_t>(c), 0}; }

// Sequences after ESC that are matched whole: SS3 forms (xterm application mode, VTE, kitty, tmux),
// the Linux console's F1-F5, keypad keys in application mode, Alt+Enter and Alt+Backspace.
struct ExactRow {
    const char* seq;
    KeyTarget key;
};
constexpr ExactRow exact_rows[] = {
    {"OA", k_up},          {"OB", k_down},        {"OC", k_right},       {"OD", k_left},        {"OH", k_home},
    {"OF", k_help},        {"OP", fkey(1)},       {"OQ", fkey(2)},       {"OR", fkey(3)},       {"OS", fkey(4)},
    {"OM", k_ret},         {"Oj", text_key('*')}, {"Ok", text_key('+')}, {"Ol", text_key(',')}, {"Om", text_key('-')},
    {"On", text_key('.')}, {"Oo", text_key('/')}, {"Op", text_key('0')}, {"Oq", text_key('1')}, {"Or", text_key('2')},
    {"Os", text_key('3')}, {"Ot", text_key('4')}, {"Ou", text_key('5')}, {"Ov", text_key('6')}, {"Ow", text_key('7')},
    {"Ox", text_key('8')}, {"Oy", text_key('9')}, {"OX", text_key('=')}, {"OE", k_none},        {"[E", k_none},
    {"[[A", fkey(1)},      {"[[B", fkey(2)},      {"[[C", fkey(3)},      {"[[D", fkey(4)},      {"[[E", fkey(5)},
    {"\r", k_shift_ret},   {"\n", k_shift_ret},   {"\x7F", k_bs},        {"\b", k_bs},
};

// CSI number ~ (with an optional modifier): VT220 editing keys and function keys. F11 and F12 are
// SHIFT+f1 and SHIFT+f2, and 25-34 (the Linux console's and rxvt's Shift+F3-F10) follow them.
struct TildeRow {
    int number;
    KeyTarget key;
};
constexpr TildeRow tilde_rows[] = {
    {1, k_home},
    {2, k_ins},
    {3, k_del},
    {4, k_help},
    {5, k_roll_down},
    {6, k_roll_up},
    {7, k_home},
    {8, k_help},
    {11, fkey(1)},
    {12, fkey(2)},
    {13, fkey(3)},
    {14, fkey(4)},
    {15, fkey(5)},
    {17, fkey(6)},
    {18, fkey(7)},
    {19, fkey(8)},
    {20, fkey(9)},
    {21, fkey(10)},
    {23, fkey(1, shift_bit)},
    {24, fkey(2, shift_bit)},
    {25, fkey(3, shift_bit)},
    {26, fkey(4, shift_bit)},
    {28, fkey(5, shift_bit)},
    {29, fkey(6, shift_bit)},
    {31, fkey(7, shift_bit)},
    {32, fkey(8, shift_bit)},
    {33, fkey(9, shift_bit)},
    {34, fkey(10, shift_bit)},
};

// CSI [1;modifier] letter: cursor keys, Home/End, F1-F4, back-tab; rxvt's shifted arrows.
struct LetterRow {
    char final;
    KeyTarget key;
};
constexpr LetterRow letter_rows[] = {
    {'A', k_up},
    {'B', k_down},
    {'C', k_right},
    {'D', k_left},
    {'H', k_home},
    {'F', k_help},
    {'P', fkey(1)},
    {'Q', fkey(2)},
    {'R', fkey(3)},
    {'S', fkey(4)},
    {'Z', k_shift_tab},
    {'a', {scan::up, 0, shift_bit}},
    {'b', {scan::down, 0, shift_bit}},
    {'c', {scan::right, 0, shift_bit}},
    {'d', {scan::left, 0, shift_bit}},
};

// Key codes of kitty's CSI u and xterm's modifyOtherKeys (CSI 27;m;code~) that are not plain text.
struct CodeRow {
    int code;
    KeyTarget key;
};
constexpr CodeRow code_rows[] = {
    {13, k_ret},
    {27, k_esc},
    {9, k_tab},
    {127, k_bs},
    {8, k_bs},
    {32, {scan::space, 0x20, 0}},
    {57414, k_ret},
    {57399, text_key('0')},
    {57400, text_key('1')},
    {57401, text_key('2')},
    {57402, text_key('3')},
    {57403, text_key('4')},
    {57404, text_key('5')},
    {57405, text_key('6')},
    {57406, text_key('7')},
    {57407, text_key('8')},
    {57408, text_key('9')},
    {57409, text_key('.')},
    {57410, text_key('/')},
    {57411, text_key('*')},
    {57412, text_key('-')},
    {57413, text_key('+')},
    {57415, text_key('=')},
    {57416, text_key(',')},
};

// xterm's modifier parameter: 1 + (1 shift, 2 alt, 4 ctrl, 8 meta, ...). Alt and the rest are dropped.
std::uint8_t shift_of_modifier(int modifier) {
    if (modifier < 2) return 0;
    int bits = modifier - 1;
    std::uint8_t shift = 0;
    if (bits & 1) shift |= shift_bit;
    if (bits & 4) shift |= ctrl_bit;
    return shift;
}

TermKey press(KeyTarget t, std::uint8_t extra_shift = 0) {
    TermKey k;
    k.scan = t.scan;
    k.ch = t.ch;
    k.shift = static_cast<std::uint8_t>(t.shift | extra_shift);
    return k;
}

std::string utf8_of(int cp) {
    std::string s;
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        s += static_cast<char>(0xC0 | (cp >> 6));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        s += static_cast<char>(0xE0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (cp >> 18));
        s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return s;
}

TermKey burst_of_utf8(const std::string& utf8, int dropped) {
    TermKey k;
    k.burst = true;
    k.dropped = dropped;
    k.sjis = utf8_to_sjis(utf8, k.dropped);
    return k;
}

// A single byte below 80h: control keys, CTRL+letters, text. NUL and 1Ch-1Fh are no PC-98 key the
// program reads (1Ch would be taken for a special key's prefix) and are dropped.
void key_of_byte(std::uint8_t b, std::vector<TermKey>& out) {
    if (b == 0x0D) {
        out.push_back(press(k_ret));
    } else if (b == 0x0A) {
        out.push_back(press(k_shift_ret));  // Ctrl+J
    } else if (b == 0x09) {
        out.push_back(press(k_tab));
    } else if (b == 0x08 || b == 0x7F) {
        out.push_back(press(k_bs));
    } else if (b == 0x1B) {
        out.push_back(press(k_esc));
    } else if (b >= 0x01 && b <= 0x1A) {
        out.push_back(press({scan::none, b, ctrl_bit}));
    } else if (b == 0x20) {
        out.push_back(press({scan::space, 0x20, 0}));
    } else if (b > 0x20 && b < 0x7F) {
        out.push_back(press(text_key(static_cast<char>(b))));
    }
}

// A key reported by its code (kitty CSI u, modifyOtherKeys): the control key, the control character
// of a letter, or the text of the key.
bool key_of_code(int code, int modifier, std::vector<TermKey>& out) {
    std::uint8_t shift = shift_of_modifier(modifier);
    for (const auto& row : code_rows)
        if (row.code == code) {
            out.push_back(press(row.key, row.key.ch >= 0x20 && row.key.scan != scan::space ? 0 : shift));
            return true;
        }
    bool letter = (code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z');
    if ((shift & ctrl_bit) && (letter || code == '[')) {  // as the control byte would have come
        key_of_byte(static_cast<std::uint8_t>(code & 0x1F), out);
        return true;
    }
    if (code > 0x20 && code < 0x7F) {
        char c = static_cast<char>(code);
        if ((shift & shift_bit) && code >= 'a' && code <= 'z') c = static_cast<char>(code - 0x20);
        out.push_back(press(text_key(c)));
        return true;
    }
    if (code >= 0xA0 && code < 0x110000 && !(code >= 0xD800 && code < 0xE000) && !(code >= 0xE000 && code < 0xF900)) {
        out.push_back(burst_of_utf8(utf8_of(code), 0));
        return true;
    }
    return false;
}

// Numeric parameters of a CSI sequence; each is the first sub-parameter of its group, -1 when empty.
std::vector<int> csi_params(std::string_view p) {
    std::vector<int> v;
    int value = -1;
    bool in_sub = false;
    for (char c : p) {
        if (c == ';') {
            v.push_back(value);
            value = -1;
            in_sub = false;
        } else if (c == ':') {
            in_sub = true;
        } else if (c >= '0' && c <= '9' && !in_sub) {
            value = (value < 0 ? 0 : value) * 10 + (c - '0');
            if (value > 0x10FFFF) value = 0x10FFFF;
        }
    }
    v.push_back(value);
    return v;
}

int param(const std::vector<int>& v, std::size_t i, int fallback) {
    return i < v.size() && v[i] >= 0 ? v[i] : fallback;
}

// A complete CSI sequence (params, final byte) as keys; unknown sequences give no key.
void decode_csi(std::string_view params, char final, std::vector<TermKey>& out) {
    if (!params.empty() && (params[0] == '<' || params[0] == '=' || params[0] == '>' || params[0] == '?'))
        return;  // replies and private reports: nothing typed
    std::vector<int> p = csi_params(params);
    int modifier = param(p, 1, 1);
    if (final == 'u') {
        key_of_code(param(p, 0, 0), modifier, out);
        return;
    }
    if (final == '~' && param(p, 0, 0) == 27 && p.size() >= 3) {
        key_of_code(param(p, 2, 0), modifier, out);
        return;
    }
    if (final == '~' || final == '$' || final == '^' || final == '@') {
        std::uint8_t shift = shift_of_modifier(modifier);
        if (final == '$') shift |= shift_bit;  // rxvt: shifted editing keys
        if (final == '^') shift |= ctrl_bit;
        if (final == '@') shift |= shift_bit | ctrl_bit;
        int n = param(p, 0, 0);
        for (const auto& row : tilde_rows)
            if (row.number == n) {
                out.push_back(press(row.key, shift));
                return;
            }
        return;
    }
    for (const auto& row : letter_rows)
        if (row.final == final) {
            // A bare parameter other than 1 before a letter is an old modifier form ("CSI 2P").
            if (p.size() == 1 && param(p, 0, 1) > 1) modifier = param(p, 0, 1);
            out.push_back(press(row.key, shift_of_modifier(modifier)));
            return;
        }
}

// done: len bytes make a key or nothing; incomplete: more bytes are needed; too_long: the len bytes so
// far are no key's, and the parameter and intermediate bytes that follow are dropped as they come, so
// that the keys do not depend on how the bytes were split between reads.
enum class Parse { done, incomplete, too_long };

// The longest parameter part of a key sequence (kitty's CSI u with every field is about 40 bytes).
constexpr std::size_t max_sequence = 64;

// A byte that no sequence holds: a control byte, DEL, or 80h and above.
bool breaks_sequence(char c) {
    const auto b = static_cast<std::uint8_t>(c);
    return b < 0x20 || b >= 0x7F;
}

// A sequence cut short by a byte that cannot be part of it: the ESC key and the bytes after it so far
// (so_far, printable ASCII) as keys; the stray byte that follows is decoded on its own.
Parse broken(std::string_view so_far, std::size_t& len, std::vector<TermKey>& out) {
    out.push_back(press(k_esc));
    for (char c : so_far) key_of_byte(static_cast<std::uint8_t>(c), out);
    len = 1 + so_far.size();
    return Parse::done;
}

// Decodes the escape sequence at the start of s (s[0] is ESC); len is set to the bytes it takes.
Parse decode_escape(std::string_view s, std::size_t& len, std::vector<TermKey>& out) {
    if (s.size() < 2) return Parse::incomplete;
    std::string_view rest = s.substr(1);
    for (const auto& row : exact_rows) {
        std::string_view seq(row.seq);
        if (rest.substr(0, seq.size()) == seq) {
            len = 1 + seq.size();
            if (row.key.scan != k_none.scan) out.push_back(press(row.key));
            return Parse::done;
        }
        if (seq.substr(0, rest.size()) == rest && rest.size() < seq.size() && rest[0] != '[')
            return Parse::incomplete;  // "ESC O" so far
    }
    char c = rest[0];
    if (c == '[') {
        if (rest.size() < 2) return Parse::incomplete;
        if (rest[1] == '[') {  // Linux console F1-F5 seen above; others are ignored
            if (rest.size() < 3) return Parse::incomplete;
            if (breaks_sequence(rest[2])) return broken(rest.substr(0, 2), len, out);
            len = 4;
            return Parse::done;
        }
        std::size_t j = 1;
        while (j < rest.size() && rest[j] >= 0x30 && rest[j] <= 0x3F) ++j;
        std::size_t params_end = j;
        while (j < rest.size() && rest[j] >= 0x20 && rest[j] <= 0x2F && rest[j] != '$') ++j;
        if (j > max_sequence) {  // no key is that long: dropped, so that garbage cannot pile up
            len = 1 + j;
            return Parse::too_long;
        }
        if (j >= rest.size()) return Parse::incomplete;
        char final = rest[j];
        if (breaks_sequence(final)) return broken(rest.substr(0, j), len, out);
        len = 1 + j + 1;  // a printable byte other than a final (a parameter after an intermediate) ends it too
        if (final < 0x40 && final != '$') return Parse::done;
        if (params_end == j) decode_csi(rest.substr(1, params_end - 1), final, out);
        return Parse::done;
    }
    if (c == 'O') {  // SS3 with an old modifier digit ("ESC O 2 P")
        std::size_t j = 1;
        while (j < rest.size() && rest[j] >= '0' && rest[j] <= '9' && j <= max_sequence) ++j;
        if (j > max_sequence) {
            len = 1 + j;
            return Parse::too_long;
        }
        if (j >= rest.size()) return Parse::incomplete;
        if (breaks_sequence(rest[j])) return broken(rest.substr(0, j), len, out);
        len = 1 + j + 1;
        std::string digits(rest.substr(1, j - 1));
        int modifier = digits.empty() ? 1 : std::atoi(digits.c_str());
        for (const auto& row : letter_rows)
            if (row.final == rest[j] && row.final >= 'A' && row.final <= 'Z') {
                out.push_back(press(row.key, shift_of_modifier(modifier)));
                return Parse::done;
            }
        return Parse::done;
    }
    if (c == '\x1B') {  // ESC ESC: the first one is the ESC key
        len = 1;
        out.push_back(press(k_esc));
        return Parse::done;
    }
    // ESC before a byte that begins no sequence is the ESC key, and that byte comes on its own: the
    // program has no Alt key, and tmux and GNU screen pass ESC and a quick next key as one burst.
    len = 1;
    out.push_back(press(k_esc));
    return Parse::done;
}

// Text from the first non-ASCII character up to the next control byte: one burst. An unfinished
// character at the end of s is left (len stops before it).
void decode_text_run(std::string_view s, std::size_t& len, std::vector<TermKey>& out) {
    std::string utf8;
    int dropped = 0;
    std::size_t i = 0;
    while (i < s.size()) {
        auto b = static_cast<std::uint8_t>(s[i]);
        if (b < 0x20 || b == 0x7F) break;
        if (b < 0x80) {
            utf8 += static_cast<char>(b);
            ++i;
            continue;
        }
        std::size_t n = utf8_sequence_length(b);
        std::size_t k = 1;
        while (k < n && i + k < s.size() && (static_cast<std::uint8_t>(s[i + k]) & 0xC0) == 0x80) ++k;
        if (n != 0 && k == n) {
            utf8.append(s.substr(i, n));
            i += n;
        } else if (n != 0 && i + k == s.size()) {
            break;  // the rest of the character has not arrived
        } else {
            ++dropped;  // not UTF-8
            ++i;
        }
    }
    len = i;
    if (!utf8.empty() || dropped > 0) out.push_back(burst_of_utf8(utf8, dropped));
}

}  // namespace

void decode_input(InputDecoder& decoder, std::string_view bytes, std::vector<TermKey>& out) {
    decoder.pending.append(bytes);
    std::string_view s = decoder.pending;
    std::size_t i = 0;
    while (i < s.size()) {
        auto b = static_cast<std::uint8_t>(s[i]);
        std::size_t len = 1;
        if (decoder.dropping) {            // the rest of a sequence too long for any key: its parameter and
            if (b >= 0x20 && b <= 0x3F) {  // intermediate bytes; the first other byte counts again
                ++i;
                continue;
            }
            decoder.dropping = false;
        }
        if (b == 0x1B) {
            const Parse parse = decode_escape(s.substr(i), len, out);
            if (parse == Parse::incomplete) break;
            decoder.dropping = parse == Parse::too_long;
        } else if (b >= 0x80) {
            decode_text_run(s.substr(i), len, out);
            if (len == 0) break;
        } else {
            key_of_byte(b, out);
        }
        i += len;
    }
    decoder.pending.erase(0, i);
}

void decode_flush(InputDecoder& decoder, std::vector<TermKey>& out) {
    decoder.dropping = false;  // after the pause a new sequence may begin
    while (!decoder.pending.empty()) {
        std::string rest;
        if (decoder.pending[0] == '\x1B') {
            out.push_back(press(k_esc));
            rest = decoder.pending.substr(1);
        } else {
            TermKey k;  // a cut-off UTF-8 character
            k.burst = true;
            k.dropped = 1;
            out.push_back(k);
            std::size_t skip = 1;
            while (skip < decoder.pending.size() && (static_cast<std::uint8_t>(decoder.pending[skip]) & 0xC0) == 0x80)
                ++skip;
            rest = decoder.pending.substr(skip);
        }
        decoder.pending.clear();
        // Text after a lone ESC is typed as it stands: an ESC at its start cannot begin a sequence.
        decode_input(decoder, rest, out);
    }
}

std::string key_log_line(const TermKey& key) {
    char buf[64];
    if (!key.burst) {
        std::snprintf(buf, sizeof buf, "scan=%02X ch=%02X shift=%02X", key.scan, key.ch, key.shift);
        return buf;
    }
    std::string line = "burst=";
    for (char c : key.sjis) {
        std::snprintf(buf, sizeof buf, "%02X", static_cast<std::uint8_t>(c));
        line += buf;
    }
    std::snprintf(buf, sizeof buf, " dropped=%d", key.dropped);
    return line + buf;
}

}  // namespace talyx
