#pragma once
// The verification menu of talyx-verify on the current target (the first entry, A): the second entry keyed
// blind and compared, the report of the differences, the verified data set; its status row counted when
// it opens. The first time for a target the setup comes first. ESC ends the program.

namespace talyx {

// between_jobs is what the program resets before the menu is shown again (the item tables, the line mode,
// the screen body, the input mode).
void run_verification(void (*between_jobs)());

// The help pages of the verification's screens.
namespace verify_help {
inline constexpr int menu = 52, setup = 53, form = 54, question = 55, report = 56, verified_set = 57;
}

}  // namespace talyx
