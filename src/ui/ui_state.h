#pragma once
// The mutable state of the user-interface layer in one struct.
#include <array>
#include <cstdint>
#include <string>

namespace talyx {

inline constexpr int saved_area_records = 10;
inline constexpr int saved_area_cells = 4000;
inline constexpr int shade_list_size = 8;

struct SavedArea {
    int left = 0, top = 0, right = 0, bottom = 0;
    int start = 0;        // first cell in the store (0-based)
    bool stored = false;  // false: the save was refused (store full); the restore only pops it
};

struct ShadeBox {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// The state of the screen toolkit and the key loop: one instance, ui(); reset_ui_state() gives the state
// of a fresh program before its console start-up.
struct UiState {
    // Usable rows: 19 (20-row display, function-key line shown), 20, 24 (25-row, line shown) or 25.
    int screen_lines = 25;
    // Where message boxes and prompts sit: (screen_lines + 1) div 5 * 5 - 2.
    int message_row = 23;
    // Colour slots COLOR0 .. COLORD (indexes 0-13).
    std::array<std::uint8_t, 14> colour_slot{};

    int help_page = 0;       // help page of the current screen, 0 for none
    bool help_busy = false;  // true while help is shown or a message box waits for a key
    bool box_closed = true;  // false while a message box was left open
    // The help viewer, which HELP calls with help_page (set when the console is taken over).
    void (*show_help_hook)(int page) = nullptr;

    // Line editor: insert or overwrite, shared by all fields and kept between calls; the front end's
    // interrupt (0 when there is none) and the input-mode table: for modes 0-5 up to ten values; 0 ends a
    // list, FFFFh drops two pending characters.
    bool insert_mode = true;
    int front_end_interrupt = 0;
    std::array<std::array<std::uint16_t, 10>, 6> input_mode_values{};

    // Clock at (72, 1), redrawn when the second changed.
    bool clock_on = false;

    // Keys: the system's 31 function-key strings, saved at start-up and put back at the end, and the
    // passes of the waiting loop (read the time, sleep 100 ms) that make one second, 0 until measured.
    std::array<std::array<std::uint8_t, 16>, 32> saved_function_keys{};
    bool function_keys_saved = false;
    int passes_per_second = 0;

    // Message box: the row of the box left open (the line mode may change before it is closed) and the
    // columns of the rows kept on the hidden page for the box shown or left open.
    int open_box_row = 0;
    int box_stash_left = 3, box_stash_right = 77;

    std::array<SavedArea, saved_area_records> saved{};
    int saved_count = 0;     // records in use
    int saved_overflow = 0;  // saves refused beyond the ten records, still paired with restores
    int store_position = 0;  // next free cell of the store (0-based)
    std::array<std::uint16_t, saved_area_cells> store_code{};
    std::array<std::uint8_t, saved_area_cells> store_attr{};

    std::array<ShadeBox, shade_list_size> shades{};
    int shade_count = 0;

    int clock_last_second = -1;  // -1: nothing shown yet

    int key_guide_kind = 0;
    int key_guide_row = 0;         // row the guide was last drawn on (0: none)
    std::string key_guide_labels;  // the labels row of the kind shown, separated by 01h
};

UiState& ui();
void reset_ui_state();

}  // namespace talyx
