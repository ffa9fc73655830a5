// The data entry screen: the frame, the pass over one record after another and the steps between them.
#include "entry/data_entry.h"

#include <limits>

#include "datastore/data_file.h"
#include "datastore/definition.h"
#include "datastore/store_state.h"
#include "entry/data_entry_form.h"
#include "entry/entry_record_io.h"
#include "entry/record_ops.h"
#include "jobkit/data_set_job.h"
#include "program/banner.h"
#include "program/file_utils.h"
#include "program/messages.h"
#include "program/program_state.h"
#include "text/sjis.h"
#include "text/text_utils.h"
#include "ui/screen.h"
#include "ui/ui_state.h"

namespace talyx {

namespace {

constexpr int frame_left = 2, frame_top = 3, frame_right = 79;

bool background_on() { return program().env.entry_background == 1; }

// The frame's shade box, and any box a record operation left behind, off the list again.
void drop_entry_shades(const EntryState& state) {
    while (shade_count() > state.shade_base) pop_shade();
}

// Row 2 up to column 79: the data set's base name padded to 8, ":" and the title, at most 40 bytes.
void draw_target_line(const FormFrame& frame) {
    std::string base = name_part(change_extension(frame.target, ""));
    if (base.size() < 8) base.append(8 - base.size(), ' ');
    const std::string line = cut_text(base + ":" + frame.target_title, 40);
    put_text(80 - static_cast<int>(line.size()), 2, line);
}

// Leaves the record on screen for the next one: the step the key asked for.
void take_step(NextStep step, EntryState& state) {
    switch (step) {
        case NextStep::next_id:
            if (state.current_id < std::numeric_limits<std::int32_t>::max()) ++state.current_id;
            break;
        case NextStep::previous_id:
            if (state.current_id > 1) --state.current_id;
            else state.reload = false;
            break;
        case NextStep::any_id: ask_id(state.current_id); break;
        case NextStep::insert: insert_records(state); break;
        case NextStep::remove: delete_current_record(state); break;
        case NextStep::search: search_dialog(state); break;
        case NextStep::repeat_search: repeat_search(state); break;
        case NextStep::external_program:
            // The values read back stay on screen as an edited record's; the frame is drawn again over
            // what the program showed.
            if (run_processing_program()) state.changed = true;
            entry_screen_setup(state);
            state.reload = false;
            break;
        default: break;
    }
}

void run_entry(EntryState& state) {
    for (;;) {
        ui().help_page = 7;
        if (state.reload) {
            if (!load_record(store().record_values, state.current_id, state.record_length)) return;
            state.changed = false;
            state.save_failed = false;
        }
        const EntryLayout layout = entry_layout();
        draw_id_label(state.current_id);
        draw_item_rows(layout, state);

        NextStep step = NextStep::stay;
        if (!edit_record_fields(layout, state, step)) return;
        if (step == NextStep::end && state.save_failed) return;  // its failure was told: leave it unwritten
        if (!write_changed_record(state, step_reads_at_once(step, state))) {
            state.reload = false;  // the record stays on screen; leaving it again tries again
            continue;
        }
        if (step == NextStep::end) return;
        state.reload = true;
        take_step(step, state);
    }
}

}  // namespace

void draw_id_label(std::int32_t id) { put_text(19, 2, cut_text("[ ID = " + std::to_string(id) + " ]         ", 19)); }

void entry_screen_setup(EntryState& state) {
    draw_form_frame(state, {sj(" データ入力/編集 "), 9, program().current_target, program().target_title});
}

void draw_form_frame(EntryState& state, const FormFrame& frame) {
    drop_entry_shades(state);
    set_line_mode(store().definition.lines_per_screen == 20 ? 20 : 25);
    draw_banner(1);
    show_key_guide(frame.key_guide, 1);
    const int bottom = ui().screen_lines - 2;
    draw_window(frame_left, frame_top, frame_right, bottom, frame.title, "", 2);
    draw_target_line(frame);
    if (background_on()) {
        push_shade(frame_left, frame_top, frame_right, bottom);
    } else {
        screen_rect(frame_left, frame_top, frame_right, bottom - 1, rect_fill_attrs, COLOR(colour_text));
        screen_rect(frame_left, bottom, frame_right, bottom, rect_fill_attrs, COLOR(colour_text) + 8);
    }
}

void run_data_entry() {
    const DataSetHold hold = hold_data_set(SetAccess::write);
    if (!hold) return;  // the definition was refused (message 8 or 13)
    if (store().definition.item_count == 0) {
        show_error(msg::job_failed, box_notice, program().current_target + sj(" は扱えません。"));
        return;
    }
    EntryState state;
    state.shade_base = shade_count();
    entry_screen_setup(state);
    clear_table(store().record_values);
    run_entry(state);
    release_table(store().record_values);
    leave_form(state);
}

void leave_form(const EntryState& state) {
    close_data_set();  // when a save left it open for a read that did not come
    drop_entry_shades(state);
    show_key_guide(0, 1);
}

}  // namespace talyx
