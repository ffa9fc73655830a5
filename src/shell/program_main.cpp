// A first start-up: takes the console, draws the backdrop and the title bar with the clock, waits for
// one key and hands the console back.
#include "shell/program_main.h"

#include <cstdio>

#include "console/graphics.h"
#include "console/host_select.h"
#include "console/platform.h"
#include "console/screen.h"
#include "console/sjis.h"

namespace talyx {

int program_main(int, char**) {
    set_host(select_host());
    host().take();
    if (gfx_start() != 0) {
        host().give_back();
        std::puts(sjis_to_utf8(sj("ｸﾞﾗﾌｨｯｸﾄﾞﾗｲﾊﾞｰｴﾗｰ")).c_str());
        program_exit(0);
    }
    set_default_colours(pc98().text.startup_attr);
    draw_backdrop();
    draw_title_bar("TALYXAN", " questionaire analyzer ver3.40 1993.04 ", 0);
    clock_on = true;
    show_clock();
    dos_read_char();
    program_exit(0);
}

}  // namespace talyx
