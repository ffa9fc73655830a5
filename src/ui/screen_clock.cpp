// The clock at (72, 1) and the reset of the screen layer's state.
#include <cstdio>

#include "machine/machine_services.h"
#include "machine/time_of_day.h"
#include "ui/screen.h"
#include "ui/screen_internal.h"
#include "ui/ui_state.h"

namespace talyx {

void show_clock() {
    if (!ui().clock_on) return;
    const TimeOfDay now = time_of_day();
    UiState& s = ui();
    if (now.second == s.clock_last_second) return;
    s.clock_last_second = now.second;
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", now.hour % 100, now.minute % 100, now.second % 100);
    put_text(72, 1, text);
}

}  // namespace talyx
