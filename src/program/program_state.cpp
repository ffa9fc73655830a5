/*
 * Holds the one shared ProgramState, built on first use; a reset assigns over it, so references
 * stay valid.
 */
#include "program/program_state.h"

namespace talyx {

ProgramState& program() {
    static ProgramState state;
    return state;
}

void reset_program_state() { program() = ProgramState{}; }

}  // namespace talyx
