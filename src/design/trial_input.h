#pragma once
// The trial input of the design menus: the designer keys values into the entry form as it would behave
// (warning sound, input mode, allowed characters, conditional jump) without anything being saved.
namespace talyx {

// Runs the trial on the record value table (emptied at the start, released at the end) until ESC.
// Returns at once while the definition has no items.
void run_trial_input();

}  // namespace talyx
