/*
 * Asks the terminal questions by writing escape sequences and sifts the answers out of its input,
 * so that keys typed meanwhile are not lost. probe_terminal writes the question, then reads until
 * probe_answered is satisfied, the time is up or the input fails. Each chunk passes through
 * filter_probe_answers, which records answers in the ProbeFilter, returns the other bytes as
 * typeahead and holds back an unfinished sequence in pending. A caller that stops feeding the
 * filter must call flush_probe_filter to get those held bytes.
 */
#include "terminal/term_probe.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <vector>

#include "host/cell_glyphs.h"
#include "terminal/term_signals.h"

namespace talyx {
namespace {

constexpr char esc = '\x1B';
constexpr std::size_t longest_answer = 4096;  // a longer string command is no answer of ours

enum class Match { none, partial, complete };

// A string command (APC "ESC _", DCS "ESC P") from at, ended by ST (ESC \) or BEL; its length in len.
Match string_command(const std::string& buf, std::size_t at, std::size_t& len) {
    for (std::size_t j = at + 2; j < buf.size() && j - at < longest_answer; ++j) {
        if (buf[j] == '\a') {
            len = j + 1 - at;
            return Match::complete;
        }
        if (buf[j] == esc) {
            if (j + 1 == buf.size()) return Match::partial;
            if (buf[j + 1] != '\\') return Match::none;
            len = j + 2 - at;
            return Match::complete;
        }
    }
    // An unterminated string waits for more bytes only while it is under the limit; past it the
    // caller lets the bytes through, so pending cannot grow without end.
    return buf.size() - at < longest_answer ? Match::partial : Match::none;
}

// A control sequence answer (ESC [ ...) from at: the device attributes, the cell size, a cursor report.
Match control_answer(ProbeFilter& f, const std::string& buf, std::size_t at, std::size_t& len) {
    std::size_t j = at + 2;
    const bool private_mark = j < buf.size() && buf[j] == '?';
    if (private_mark) ++j;
    // Starts with one 0, so an omitted parameter counts as 0: "6;20;10" gives {6, 20, 10}, and no
    // digits at all gives {0}.
    std::vector<int> numbers{0};
    for (; j < buf.size(); ++j) {
        const char c = buf[j];
        if (c >= '0' && c <= '9') {
            // The cap keeps a long run of digits from overflowing int.
            numbers.back() = std::min(numbers.back() * 10 + (c - '0'), 99999);
        } else if (c == ';' && numbers.size() < 32) {
            numbers.push_back(0);
        } else {
            break;
        }
    }
    if (j == buf.size()) return Match::partial;
    const char final_byte = buf[j];
    len = j + 1 - at;
    ProbeAnswers& a = f.answers;
    if (private_mark && final_byte == 'c') {
        for (int n : numbers) a.sixel = a.sixel || n == 4;
        a.attributes = true;
        return Match::complete;
    }
    if (private_mark) return Match::none;
    if (final_byte == 't' && numbers.size() == 3 && numbers[0] == 6) {
        a.cell_h = numbers[1];
        a.cell_w = numbers[2];
        return Match::complete;
    }
    // A cursor report has the same form as F3 with a modifier ("ESC [ 1;5 R"). Unless any_position
    // is set, only row 1 with column 2 or 3 is taken, and other reports go on as input.
    if (final_byte == 'R' && numbers.size() == 2 &&
        (f.any_position || (numbers[0] == 1 && (numbers[1] == 2 || numbers[1] == 3)))) {
        // The glyph was printed at column 1, so the column reported after it is 1 plus its width:
        // column 3 means two cells.
        a.width = numbers[1] == 3 ? 2 : numbers[1] == 2 ? 1 : 0;
        f.any_position = false;
        if (a.width == 0) a.width = -1;  // answered, but where no glyph of one or two columns leaves it
        return Match::complete;
    }
    return Match::none;
}

}  // namespace

std::string filter_probe_answers(ProbeFilter& f, std::string_view bytes) {
    std::string buf = f.pending;
    buf += bytes;
    f.pending.clear();
    std::string out;
    for (std::size_t i = 0; i < buf.size();) {
        if (buf[i] != esc) {
            out += buf[i++];
            continue;
        }
        Match m = Match::none;
        std::size_t len = 0;
        if (i + 1 == buf.size()) {
            m = Match::partial;
        } else if (buf[i + 1] == '_' || buf[i + 1] == 'P') {
            m = string_command(buf, i, len);
            // len is still 0 unless the string is complete, which leaves body empty.
            const std::string_view body = std::string_view(buf).substr(i + 2, len > 2 ? len - 2 : 0);
            if (m == Match::complete && buf[i + 1] == '_' && body.substr(0, 1) == "G" &&
                body.find(";OK") != std::string_view::npos)
                f.answers.kitty = true;
        } else if (buf[i + 1] == '[') {
            m = control_answer(f, buf, i, len);
        }
        if (m == Match::partial) {
            // Kept from its ESC on and parsed again from there with the next bytes, so an answer
            // split between reads is still recognised.
            f.pending = buf.substr(i);
            break;
        }
        if (m == Match::complete) {
            i += len;
        } else {
            // Only the ESC is passed on here; the bytes after it are scanned afresh, so a key's
            // sequence comes out unchanged and an answer right behind it is still found.
            out += buf[i++];
        }
    }
    return out;
}

std::string flush_probe_filter(ProbeFilter& f) {
    std::string out;
    out.swap(f.pending);
    return out;
}

// A width of -1 counts as answered too, so an odd cursor report does not use up the whole timeout.
bool probe_answered(const ProbeFilter& f) { return f.answers.width != 0 && (!f.graphics || f.answers.attributes); }

std::string probe_question(bool graphics) {
    std::string ask = "\x1B[1;1H";
    ask += glyph_medium_shade;
    ask += "\x1B[6n";
    // A one-pixel query image (kitty answers "OK" to it and stores nothing), the cell size in pixels, and
    // last the device attributes, which every terminal answers.
    if (graphics) ask += "\x1B_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1B\\\x1B[16t\x1B[c";
    return ask;
}

void probe_terminal(int in_fd, int out_fd, int timeout_ms, ProbeFilter& filter, std::string& typeahead) {
    const std::string ask = probe_question(filter.graphics);
    write_all_fd(out_fd, ask.data(), ask.size());
    filter.any_position = true;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!probe_answered(filter)) {
        // Recomputed on every pass, so typed keys and interrupted calls cannot extend the total
        // wait.
        auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) break;
        pollfd p{in_fd, POLLIN, 0};
        int r = poll(&p, 1, static_cast<int>(left));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        char chunk[256];
        ssize_t n = read(in_fd, chunk, sizeof chunk);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) break;
        typeahead += filter_probe_answers(filter, std::string_view(chunk, static_cast<std::size_t>(n)));
    }
    filter.any_position = false;
}

int probe_ambiguous_width(int in_fd, int out_fd, int timeout_ms, std::string& typeahead) {
    ProbeFilter filter;
    probe_terminal(in_fd, out_fd, timeout_ms, filter, typeahead);
    typeahead += flush_probe_filter(filter);
    // No report (0) and an unusable one (-1) both return 0.
    return filter.answers.width > 0 ? filter.answers.width : 0;
}

}  // namespace talyx
