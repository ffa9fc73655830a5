/*
 * Job window helpers that share one fixed text row, plus a free-space query.
 */
#include "jobkit/job_window.h"

#include "dos/dos_files.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace talyx {

namespace {
constexpr int job_row = 16;
constexpr int job_col = 7;
}  // namespace

void open_job_window() { open_window(6, 15, 76, 17, "", "", 1); }

void close_job_window() { close_window(); }

int show_job_line(std::string_view text) {
    // Blanked first, or a shorter text would leave the end of a longer one.
    screen_rect(job_col, job_row, 76, job_row, rect_fill_codes, 32);
    put_text(job_col, job_row, text);
    // A 10-byte text gives column 17.
    return job_col + static_cast<int>(text.size());
}

bool answer_yes_at(int col, int row) {
    const std::uint8_t c = prompt_key(col, row);
    return c == 'Y' || c == 'y';
}

std::int64_t drive_free_bytes(std::string_view path) {
    std::uint32_t bytes = 0;
    // The empty test must precede path[0]; 0 can also mean a full drive.
    if (path.empty() || dos_free_space(path[0], bytes) != io::ok) return 0;
    return bytes;
}

}  // namespace talyx
