// The DOS command: a menu of the site configuration's child programs and the command interpreter, the
// parameters asked for, the screen prepared for DOS, the command run with the console handed over, and
// the program's screen rebuilt. The usage screen beside it.
#include "program/dos_command.h"

#include "dos/path_utils.h"
#include "machine/console_driver.h"
#include "machine/graphics.h"
#include "machine/graphics_plane.h"
#include "machine/keyboard.h"
#include "machine/program_services.h"
#include "program/messages.h"
#include "program/program_state.h"
#include "program/site_config.h"
#include "text/sjis.h"
#include "text/text_utils.h"
#include "ui/keys.h"
#include "ui/line_editor.h"
#include "ui/list_block.h"
#include "ui/menu.h"
#include "ui/screen.h"
#include "ui/view_text.h"

namespace talyx {
namespace {

// The parameter field keeps at least this many columns; a longer command is shown from its end.
constexpr int min_field = 10;
constexpr int field_room = 66;

// The last bytes of text that fit in width, starting on a character.
std::string text_end(const std::string& text, int width) {
    if (static_cast<int>(text.size()) <= width) return text;
    std::size_t start = text.size() - static_cast<std::size_t>(width);
    if (char_kind(text, static_cast<int>(start) + 1) == 2) ++start;
    return text.substr(start);
}

// A command to run: the program and its parameters as the child list gives them, the interpreter when
// the program is no .COM or .EXE file, and the flags at the end of the parameters.
struct Command {
    std::string program;
    std::string parameters;
    bool interpreter = false;  // through the command interpreter ("/C ...", or the interpreter itself)
    bool shell = false;        // the interpreter alone, interactively ("O) ＭＳ-ＤＯＳ")
    bool wait = false;         // "@": a key is waited for after the run
    bool ask = false;          // "%": more parameters are asked for first
};

Command command_of(const std::string& line, const std::string& comspec) {
    Command c;
    const std::size_t blank = line.find(' ');
    c.program = line.substr(0, blank);
    c.parameters = blank == std::string::npos ? std::string() : line.substr(blank);
    const std::string upper = change_case(c.program, false);
    if (find_text(".COM", upper, 1) == 0 && find_text(".EXE", upper, 1) == 0) {
        c.parameters = "/C " + c.program + c.parameters;
        c.program = comspec;
        c.interpreter = true;
    }
    c.parameters = trim_text(c.parameters, true);
    if (last_char(c.parameters) == '@') {
        c.parameters = trim_text(std::string_view(c.parameters).substr(0, c.parameters.size() - 1), false);
        c.wait = true;
    }
    if (last_char(c.parameters) == '%') {
        c.parameters = trim_text(std::string_view(c.parameters).substr(0, c.parameters.size() - 1), false) + " ";
        c.ask = true;
    }
    return c;
}

// The " ﾊﾟﾗﾒｰﾀ " window: the command shown (the parameters after "/C " for the interpreter) and the text
// typed after it appended to the parameters; false after ESC.
bool ask_parameters(Command& c) {
    std::string shown = c.interpreter ? c.parameters.substr(3) : c.program + c.parameters;
    shown = text_end(shown, field_room - min_field);
    open_window(12, 8, 78, 10, sj(" ﾊﾟﾗﾒｰﾀ "), "", 1);
    put_text(13, 9, shown);
    const int used = static_cast<int>(shown.size());
    std::string key_result;
    const std::string typed = edit_line(13 + used, 9, "", field_room - used, 0, "", key_result);
    close_window();
    if (result_key_is(key_result, kt_escape)) return false;
    c.parameters += typed;
    return true;
}

// False (told with message 3) when the interpreter, or a program named by a DOS path, is not there.
bool command_found(const Command& c) {
    if (!interpreter_found()) {
        int dropped = 0;
        show_error(msg::file_not_found, box_notice, utf8_to_sjis(command_interpreter(), dropped));
        return false;
    }
    if (!c.interpreter && is_dos_program_path(c.program) && !file_exists(c.program)) {
        show_error(msg::file_not_found, box_notice, c.program);
        return false;
    }
    return true;
}

// The screen as DOS leaves it to a command: every row blank in the DOS colours, the backdrop in the DOS
// pattern colour, the system's function-key strings with f･10 typing "exit".
void prepare_dos_screen(const Command& c) {
    screen_rect(1, 1, 80, 25, rect_fill_codes, 32);
    screen_rect(1, 1, 80, 25, rect_fill_attrs, COLOR(colour_dos_text));
    gfx_viewport(0, 0, gfx_width - 1, gfx_height - 1);
    gfx_set_background(COLOR(colour_dos_background));
    gfx_set_fill(checker_pattern, COLOR(colour_dos_backdrop));
    gfx_bar(0, 0, gfx_width - 1, gfx_height - 1);
    set_text_attr(COLOR(colour_dos_text));
    set_console_colour(COLOR(colour_dos_text));
    locate_cursor(1, 2);
    set_cursor(1);
    restore_function_keys();
    set_function_key(10, "exit\r");
    if (c.shell) console_write(sj("Type EXIT(f･10) to return") + "\r\n");
}

}  // namespace

DosCommandOutcome run_dos_command() {
    ui().help_page = 51;
    blank_rows(2, ui().screen_lines - 2);
    const std::string comspec = change_case(dos_getenv("COMSPEC"), false);
    read_child_programs();
    const SiteConfig::Children& children = program().site.children;
    ListBlock labels{""};
    for (const auto& child : children) labels.push_back(child.first.empty() ? " " : child.first);
    labels.push_back(sj("O) ＭＳ-ＤＯＳ"));
    labels.push_back("");
    const int entries = static_cast<int>(children.size()) + 1;
    int first = 1, current = 1;
    std::string result;
    menu(5, 4, 50, entries, labels, 1, sj(" MS-DOS ｺﾏﾝﾄﾞ "), "", first, current, std::string(1, mark_no_save), result);
    if (result_key_is(result, kt_escape)) return DosCommandOutcome::not_run;

    Command c;
    if (current == entries) {
        c.interpreter = c.shell = true;
    } else {
        c = command_of(children[static_cast<std::size_t>(current - 1)].second, comspec);
    }
    if (!command_found(c)) return DosCommandOutcome::not_run;
    if (c.ask && !ask_parameters(c)) return DosCommandOutcome::not_run;

    // The program's memory block is shrunk for the child and grown back afterwards; on this host both
    // always succeed.
    prepare_dos_screen(c);
    system_key_mode(1);
    const int status = run_program(c.program, c.parameters, c.wait);
    if (c.wait) {
        console_write("\r\n--- Hit Any Key --- ");
        (void)read_raw_key();
        flush_keys();  // the rest of that key's string
    }
    system_key_mode(0);
    set_cursor(0);
    program_function_keys();
    set_text_attr(COLOR(colour_text));
    set_console_colour(COLOR(colour_text));
    draw_backdrop();
    set_line_mode(program().site.line[0]);
    const bool cannot_run = !c.shell && (status == 126 || status == 127);
    return cannot_run ? DosCommandOutcome::cannot_run : DosCommandOutcome::ran;
}

void show_usage() {
    const ListBlock lines{"",
                          " ",
                          sj(" ＴＡＬＹＸ には、ドキュメントファイルを読む機能はありません。"),
                          " ",
                          sj(" そのかわり、ヘルプ機能がついていますので、[HELP]ｷｰ を活用して"),
                          " ",
                          sj(" ください。    ...(こんな『使用説明』ってあるかしら? (^_^;) )"),
                          " ",
                          sj(" （同じ作者の姉妹プログラムにはヘルプ機能がありませんが、"),
                          sj("   そのかわりドキュメントファイルを読む機能がついています。）"),
                          " ",
                          sj("                       ......[ESC] でメインメニューに戻ります"),
                          ""};
    view_text(12, ui().screen_lines <= 20 ? 7 : 10, 65, 11, lines, sj(" 使 用 説 明 "));
}

}  // namespace talyx
