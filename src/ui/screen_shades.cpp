// Shade boxes on the graphics plane under open windows: a solid box in COLORA when on, the backdrop
// pattern in COLOR9 when off. The list holds eight boxes, newest first.
#include "machine/graphics.h"
#include "machine/graphics_plane.h"
#include "machine/machine.h"
#include "ui/screen.h"
#include "ui/screen_internal.h"
#include "ui/ui_state.h"

namespace talyx {

namespace {

// Turns text cells into pixels: with 16 pixel rows per text row, the box (10, 5)-(20, 8) fills x
// 67-162 and y 64-127. The bar is drawn under a whole-screen viewport, and the viewport found on
// entry is put back afterwards.
void draw_shade(const ShadeBox& b, bool on) {
    const int h = pixel_rows_per_text_row();
    GraphicsPlane& g = pc98().gfx;
    const int vx1 = g.vx1, vy1 = g.vy1, vx2 = g.vx2, vy2 = g.vy2;
    gfx_viewport(0, 0, gfx_width - 1, gfx_height - 1);
    if (on) gfx_set_fill(solid_pattern, COLOR(colour_shade));
    else gfx_set_fill(checker_pattern, COLOR(colour_backdrop));
    gfx_bar(8 * b.left - 13, (b.top - 1) * h, 8 * b.right + 2, h * b.bottom - 1);
    gfx_viewport(vx1, vy1, vx2, vy2);
}

// Closes the gap by moving the older boxes down one place; index must be below shade_count.
void remove_shade_at(int index) {
    UiState& s = ui();
    for (int i = index; i + 1 < s.shade_count; ++i)
        s.shades[static_cast<std::size_t>(i)] = s.shades[static_cast<std::size_t>(i + 1)];
    --s.shade_count;
}

}  // namespace

void push_shade(int left, int top, int right, int bottom) {
    UiState& s = ui();
    const ShadeBox box{left, top, right, bottom};
    draw_shade(box, true);
    if (s.shade_count < shade_list_size) ++s.shade_count;  // when full, the oldest falls off
    // Copies from the end so that no box is overwritten before it has moved.
    for (int i = s.shade_count - 1; i > 0; --i)
        s.shades[static_cast<std::size_t>(i)] = s.shades[static_cast<std::size_t>(i - 1)];
    s.shades[0] = box;
}

// Paints the backdrop pattern over the newest box, which also wipes the parts of older boxes under
// it; close_window calls redraw_shades next for that reason.
void pop_shade() {
    UiState& s = ui();
    if (s.shade_count == 0) return;
    draw_shade(s.shades[0], false);
    remove_shade_at(0);
}

void redraw_shades() {
    const UiState& s = ui();
    for (int i = 0; i < s.shade_count; ++i) draw_shade(s.shades[static_cast<std::size_t>(i)], true);
}

// Forgets the boxes without drawing, so their pixels stay.
void clear_shades() { ui().shade_count = 0; }

// Looks for the newest box with this left column and bottom row; without a match it draws nothing
// and returns false.
bool erase_shade(int left, int bottom) {
    UiState& s = ui();
    for (int i = 0; i < s.shade_count; ++i) {
        const ShadeBox b = s.shades[static_cast<std::size_t>(i)];
        if (b.left == left && b.bottom == bottom) {
            draw_shade(b, false);
            remove_shade_at(i);
            return true;
        }
    }
    return false;
}

int shade_count() { return ui().shade_count; }

}  // namespace talyx
