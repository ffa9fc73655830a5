// The allowed-characters and conditional-jump editors: a field per item.
#include "datastore/attribute_string.h"
#include "datastore/store_state.h"
#include "design/attribute_editor_internal.h"
#include "design/attribute_editors.h"
#include "machine/console_driver.h"
#include "text/sjis.h"
#include "ui/keys.h"
#include "ui/ui_state.h"

namespace talyx {

namespace {

constexpr const char* hide_key_line = "\x1b[>1h";

std::string allowed_view(std::string_view attr) { return allowed_characters(attr); }

ListMove allowed_step(AttributeEditorRun& run, int) {
    return edit_item_field(run, allowed_characters(run.attribute()), max_attribute_length,
                           70 - store().definition.name_width, with_allowed_characters);
}

std::string jump_view(std::string_view attr) { return jump_specification(attr); }

ListMove jump_step(AttributeEditorRun& run, int) {
    return edit_item_field(run, jump_specification(run.attribute()), max_attribute_length,
                           57 - store().definition.name_width, with_jump_specification);
}

}  // namespace

void edit_allowed_characters() {
    static const AttributeEditorLayout layout{25,           4,    2, 79, 10, sj(" 入力許可文字 ( 指定なし=自由 ) "), "",
                                              allowed_view, false};
    if (store().definition.item_count == 0) {
        ui().help_page = layout.help_page;
        return;
    }
    set_function_key(1, "0123456789");
    set_function_key(2, "ABCDEF");
    set_function_key(3, "-*/+=");
    console_write(hide_key_line);
    run_attribute_editor(layout, allowed_step);
    program_function_keys();
    console_write(hide_key_line);
}

void edit_jumps() {
    static const AttributeEditorLayout layout{27,
                                              6,
                                              12,
                                              75,
                                              13,
                                              sj(" 条件ジャンプ指定 "),
                                              sj("書式例：1 または 2 なら 10 番へ、3 なら 11 へ ･･ 12:10/3:11"),
                                              jump_view,
                                              false};
    run_attribute_editor(layout, jump_step);
}

}  // namespace talyx
