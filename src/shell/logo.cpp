// The logo: the face drawn point by point on the graphics plane inside the main screen's title window,
// then the pupils moved between two places, one cycle at a time, until a key has been typed.
#include "shell/logo.h"

#include <cmath>

#include "machine/graphics.h"
#include "machine/graphics_plane.h"
#include "machine/keyboard.h"
#include "machine/machine_services.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace talyx {
namespace {

// The colours of the face, the features, the outline and the inner fill. Eight-colour mode has its own
// table; every other mode the sixteen-colour one. An outline in the backdrop's pattern colour is raised
// by one, so that it stays visible.
struct LogoColours {
    int face, features, outline, inner;
};

LogoColours logo_colours() {
    LogoColours c =
        gfx_mode() == 0 ? LogoColours{7, COLOR(colour_gfx_background) != 0 ? 1 : 0, 1, 1} : LogoColours{15, 8, 8, 9};
    if (COLOR(colour_backdrop) == c.outline) ++c.outline;
    return c;
}

int nearest(double v) { return static_cast<int>(std::lround(v)); }

void plot(double x, double y, int colour) { gfx_point(nearest(x), nearest(y), colour); }

// A point of the outline's circle at angle t.
void ring_point(double t, int colour) { plot(470 + 92 * std::sin(t), 188 - 92 * std::cos(t), colour); }

void fill_from(int x, int y, int border, int colour) {
    gfx_set_fill(solid_pattern, colour);
    gfx_flood_fill(x, y, border);
}

void draw_face(const LogoColours& c) {
    screen_rect(44, 5, 75, 16, rect_fill_codes, 0);
    screen_rect(44, 5, 75, 16, rect_fill_attrs, COLOR(colour_text));
    // The outline: a white point runs ahead of the outline's colour. The lead point's angle is worked
    // out as (p + 10) / 100, the same way the later point's is, so that the later point lands on it.
    for (int p = 0; p <= 635; ++p) {
        if (p <= 616) ring_point((p + 10) / 100.0, 7);
        ring_point(p / 100.0, c.outline);
    }
    fill_from(471, 188, c.outline, c.face);
    for (int p = 80; p <= 548; ++p) {
        const double t = p / 100.0;
        plot(470 + 70 * std::sin(t), 210 - 70 * std::cos(t), c.features);
    }
    for (int p = 0; p <= 315; ++p) {
        const double t = p / 50.0;
        plot(445 + 25 * std::sin(t), 160 - 30 * std::cos(t), c.features);
        plot(495 - 25 * std::sin(t), 160 - 30 * std::cos(t), c.features);
    }
    for (int p = 0; p <= 158; ++p) {
        const double t = p / 25.0;
        plot(470 + 12 * std::sin(t), 192 - 12 * std::cos(t), c.features);
    }
    for (int p = 0; p <= 158; ++p) {
        const double t = p / 50.0;
        plot(470 + 40 * std::cos(t), 230 + 40 * std::sin(t), c.features);
    }
    gfx_set_colour(c.features);
    const int lines[][4] = {{430, 230, 510, 230}, {470, 206, 470, 228}, {520, 210, 550, 210}, {520, 214, 548, 220},
                            {518, 218, 546, 230}, {420, 210, 390, 210}, {420, 214, 392, 220}, {422, 218, 394, 230}};
    for (const auto& l : lines) gfx_line(l[0], l[1], l[2], l[3]);
    fill_from(470, 140, c.features, c.inner);
    const int backdrop = COLOR(colour_backdrop);
    if (COLOR(colour_gfx_background) == c.inner && (backdrop == 0 || backdrop == c.inner)) {
        gfx_set_colour(7);
        gfx_circle(470, 188, 92);
    }
}

// Concentric circles of radius 1 to 7 (or 7 down to 1) around a pupil's centre, the clock kept before
// each; the circle of radius 1 takes its centre point too, so that a pupil is solid in the middle.
void pupil(int x, int colour, bool growing) {
    gfx_set_colour(colour);
    for (int i = 1; i <= 7; ++i) {
        const int r = growing ? i : 8 - i;
        show_clock();
        gfx_circle(x, 160, r);
        if (r == 1) gfx_point(x, 160, colour);
    }
}

void look_at(int from_left, int from_right, int to_left, int to_right, const LogoColours& c) {
    pupil(from_left, c.face, false);
    pupil(from_right, c.face, false);
    pupil(to_left, c.features, true);
    pupil(to_right, c.features, true);
    for (int i = 0; i < 5; ++i) {
        show_clock();
        delay_ms(100);
    }
}

}  // namespace

void show_logo(bool& logo_drawn) {
    gfx_viewport(0, 0, gfx_width - 1, gfx_height - 1);
    const LogoColours c = logo_colours();
    if (!logo_drawn) draw_face(c);
    // One key test per cycle: the host may deliver keys first (a headless script presses its next key
    // here; a <WAIT n> before it lets one cycle run).
    for (;;) {
        wait_for_key_event(0);
        if (dos_input_status()) break;
        look_at(462, 478, 447, 493, c);
        look_at(447, 493, 462, 478, c);
    }
    flush_keys();
    logo_drawn = true;
}

}  // namespace talyx
