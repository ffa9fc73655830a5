/*
 * Draws the title bar, then a short graphics line near the top.
 */
#include "program/banner.h"

#include "machine/graphics.h"
#include "ui/screen.h"

namespace talyx {

void draw_banner(int band) {
    draw_title_bar("TALYXAN", " questionaire analyzer ver3.40 1993.04 ", band);
    gfx_line(270, 1, 276, 1);
}

}  // namespace talyx
