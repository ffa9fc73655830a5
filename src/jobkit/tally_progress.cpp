/*
 * Keeps the screen and the ESC key alive during a long pass. Polling presents at a limited rate,
 * while show_position forces a presentation; both record its time in the same TallyProgress.
 */
#include "jobkit/tally_progress.h"

#include "machine/host_interface.h"
#include "machine/machine_services.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace talyx {

namespace {

int hundredths_of_day() {
    const TimeOfDay t = time_of_day();
    return ((t.hour * 60 + t.minute) * 60 + t.second) * 100 + t.hundredths;
}

void present(TallyProgress& p, bool now) {
    const int at = hundredths_of_day();
    // A time earlier than the last one means midnight has passed (8639999 falls to 0); without
    // that test the screen would freeze.
    if (!now && p.presented_at >= 0 && at >= p.presented_at && at - p.presented_at < 10) return;
    p.presented_at = at;
    host().present();
}

}  // namespace

bool poll_for_escape(TallyProgress& p, int col, int row, std::string_view position) {
    show_clock();
    const bool escape = poll_key() == key::esc;
    put_text(col, row, position);
    present(p, false);
    return escape;
}

void show_position(TallyProgress& p, int col, int row, std::string_view position) {
    put_text(col, row, position);
    present(p, true);
}

}  // namespace talyx
