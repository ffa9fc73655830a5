// The clock at (72, 1) and the reset of the screen layer's state.
#include "console/platform.h"
#include "console/screen.h"
#include "console/screen_state.h"

#include <cstdio>

namespace talyx {

void show_clock() {
    if (!clock_on) return;
    const TimeOfDay now = time_of_day();
    ScreenState& s = screen_state();
    // Drawing once per second lets callers ask as often as they like.
    if (now.second == s.clock_last_second) return;
    s.clock_last_second = now.second;
    char text[16];
    // The remainders hold each field to two digits, as in 09:05:07, which fills columns 72 to 79.
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", now.hour % 100, now.minute % 100, now.second % 100);
    put_text(72, 1, text);
}

void reset_screen_state() {
    ScreenState& s = screen_state();
    s.saved_count = 0;
    s.saved_overflow = 0;
    s.store_position = 0;
    s.shade_count = 0;
    // No second equals -1, so the next show_clock draws at once.
    s.clock_last_second = -1;
    s.key_guide_kind = 0;
    s.key_guide_row = 0;
    s.key_guide_labels.clear();
}

}  // namespace talyx
