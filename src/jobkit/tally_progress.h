#pragma once
// The progress of a long pass over the records (the tallies, the exports, the clean-up): on the first record of a pass and
// then every 1,024 records the clock is refreshed, a typed key is taken (ESC stops the pass, other
// keys are dropped) and the current position is shown; the screen is presented at most ten times a
// second. A poll is a system call on a terminal, so it is not made for every record; the fixed count
// makes the n-th poll of a pass the same in every run (key scripts type ahead at a given poll).
#include <cstdint>
#include <string_view>

namespace talyx {

inline constexpr std::uint32_t records_per_poll = 1024;

struct TallyProgress {
    std::uint32_t until_poll = 0;  // records left before the next poll
    int presented_at = -1;         // hundredths of the day at the last presentation
};

// A new pass polls on its first record.
inline void start_pass(TallyProgress& p) { p.until_poll = 0; }
// Called before each record: true when this record polls.
inline bool poll_due(TallyProgress& p) {
    if (p.until_poll > 0) {
        --p.until_poll;
        return false;
    }
    p.until_poll = records_per_poll - 1;
    return true;
}
// The poll itself: the clock, the ESC test and the position text at (col, row). True on ESC.
[[nodiscard]] bool poll_for_escape(TallyProgress& p, int col, int row, std::string_view position);
// Shows the position and presents the screen at once (a read error names its ID before its message).
void show_position(TallyProgress& p, int col, int row, std::string_view position);

}  // namespace talyx
