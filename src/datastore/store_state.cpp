/*
 * Keeps one process-wide state, built on first use.
 */
#include "datastore/store_state.h"

namespace talyx {

StoreState& store() {
    static StoreState state;
    return state;
}

void reset_store_state() {
    // Taken out first, as the assignment below overwrites every member.
    ScanAheadHold idle = std::move(store().idle_scan_ahead);
    store() = StoreState{};
    store().idle_scan_ahead = std::move(idle);
}

}  // namespace talyx
