#pragma once
// The design change job: the design of the current target changed while it holds records (title, item
// names with their insertions and deletions, the rules, the separator, the lines per screen, which old
// item each new item's data comes from), then every record converted into the new design.
#include <cstdint>
#include <string>

#include "design/record_conversion.h"

namespace talyx {

// What the job keeps besides the definition in memory, from its start.
struct DesignChange {
    int old_count = 0;                 // the item count as the definition was read at the start
    std::uint8_t old_separator = ',';  // its separator
    int first = 1, current = 2;        // the menu's first line shown and its bar
};

// The conversion's work files of the environment's work file.
ConversionWorkFiles conversion_work_files();

// True (after message 19 with the path) when a work file is one of the target's files (its definition,
// data and pointer files, the backups .BKF, .BKS, .BKQ, the set's note and lock file) or another work
// file: checked at the start, before anything is written.
[[nodiscard]] bool refuse_work_files();

// The job: the work-file check, the 25-line mode (the banner drawn again) when the screen has another,
// the target's definition read, then the menu until the user leaves it or a conversion ends it; the
// definition is read again on leaving.
void run_design_change();

}  // namespace talyx
