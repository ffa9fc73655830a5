#pragma once
// The cross tabulation job (main-menu item C): the cross-set entry screen, the ID range and output
// prompts, the start prompt, and the building and writing of one cross table per set.
#include "jobkit/tab_output.h"
#include "tabulation/cross_script.h"

namespace talyx {

// Runs the whole job and leaves the screen as it found it.
void run_cross_tabulation();

// Builds and writes the tables of the settings script in the work file, whose stamp the entry screen
// took: for each set one pass over the ID range, then the table to the outputs of the mode. Reports its
// failures itself; on every way out once the script was opened, the script is closed and deleted.
void build_cross_tables(TabOutput& out, const ScriptStamp& stamp);

}  // namespace talyx
