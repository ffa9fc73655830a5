#include "program/console_start.h"

#include "program/file_utils.h"
#include "program/help_viewer.h"

// Taking the console over at start-up and handing it back at the end, and where the program finds
// its own files.
#include <unistd.h>

#include <climits>
#include <cstdio>

#include "dos/dos_files.h"
#include "dos/path_utils.h"
#include "machine/console_driver.h"
#include "machine/graphics.h"
#include "machine/graphics_plane.h"
#include "machine/host_interface.h"
#include "machine/keyboard.h"
#include "machine/machine.h"
#include "machine/program_services.h"
#include "machine/text_display.h"
#include "program/program_state.h"
#include "program/site_config.h"
#include "text/sjis.h"
#include "text/text_utils.h"
#include "ui/keys.h"
#include "ui/line_editor.h"
#include "ui/screen.h"
#include "ui/ui_state.h"

namespace talyx {

namespace {

// The executable's file name on the host (the link target when started through a link).
std::string executable_file_name() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    std::string path(buf, static_cast<std::size_t>(n));
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

namespace {

// home_dir from the variable named like the program, else XR, else the program's directory.
std::string home_of(const std::string& name, const std::string& dir) {
    std::string h = dos_getenv(name);
    if (h.empty()) h = dos_getenv("XR");
    if (h.empty()) h = dir;
    h = cut_text(h, 67);
    return with_final_backslash(expand_path(with_final_backslash(h)));
}

}  // namespace

void locate_program(std::string& home, std::string& dir, std::string& name, std::string& extension) {
    extension.clear();  // the executable's own: none for talyx
    std::string own_dir = dos_program_dir();
    if (!own_dir.empty()) dir = with_final_backslash(expand_path(own_dir));
    int dropped = 0;
    std::string file = change_case(utf8_to_sjis(executable_file_name(), dropped), false);
    if (!file.empty()) {
        std::size_t dot = file.rfind('.');
        if (dot != std::string::npos && dot > 0) {
            extension = file.substr(dot);
            file.erase(dot);
        }
        name = file;
    }
    home = home_of(name, dir);
}

void locate_named_program(std::string_view name) {
    ProgramState& p = program();
    const std::string own_dir = dos_program_dir();
    if (!own_dir.empty()) p.program_dir = with_final_backslash(expand_path(own_dir));
    p.program_name = std::string(name);
    p.home_dir = home_of(p.program_name, p.program_dir);
    p.installed = dos_program_installed();
}

void capture_console_state(std::string_view built_in_name) {
    reset_ui_state();
    program().exit_mode = 0;

    // The start-up attribute: the one a blank written through the console gets in the top-left cell.
    const int col = cursor_col(), row = cursor_row();
    TextPage& page = pc98().text.page[0];
    const std::uint16_t old_code = page.code[0];
    const std::uint8_t old_attr = page.attr[0];
    console_locate(1, 1);
    console_write(" ");
    program().startup_attr = page.attr[0];
    page.code[0] = old_code;
    page.attr[0] = old_attr;
    text_touched();
    set_default_colours(program().startup_attr);

    // The start-up line mode: the row the cursor reaches when sent to row 25.
    console_locate(1, 25);
    program().startup_line_mode = cursor_row();
    ui().screen_lines = program().startup_line_mode / 21 * 5 + 20;
    ui().message_row = ui().screen_lines - 2;

    save_function_keys();
    program().program_name = std::string(built_in_name);
    locate_program(program().home_dir, program().program_dir, program().program_name, program().program_extension);
    program().installed = dos_program_installed();
    locate_cursor(col, row);
}

void start_console() {
    system_key_mode(0);
    if (gfx_start() != 0) {
        system_key_mode(1);
        restore_function_keys();
        host().give_back();  // the message goes to the user's terminal, on a line of its own
        std::string line = sjis_to_utf8(sj("ｸﾞﾗﾌｨｯｸﾄﾞﾗｲﾊﾞｰｴﾗｰ")) + "\n";
        std::fputs(line.c_str(), stdout);
        program_exit(0);
    }
    read_site_config();
    check_input_front_end();
    set_text_attr(COLOR(colour_text));
    set_console_colour(COLOR(colour_text));
    set_line_mode(program().site.line[0]);
    draw_backdrop();
    ui().clock_on = true;
    program_function_keys();
    ui().show_help_hook = show_help;
}

void hand_back_console(int how) {
    set_input_mode(5);
    flush_keys();
    if (how == 0) {
        gfx_viewport(0, 0, gfx_width - 1, gfx_height - 1);
        gfx_set_background(0);
        gfx_clear();
        set_line_mode(program().startup_line_mode);
    } else if (how == 1) {
        clear_body(0);
    } else if (how == 2) {
        clear_body(0);
        draw_backdrop();
    }
    set_text_attr(program().startup_attr);
    set_console_colour(program().startup_attr);
    set_cursor(1);
    system_key_mode(1);
    restore_function_keys();
}

void end_console(int how) {
    hand_back_console(how);
    program_exit(0);
}

}  // namespace talyx
