/*
 * Splits a full path into its parts and asks for a data set's base name in a small window. The
 * typed name is upper-cased, expanded to a full path and split again, and it is taken only when it
 * comes back unchanged as the name part.
 */
#include "design/file_name_screen.h"

#include "dos/dos_files.h"
#include "dos/path_utils.h"
#include "jobkit/base_name.h"
#include "program/file_utils.h"
#include "text/sjis.h"
#include "text/text_utils.h"
#include "ui/keys.h"
#include "ui/line_editor.h"
#include "ui/message_box.h"
#include "ui/screen.h"
#include "ui/ui_state.h"

namespace talyx {

PathParts split_path(std::string_view path) {
    PathParts p;
    p.directory = directory_part(path);
    const std::string file = name_part(path);
    const std::size_t dot = file.rfind('.');  // "." is never the second byte of a character
    p.name = file.substr(0, dot);
    // Without a dot, substr above has already taken the whole file name and the extension stays
    // empty; "A.B.C" gives name "A.B" and extension ".C".
    if (dot != std::string::npos) p.extension = file.substr(dot);
    return p;
}

void edit_file_name(std::string& file_name) {
    ui().help_page = 22;
    open_window(5, 16, 52, 21, "", "", 1);
    put_text(7, 17, sj("ファイル名を入力してください ( 8 文字以内 )"));
    std::string value = file_name;
    for (;;) {
        put_text(7, 19, sj("ファイル = "));
        std::string result;
        value = edit_line(18, 19, value, 8, 1, "", result);
        if (result_key_is(result, kt_escape)) break;
        // Other keys that end the field reopen it with the typed text still in value.
        if (!result_key_is(result, kt_return)) continue;
        const std::string upper = change_case(value, false);
        if (upper.empty() || (valid_base_name(upper) && split_path(expand_path(upper)).name == upper)) {
            file_name = upper;
            break;
        }
        char mode = box_notice;
        message_box(name_only_notice(), mode);
    }
    close_window();
}

}  // namespace talyx
