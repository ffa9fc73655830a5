/*
 * Builds the one store state on first use and resets it in place.
 */
#include "datastore/store_state.h"

namespace talyx {

StoreState& store() {
    static StoreState state;
    return state;
}

void reset_store_state() { store() = StoreState{}; }

}  // namespace talyx
