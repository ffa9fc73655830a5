/*
 * Lets the user edit the title in its own window and writes it back to the program state when
 * RETURN ends the edit.
 */
#include "design/title_screen.h"

#include "design/field_text.h"
#include "program/program_state.h"
#include "text/sjis.h"
#include "ui/keys.h"
#include "ui/line_editor.h"
#include "ui/screen.h"
#include "ui/ui_state.h"

namespace talyx {

void edit_title() {
    ui().help_page = 21;
    open_window(5, 16, 65, 21, "", "", 1);
    put_text(7, 17, sj("データのタイトルを入力してください( 38 文字以内 )"));
    put_text(7, 19, sj("タイトル = "));
    std::string result;
    // Column 18 is where the label ends: it starts at 7 and takes 11 columns.
    const std::string title = kept_unless_edited(program().target_title,
                                                 edit_line(18, 19, program().target_title, 38, 0, "", result), 18, 38);
    if (result_key_is(result, kt_return)) program().target_title = title;
    close_window();
}

}  // namespace talyx
