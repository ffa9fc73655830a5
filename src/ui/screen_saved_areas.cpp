// The saved-area stack: rectangles of cells pushed before a window opens and popped when it closes.
#include <algorithm>

#include "machine/machine.h"
#include "machine/text_display.h"
#include "ui/screen.h"
#include "ui/screen_internal.h"
#include "ui/ui_state.h"

namespace talyx {

// Clips the rectangle, then copies its cells row by row from page 0 into the store at
// store_position. Columns 10-20 by rows 5-8 need 11 * 4 = 44 cells. A rectangle that is empty
// after clipping needs none but still takes a record, so that the matching restore has one to pop.
void save_area(int left, int top, int right, int bottom) {
    UiState& s = ui();
    if (s.saved_count == saved_area_records) {
        // Beyond ten records the save is refused but counted, so that its restore stays paired.
        ++s.saved_overflow;
        return;
    }
    clip_to_page(left, top, right, bottom);
    const int cells = left <= right && top <= bottom ? (right - left + 1) * (bottom - top + 1) : 0;
    SavedArea& rec = s.saved[static_cast<std::size_t>(s.saved_count++)];
    rec = {left, top, right, bottom, s.store_position, false};
    if (s.store_position + cells > saved_area_cells) return;  // store full: a record without cells
    rec.stored = true;
    const TextPage& page = pc98().text.page[0];
    int pos = s.store_position;
    for (int r = top; r <= bottom && cells > 0; ++r)
        for (int c = left; c <= right; ++c, ++pos) {
            const auto i = static_cast<std::size_t>(cell_index(c, r));
            s.store_code[static_cast<std::size_t>(pos)] = page.code[i];
            s.store_attr[static_cast<std::size_t>(pos)] = page.attr[i];
        }
    s.store_position = pos;
}

// Widens the area to what draw_window may touch: the frame and one more column on the left. A
// window (10, 5)-(20, 8) saves (8, 4)-(21, 8).
void save_window_area(int left, int top, int right, int bottom) {
    save_area(left == 1 ? left - 1 : left - 2, top - 1, right + 1, bottom);
}

void restore_area() {
    UiState& s = ui();
    // The refused saves are the newest, so they are undone first: after twelve saves the first two
    // restores only lower saved_overflow from 2 to 0.
    if (s.saved_overflow > 0) {
        --s.saved_overflow;
        return;
    }
    if (s.saved_count == 0) return;
    const SavedArea& rec = s.saved[static_cast<std::size_t>(--s.saved_count)];
    // The newest record owns the end of the store, so going back to its start frees exactly its
    // cells.
    s.store_position = rec.start;
    if (!rec.stored) return;
    TextPage& page = pc98().text.page[0];
    int pos = rec.start;
    for (int r = rec.top; r <= rec.bottom; ++r)
        for (int c = rec.left; c <= rec.right; ++c, ++pos) {
            const auto i = static_cast<std::size_t>(cell_index(c, r));
            page.code[i] = s.store_code[static_cast<std::size_t>(pos)];
            page.attr[i] = s.store_attr[static_cast<std::size_t>(pos)];
        }
    text_touched();
}

int saved_area_depth() { return 1 + ui().saved_count + ui().saved_overflow; }

}  // namespace talyx
