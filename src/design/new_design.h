#pragma once
// The new design job: the design menu with its title, file name, item names, attribute editors, lines per
// screen, trial input and save.
#include <string>

namespace talyx {

// What the new design keeps besides the definition in memory.
struct NewDesign {
    std::string file_name;       // base name of the new data set, upper case, empty until typed
    int first = 1, current = 2;  // the design menu's first line shown and its bar
};

// Empties the definition in memory for a new design: every item without a name and with the default
// attribute (item 1 sounding), the identity map, no title, file name, remembered backup or CSV
// settings, no items, 25 lines per screen. false after message 13 (the tables then hold nothing and the
// item count is 0; the file name, title and lines per screen are kept).
bool clear_design(NewDesign& design);

// Loads a definition picked with the file selector as the starting point; the target, the file name
// and the remembered backup and CSV settings are not taken from it. A template that cannot be loaded
// leaves the cleared design.
void load_template(NewDesign& design);

// The job: sets the 25-line mode (the banner drawn again) when the screen has another, re-reads the
// environment, clears the definition and runs the design menu until the design is saved or the user gives
// it up.
void run_new_design();

}  // namespace talyx
