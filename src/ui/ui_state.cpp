/*
 * Holds the single UiState, built on the first call of ui().
 */
#include "ui/ui_state.h"

namespace talyx {

UiState& ui() {
    static UiState state;
    return state;
}

void reset_ui_state() { ui() = UiState{}; }

}  // namespace talyx
