// The input-mode and warning-sound editors: one key per action on the current item.
#include "datastore/attribute_string.h"
#include "design/attribute_editor_internal.h"
#include "design/attribute_editors.h"
#include "text/sjis.h"
#include "ui/keys.h"

namespace talyx {

namespace {

// The four texts each fill 11 columns, so one drawn over another leaves none of its characters
// behind.
std::string mode_view(std::string_view attr) {
    switch (input_mode_of(attr)) {
        case 'N': return "normal     ";
        case 'R': return sj("ﾛｰﾏ字→漢字");
        case 'K': return sj("かな →漢字");
        case 'h': return sj("ﾛｰﾏ字→ｶﾀｶﾅ");
        // A head shorter than 4 bytes gives '\0' and lands here with unknown modes, so the view is
        // empty.
        default: return {};
    }
}

ListMove mode_step(AttributeEditorRun& run, int code) {
    static constexpr char modes[] = {'N', 'R', 'K', 'h'};
    if (code < key::f1 || code > key::f1 + 3) return ListMove::stay;
    if (!run.set_attribute(with_input_mode(run.attribute(), modes[code - key::f1]))) return ListMove::stop;
    return ListMove::next;
}

// The off text is eight blanks, as wide as "Sound On", so it wipes that text when drawn over it.
std::string sound_view(std::string_view attr) { return sounds_warning(attr) ? "Sound On" : "        "; }

ListMove sound_step(AttributeEditorRun& run, int code) {
    if (code != key::f1 && code != key::f1 + 1) return ListMove::stay;
    const char flag = code == key::f1 ? sound_on : sound_off;
    if (!run.set_attribute(with_warning_flag(run.attribute(), flag))) return ListMove::stop;
    return ListMove::stay;
}

}  // namespace

void edit_input_modes() {
    static const AttributeEditorLayout layout{24, 3, 12, 75, 10, sj(" 入力文字種自動切り替え指定 "), "", mode_view};
    run_attribute_editor(layout, mode_step);
}

void edit_warning_sounds() {
    static const AttributeEditorLayout layout{26, 5, 12, 74, 10, sj(" 警 告 音 設 定 "), "", sound_view};
    run_attribute_editor(layout, sound_step);
}

}  // namespace talyx
