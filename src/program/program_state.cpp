/*
 * Holds one shared state, built on first use; a reset unlocks held files before clearing it.
 */
#include "program/program_state.h"

namespace talyx {

ProgramState& program() {
    static ProgramState state;
    return state;
}

void reset_program_state() {
    for (HeldLockFile& h : program().held_locks) dos_unlock_file(h.lock);
    program() = ProgramState{};
}

}  // namespace talyx
