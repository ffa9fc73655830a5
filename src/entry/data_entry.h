#pragma once
// The data entry and edit screen (main-menu item 1): the responses of the current target keyed in and
// corrected one record (ID) at a time.
#include <cstdint>
#include <string>

namespace talyx {

// The search and repeated search of the record operations work on these; they last while the screen runs.
struct SearchSettings {
    int item = 1;
    std::int32_t start_id = 1;
    int method = 1;  // 1 contains, 2 equals, 3 begins with, 4 at least, 5 below (numbers)
    std::string text;
};

// One run of the screen.
struct EntryState {
    std::int32_t current_id = 2147483647;  // the first read lands on the new record after the last one
    std::int32_t record_length = 0;        // the record's length up to its CR (0 for a new one), for the save
    int current_item = 1;                  // the item whose value is edited
    int top_item = 1;                      // the item on the first list row
    bool changed = false;                  // a value was changed since the record was read or saved
    bool reload = true;                    // the next pass reads the record of the current ID afresh
    bool save_failed = false;              // the last save of the record on screen failed (the user was told)
    SearchSettings search;
    int shade_base = 0;  // shade boxes open when the screen started: it leaves no more behind
};

// What the screen does once the record on screen is left.
enum class NextStep {
    stay,
    next_id,
    previous_id,
    any_id,
    insert,
    remove,
    search,
    repeat_search,
    external_program,
    end
};

// The job: returns when the user ends the screen or a read fails.
void run_data_entry();
// Draws the frame: line mode, banner, key guide, window, the target line and the background.
void entry_screen_setup(EntryState& state);
// The ID prompt: RETURN takes the number typed (no number gives 0), ESC leaves id unchanged.
void ask_id(std::int32_t& id);

}  // namespace talyx
