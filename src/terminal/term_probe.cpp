#include "terminal/term_probe.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <string_view>

#include "host/cell_glyphs.h"
#include "terminal/term_signals.h"

namespace talyx {
namespace {

// Finds a cursor position report "ESC [ row ; col R" in buf; col is set and the report cut out.
bool take_position_report(std::string& buf, int& col) {
    for (std::size_t i = 0; i + 1 < buf.size(); ++i) {
        if (buf[i] != '\x1B' || buf[i + 1] != '[') continue;
        std::size_t j = i + 2;
        int numbers[2] = {0, 0};
        int k = 0;
        bool digits = false;
        while (j < buf.size()) {
            char c = buf[j];
            if (c >= '0' && c <= '9') {
                numbers[k] = numbers[k] * 10 + (c - '0');
                if (numbers[k] > 9999) numbers[k] = 9999;
                digits = true;
            } else if (c == ';' && k == 0 && digits) {
                k = 1;
                digits = false;
            } else {
                break;
            }
            ++j;
        }
        if (j < buf.size() && buf[j] == 'R' && k == 1 && digits) {
            col = numbers[1];
            buf.erase(i, j + 1 - i);
            return true;
        }
    }
    return false;
}

}  // namespace

int probe_ambiguous_width(int in_fd, int out_fd, int timeout_ms, std::string& typeahead) {
    std::string ask = "\x1B[1;1H";
    ask += glyph_medium_shade;
    ask += "\x1B[6n";
    write_all_fd(out_fd, ask.data(), ask.size());
    std::string buf;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    int width = 0;
    for (;;) {
        int col = 0;
        if (take_position_report(buf, col)) {
            width = col == 3 ? 2 : col == 2 ? 1 : 0;
            break;
        }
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
        buf.append(chunk, static_cast<std::size_t>(n));
    }
    typeahead += buf;
    return width;
}

}  // namespace talyx
